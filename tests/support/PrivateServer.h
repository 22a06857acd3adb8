#pragma once

#include "database/ConnectionParams.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A MariaDB server of one test's own, in a scratch folder, with the portal schema and the program's account
// (scripts/dbserver), so the test may kill, freeze or restart it without touching the suite's shared server.
// Stopped when the object goes.
class PrivateServer
{
public:
    // Starts it; extraOptions go to the server as they are (its TLS certificate, say). Returns false and
    // keeps the tool's output in lastOutput() when it fails.
    bool start(const QStringList& extraOptions = {});
    bool stop();
    bool isValid() const { return m_dir.isValid(); }

    // The program's account over TCP on 127.0.0.1.
    ConnectionParams appParams() const;
    qint64 pid() const;
    // The administrator's way in: the server's own socket (root needs no password on it).
    QString socketPath() const;
    QString lastOutput() const { return m_output; }

    // Faults a test inflicts on the running server. kill() is kill -9 and returns once the process has gone
    // (its port and socket free); freeze() and thaw() stop and continue it, as a server that hangs does.
    // Given thawAfterMs, a frozen server continues by itself after that long, so that a client that would
    // wait on it for ever shows as a late answer instead of a test that never ends.
    bool kill();
    bool freeze(int thawAfterMs = 0);
    bool thaw();
    bool frozen() const { return m_frozen; }
    // Every thread of the server stopped, as the system reports it.
    bool allThreadsStopped() const;
    // Whether the server process is there (a frozen one counts), as the tool itself judges it.
    bool running() const;
    // Starts it again after a kill or a stop on the port it had, with its data as they were left (no schema
    // reload), so that a client set up for it finds it where it was, as after a restart of a real server.
    bool restart();

    // Runs statements separated by ';' as the server's administrator (root over its own socket), in
    // database quelbor. Returns false and keeps the server's text in lastOutput() when one fails.
    bool exec(const QString& sqlStatements);
    // The servers of one portal know the program's account by the same password: this one takes other's.
    bool shareAccountWith(const PrivateServer& other);

    ~PrivateServer();

private:
    bool run(const QString& command, const QStringList& extraOptions = {});

    bool sendSignal(int signal);
    void cancelThawLater();
    // The process's state letter as the system reports it (R, S, T, Z...), 'X' when there is no process.
    QChar state() const;

    QTemporaryDir m_dir;
    QString m_output;
    QStringList m_extraOptions;
    bool m_started = false;
    bool m_frozen = false;
    std::unique_ptr<QProcess> m_thawLater;
};
