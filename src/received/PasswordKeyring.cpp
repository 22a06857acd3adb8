/*
 * Keeps, reads and removes passwords by running a qtkeychain job to its end in a local event loop,
 * so callers get a plain synchronous answer. Each of the three operations looks at the in-memory
 * switch first and, when it is on, works on a process-wide hash without starting a job. A job that
 * ends in error becomes a Failure through fail(), except that a missing entry is a normal outcome
 * when reading or forgetting.
 */
#include "received/PasswordKeyring.h"

#include "components/core/Failure.h"
#include "received/ServiceConnectionMessages.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QHash>

namespace {

const QString serviceName = QStringLiteral("Portal Contador Quelbor");

bool& inMemory()
{
    static bool value = false;
    return value;
}

QHash<QString, QString>& memoryKeyring()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

void runToEnd(QKeychain::Job& job)
{
    // The job lives on the caller's stack and its error and text are read after the loop, so it
    // must not delete itself on finishing.
    job.setAutoDelete(false);
    // Without a keyring the job has to fail rather than store the password unencrypted.
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // User input is held back while waiting, so a click cannot start a second operation inside
    // this one.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

[[noreturn]] void fail(const QKeychain::Job& job)
{
    // qtkeychain tells a Secret Service it cannot reach (no session bus, no daemon) as OtherError.
    switch (job.error()) {
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        throw Failure(ServiceConnectionMessages::keyringFault(job.errorString()));
    default:
        throw Failure(ServiceConnectionMessages::keyringUnavailable(job.errorString()));
    }
}

} // namespace

std::optional<QString> PasswordKeyring::read(const QString& fingerprint)
{
    if (inMemory()) {
        const auto found = memoryKeyring().constFind(fingerprint);
        return found == memoryKeyring().cend() ? std::nullopt : std::optional<QString>(*found);
    }
    QKeychain::ReadPasswordJob job(serviceName);
    job.setKey(fingerprint);
    runToEnd(job);
    if (job.error() == QKeychain::EntryNotFound)
        return std::nullopt;
    if (job.error() != QKeychain::NoError)
        fail(job);
    return job.textData();
}

void PasswordKeyring::write(const QString& fingerprint, const QString& password)
{
    if (inMemory()) {
        memoryKeyring().insert(fingerprint, password);
        return;
    }
    QKeychain::WritePasswordJob job(serviceName);
    job.setKey(fingerprint);
    job.setTextData(password);
    runToEnd(job);
    if (job.error() != QKeychain::NoError)
        fail(job);
}

void PasswordKeyring::forget(const QString& fingerprint)
{
    if (inMemory()) {
        memoryKeyring().remove(fingerprint);
        return;
    }
    QKeychain::DeletePasswordJob job(serviceName);
    job.setKey(fingerprint);
    runToEnd(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        fail(job);
}

void PasswordKeyring::setInMemoryForTests(bool value)
{
    inMemory() = value;
    // Switching back also empties the hash, so passwords of one test do not reach the next.
    if (!value)
        memoryKeyring().clear();
}
