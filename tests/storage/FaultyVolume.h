#pragma once

#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <linux/capability.h>
#include <sys/resource.h>

#include <memory>

// A folder for the program to write into that a test makes fail, halfway if it likes, the two ways a real
// target fails: it fills up, or it turns read-only.
// - Tmpfs: a small memory file system mounted for the test. The mount is made in a mount namespace of the
//   test's own, so that not even a crashed test leaves it behind. Full: a ballast file beside the target
//   takes all but the room asked for, and a write fails with ENOSPC. Read-only: the file system is remounted
//   read-only, and every write, rename or new folder fails with EROFS.
// - Plain: a temporary folder on the ordinary disk, for a process that may not mount. Full: no file of the
//   process may grow past the room (RLIMIT_FSIZE, with SIGXFSZ ignored so that the write fails with EFBIG).
//   Read-only: the target, its folders and files lose their write bits; a process that would override them
//   (root) lowers that capability on the calling thread while the fault lasts.
// The destructor lifts the fault and unmounts, whatever happened in between.
class FaultyVolume
{
public:
    enum class Kind { Tmpfs, Plain };

    // Whether this process may mount a tmpfs. The first call moves the process into a mount namespace of its
    // own when it may; call it early, from the main thread, before the threads that should share it exist.
    static bool canMount();

    explicit FaultyVolume(Kind kind);
    ~FaultyVolume();
    FaultyVolume(const FaultyVolume&) = delete;
    FaultyVolume& operator=(const FaultyVolume&) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    // What went wrong in the last call that returned false (or in the constructor).
    QString errorString() const { return m_error; }

    // The folder to write into; empty at first.
    QString target() const { return m_target; }

    // From now on only `room` bytes more fit: on the whole tmpfs (a multiple of the page size, as it counts
    // whole pages), in any one file of a plain folder.
    bool fill(qint64 room);
    bool makeReadOnly();
    // Writable again, with all its space.
    bool lift();

private:
    bool fail(const QString& what);
    bool mountTmpfs();
    bool fillTmpfs(qint64 room);
    bool remountTmpfs(bool readOnly);
    bool limitFileSize(qint64 room);
    bool protectPlainFolder();
    bool lowerOverrideCapability();
    void restorePlainFolder();
    void restoreCapabilities();

    Kind m_kind;
    QTemporaryDir m_dir;
    QString m_target;
    QString m_ballast;
    QString m_error;
    bool m_mounted = false;
    bool m_readOnly = false;
    bool m_full = false;

    // Plain kind: what the faults changed, to put back.
    bool m_limited = false;
    rlimit m_savedLimit {};
    void (*m_savedXfszHandler)(int) = nullptr;
    QHash<QString, uint> m_savedModes;
    bool m_capabilitiesLowered = false;
    __user_cap_data_struct m_savedCapabilities[_LINUX_CAPABILITY_U32S_3] {};
};
