/*
 * Makes a temporary folder refuse writes on demand and puts it back afterwards. The constructor
 * prepares the folder (on a tmpfs or plainly on disk), fill() and makeReadOnly() branch on that
 * kind, and lift() undoes what they did. Saved limits, modes and capabilities, with a flag or a
 * filled table for each, tell lift() what there is to undo. Failures end in fail(), which keeps
 * the text for errorString().
 */
#include "FaultyVolume.h"

#include <QDir>
#include <QDirIterator>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr unsigned long mountFlags = MS_NOSUID | MS_NODEV | MS_NOEXEC;
// Room for the largest test file twice over (the old file and its replacement being written beside it).
constexpr const char* tmpfsOptions = "size=1m,mode=0755";

QString systemError()
{
    return qt_error_string(errno);
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Whether a new file can be made in the folder right now.
bool acceptsNewFile(const QString& folder)
{
    // The probe is empty, so it tests the folder's permissions rather than its free space.
    const QByteArray probe = native(folder + QStringLiteral("/.sonda"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

// -1 on failure, which fillTmpfs() sees as less than the room asked for.
qint64 freeBytes(const QString& path)
{
    struct statvfs info
    {
    };
    if (::statvfs(native(path).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

bool writeZeros(const QString& path, qint64 size)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const QByteArray chunk(64 * 1024, '\0');
    bool ok = true;
    // A short write only shrinks what is left, and the next pass goes on from there: 100 KiB go as
    // 65536 and then 36864 bytes. Size 0 skips the loop and still leaves an empty file for lift()
    // to remove.
    for (qint64 left = size; left > 0 && ok;) {
        const ssize_t written = ::write(fd, chunk.constData(), size_t(qMin<qint64>(left, chunk.size())));
        ok = written > 0;
        left -= written;
    }
    // close() stands first so that the descriptor is released even when a write failed.
    return ::close(fd) == 0 && ok;
}

}

bool FaultyVolume::canMount()
{
    // Static, so the namespace is changed and the trial mount made once per process; later calls
    // return the stored answer.
    static const bool permitted = [] {
        // A mount namespace of our own: the test's mounts are seen by nobody else and go with the process.
        // Without one (not permitted) a mount would be the machine's, still taken down by the destructor.
        if (::unshare(CLONE_NEWNS) == 0)
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
        QTemporaryDir probe;
        if (!probe.isValid())
            return false;
        const QByteArray where = native(probe.path());
        if (::mount("quelbor-teste", where.constData(), "tmpfs", mountFlags, "size=64k") != 0)
            return false;
        ::umount2(where.constData(), MNT_DETACH);
        return true;
    }();
    return permitted;
}

FaultyVolume::FaultyVolume(Kind kind)
    : m_kind(kind)
{
    if (!m_dir.isValid()) {
        fail(QStringLiteral("temporary folder: ") + m_dir.errorString());
        return;
    }
    // Mount first: a target made before it would be hidden underneath.
    if (m_kind == Kind::Tmpfs && !mountTmpfs())
        return;
    m_target = m_dir.path() + QStringLiteral("/alvo");
    m_ballast = m_dir.path() + QStringLiteral("/lastro");
    if (!QDir().mkdir(m_target))
        fail(QStringLiteral("cannot make ") + m_target);
}

FaultyVolume::~FaultyVolume()
{
    // The fault goes before the unmount, and both before m_dir, destroyed after this body, deletes
    // the folder: a read-only one could not be emptied.
    lift();
    if (m_mounted) {
        const QByteArray where = native(m_dir.path());
        if (::umount2(where.constData(), 0) != 0)
            ::umount2(where.constData(), MNT_DETACH); // something still holds it: it goes once let go
    }
}

bool FaultyVolume::fail(const QString& what)
{
    m_error = what;
    return false;
}

bool FaultyVolume::mountTmpfs()
{
    const QByteArray where = native(m_dir.path());
    if (::mount("quelbor-teste", where.constData(), "tmpfs", mountFlags, tmpfsOptions) != 0)
        return fail(QStringLiteral("mount tmpfs: ") + systemError());
    m_mounted = true;
    return true;
}

bool FaultyVolume::fill(qint64 room)
{
    m_error.clear();
    // Set before the attempt, so that lift() also removes a ballast written only in part.
    m_full = true;
    return m_kind == Kind::Tmpfs ? fillTmpfs(room) : limitFileSize(room);
}

bool FaultyVolume::makeReadOnly()
{
    m_error.clear();
    m_readOnly = true;
    const bool done = m_kind == Kind::Tmpfs ? remountTmpfs(true) : protectPlainFolder();
    // Success is measured, not assumed: a process that can still write despite the change gets an
    // error here.
    if (done && acceptsNewFile(m_target))
        return fail(QStringLiteral("the folder still accepts new files"));
    return done;
}

bool FaultyVolume::lift()
{
    bool ok = true;
    if (m_kind == Kind::Tmpfs) {
        // Writable first: the ballast cannot be deleted from a read-only file system.
        if (m_readOnly)
            ok = remountTmpfs(false);
        if (m_full && ok)
            ok = QFile::remove(m_ballast);
    } else {
        restoreCapabilities();
        restorePlainFolder();
        if (m_limited) {
            setrlimit(RLIMIT_FSIZE, &m_savedLimit);
            std::signal(SIGXFSZ, m_savedXfszHandler);
            m_limited = false;
        }
    }
    // After a failure the flags stay, so a later lift(), the destructor's included, tries again.
    if (ok) {
        m_readOnly = false;
        m_full = false;
    }
    return ok;
}

bool FaultyVolume::fillTmpfs(qint64 room)
{
    const qint64 available = freeBytes(m_dir.path());
    if (available < room)
        return fail(QStringLiteral("only %1 bytes free, %2 asked for").arg(available).arg(room));
    // With 1040384 bytes free and a room of 8192, the ballast takes 1032192.
    if (!writeZeros(m_ballast, available - room))
        return fail(QStringLiteral("ballast: ") + systemError());
    // Measured again because tmpfs hands out whole pages. With 4 KiB pages and 1040384 bytes free,
    // a room of 5000 would leave 4096, and the call fails.
    const qint64 left = freeBytes(m_dir.path());
    if (left != room)
        return fail(QStringLiteral("%1 bytes left instead of %2").arg(left).arg(room));
    return true;
}

bool FaultyVolume::remountTmpfs(bool readOnly)
{
    // A remount replaces the mount's flags, so the original ones are passed again with only
    // MS_RDONLY changing.
    const unsigned long flags = MS_REMOUNT | mountFlags | (readOnly ? MS_RDONLY : 0);
    if (::mount(nullptr, native(m_dir.path()).constData(), nullptr, flags, nullptr) != 0)
        return fail(QStringLiteral("remount: ") + systemError());
    return true;
}

bool FaultyVolume::limitFileSize(qint64 room)
{
    if (getrlimit(RLIMIT_FSIZE, &m_savedLimit) != 0)
        return fail(QStringLiteral("getrlimit: ") + systemError());
    rlimit small = m_savedLimit;
    // Only the soft limit drops. The hard one stays, so an unprivileged process can raise the soft
    // limit back in lift().
    small.rlim_cur = rlim_t(room);
    // Past the limit the kernel sends SIGXFSZ, which would end the process: ignored, the write fails instead.
    m_savedXfszHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Set before setrlimit(), so that the signal handler is put back even if that call fails.
    m_limited = true;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0)
        return fail(QStringLiteral("setrlimit: ") + systemError());
    return true;
}

bool FaultyVolume::protectPlainFolder()
{
    // The target is listed by hand, as the iterator gives only what lies below it.
    QStringList paths { m_target };
    QDirIterator it(m_target, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : std::as_const(paths)) {
        struct stat info
        {
        };
        const QByteArray name = native(path);
        if (::stat(name.constData(), &info) != 0)
            return fail(QStringLiteral("stat: ") + systemError());
        // Saved before the chmod, so a failure halfway can still be undone. The mask drops the
        // file type: 040755 is kept as 0755.
        m_savedModes.insert(path, info.st_mode & 07777);
        // Folders keep their execute bits, without which the paths inside could not be reached,
        // not even to restore them.
        if (::chmod(name.constData(), S_ISDIR(info.st_mode) ? 0555 : 0444) != 0)
            return fail(QStringLiteral("chmod: ") + systemError());
    }
    return lowerOverrideCapability();
}

void FaultyVolume::restorePlainFolder()
{
    for (auto it = m_savedModes.cbegin(); it != m_savedModes.cend(); ++it)
        ::chmod(native(it.key()).constData(), mode_t(it.value()));
    m_savedModes.clear();
}

// Root writes into a folder whatever its mode says: the capability behind that is set aside on this
// thread, the one the program writes from.
bool FaultyVolume::lowerOverrideCapability()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    if (::syscall(SYS_capget, &header, m_savedCapabilities) != 0)
        return fail(QStringLiteral("capget: ") + systemError());
    // The sets are split into 32-bit words: CAP_DAC_OVERRIDE is 1, so index 0 and mask 2.
    const int index = CAP_TO_INDEX(CAP_DAC_OVERRIDE);
    const quint32 mask = CAP_TO_MASK(CAP_DAC_OVERRIDE);
    // Not in effect: the mode bits already bind this thread, and there is nothing to restore
    // later.
    if (!(m_savedCapabilities[index].effective & mask))
        return true;
    __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
    std::copy(std::begin(m_savedCapabilities), std::end(m_savedCapabilities), std::begin(lowered));
    // Only the effective set loses the bit. It stays in the permitted set, from which
    // restoreCapabilities() can raise it again.
    lowered[index].effective &= ~mask;
    if (::syscall(SYS_capset, &header, lowered) != 0)
        return fail(QStringLiteral("capset: ") + systemError());
    m_capabilitiesLowered = true;
    return true;
}

void FaultyVolume::restoreCapabilities()
{
    // Without this check, capabilities never read, still all zero, could be applied and strip the
    // thread of its own.
    if (!m_capabilitiesLowered)
        return;
    // Pid 0 means the calling thread, so this must run on the thread that lowered the capability.
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    ::syscall(SYS_capset, &header, m_savedCapabilities);
    m_capabilitiesLowered = false;
}
