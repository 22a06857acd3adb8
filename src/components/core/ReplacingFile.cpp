#include "components/core/ReplacingFile.h"

#include "components/core/Failure.h"
#include "components/core/SystemErrorText.h"

#include <QSaveFile>

#if defined(Q_OS_UNIX)
#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
#if defined(Q_OS_UNIX)
// The same steps QSaveFile takes (a new file beside the target, written, synced, renamed over it), in plain
// system calls: saving thousands of notes one after the other, QSaveFile's extra copy of every byte into its
// buffer and its search for a free temporary name cost as much as the writing itself.
class TemporaryBeside
{
public:
    explicit TemporaryBeside(const QByteArray& target)
    {
        static std::atomic<unsigned> counter { 0 };
        const QByteArray stem = target + ".tmp-" + QByteArray::number(qint64(::getpid())) + '-';
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_path = stem + QByteArray::number(counter++);
            m_fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
    }
    ~TemporaryBeside()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_renamed && !m_path.isEmpty())
            ::unlink(m_path.constData());
    }
    TemporaryBeside(const TemporaryBeside&) = delete;
    TemporaryBeside& operator=(const TemporaryBeside&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    bool writeAll(const QByteArray& bytes)
    {
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(m_fd, data, size_t(left));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += written;
            left -= written;
        }
        return true;
    }

    // The old file's permissions go to the new one, as a file edited in place would keep them.
    bool takeMode(mode_t mode) { return ::fchmod(m_fd, mode & 07777) == 0; }

    bool syncAndClose()
    {
        const bool synced = ::fdatasync(m_fd) == 0;
        const int savedErrno = errno;
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        if (!synced)
            errno = savedErrno;
        return synced && closed;
    }

    bool renameOver(const QByteArray& target)
    {
        m_renamed = ::rename(m_path.constData(), target.constData()) == 0;
        return m_renamed;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_renamed = false;
};

bool writeDirectly(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    // One look at the target tells whether there is an old file, its permissions, and whether it is a link;
    // a link is replaced through its target, as QSaveFile does, and that rare case is left to QSaveFile.
    struct stat old;
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (exists && S_ISLNK(old.st_mode))
        return false;
    TemporaryBeside file(target);
    if (!file.isOpen() || !file.writeAll(bytes) || (exists && !file.takeMode(old.st_mode))
        || !file.syncAndClose() || !file.renameOver(target))
        throw Failure(SystemErrorText::of(errno));
    return true;
}
#endif

void writeThroughSaveFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(file.errorString());
    // commit() does not notice when the flush of the write buffer fails (a full disk, a size limit) and would
    // put a truncated file in place of the old one: the flush is checked first. A file left uncommitted is
    // discarded when it goes out of scope.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        throw Failure(file.errorString());
}
}

void ReplacingFile::write(const QString& path, const QByteArray& bytes)
{
#if defined(Q_OS_UNIX)
    if (writeDirectly(path, bytes))
        return;
#endif
    writeThroughSaveFile(path, bytes);
}
