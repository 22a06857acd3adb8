#include "closing/ZipArchive.h"

#include "components/core/Failure.h"
#include "components/core/SystemErrorText.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// The archive's error in the accountant's words when the system gave one (a full disk, no right), in
// libzip's own words otherwise.
QString zipErrorText(zip_error_t* error)
{
    const int system = zip_error_code_system(error);
    if (zip_error_system_type(error) == ZIP_ET_SYS && system != 0)
        return SystemErrorText::of(system);
    return QString::fromUtf8(zip_error_strerror(error));
}

// The data dropped when an archive is discarded or written, and a file synced before it is renamed: the
// same durability as every other file the program writes.
bool syncFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fdatasync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return synced;
}

// libzip gives every entry a deflate stream of its own: some 400 KB that zlib takes and hands back for each
// file. With glibc's default policy those blocks come from mmap, or from the top of the heap that is
// trimmed again at once, so each file of the archive costs a hundred page faults and a flush of every
// processor's page tables: a month of a thousand 10 KB notes spent most of its archive time there. Blocks
// up to 1 MiB are served from the heap and up to 16 MiB of free heap is kept, so the same memory serves file
// after file. Both values lie within the range glibc's own adaptive policy moves in; set once per process.
void keepDeflateStreamsInHeap()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
    });
#endif
}

}

void ZipArchive::Deleter::operator()(zip* archive) const
{
    zip_discard(archive);
}

ZipArchive::ZipArchive(QString path)
    : m_path(std::move(path))
{
    // A name of our own beside the final one: the rename at the end stays on one file system, and nothing is
    // created before the archive is written.
    static std::atomic<unsigned> counter { 0 };
    const QString stem = m_path + QStringLiteral(".tmp-%1-").arg(::getpid());
    for (int attempt = 0; attempt < 100 && !m_archive; ++attempt) {
        m_temporary = stem + QString::number(counter++);
        int error = 0;
        m_archive.reset(zip_open(nativePath(m_temporary).constData(), ZIP_CREATE | ZIP_EXCL, &error));
        if (!m_archive && error != ZIP_ER_EXISTS) {
            zip_error_t details;
            zip_error_init_with_code(&details, error);
            const QString text = zipErrorText(&details);
            zip_error_fini(&details);
            throw Failure(
                QStringLiteral("Não foi possível criar o arquivo ZIP \"%1\": %2").arg(m_path, text));
        }
    }
    if (!m_archive)
        throw Failure(QStringLiteral("Não foi possível criar o arquivo ZIP \"%1\".").arg(m_path));
}

ZipArchive::~ZipArchive() = default;

void ZipArchive::fail(const QString& what, int systemError) const
{
    throw Failure(QStringLiteral("Não foi possível gravar o arquivo ZIP \"%1\": %2")
                      .arg(m_path, what.isEmpty() ? SystemErrorText::of(systemError) : what));
}

void ZipArchive::addSource(const QString& entryName, zip_source_t* source)
{
    if (!source)
        fail(zipErrorText(zip_get_error(m_archive.get())), 0);
    if (zip_file_add(m_archive.get(), entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        fail(zipErrorText(zip_get_error(m_archive.get())), 0);
    }
    ++m_count;
}

void ZipArchive::addFile(const QString& entryName, const QString& sourcePath)
{
    addSource(entryName, zip_source_file(m_archive.get(), nativePath(sourcePath).constData(), 0, 0));
}

void ZipArchive::addBytes(const QString& entryName, const QByteArray& bytes)
{
    m_bytes.append(bytes);
    addSource(entryName,
        zip_source_buffer(m_archive.get(), m_bytes.last().constData(), zip_uint64_t(bytes.size()), 0));
}

bool ZipArchive::commit()
{
    if (!m_archive)
        throw Failure(QStringLiteral("O arquivo ZIP \"%1\" já foi gravado.").arg(m_path));
    // libzip removes an archive without entries instead of writing it: there would be nothing to rename.
    if (m_count == 0)
        fail(QStringLiteral("nenhum arquivo para guardar"), 0);

    zip* archive = m_archive.get();
    if (m_cancelled) {
        zip_register_cancel_callback_with_state(
            archive, [](zip*, void* self) { return static_cast<ZipArchive*>(self)->m_cancelled() ? 1 : 0; },
            nullptr, this);
    }
    if (m_progress) {
        zip_register_progress_callback_with_state(
            archive, 0.01,
            [](zip*, double done, void* self) { static_cast<ZipArchive*>(self)->m_progress(done); }, nullptr,
            this);
    }

    // libzip writes a file of its own beside the temporary name and renames it there; it removes its file
    // when the writing fails or is cancelled.
    keepDeflateStreamsInHeap();
    if (zip_close(archive) != 0) {
        zip_error_t* error = zip_get_error(archive);
        const bool cancelled = zip_error_code_zip(error) == ZIP_ER_CANCELLED;
        const QString text = zipErrorText(error);
        m_archive.reset();
        m_bytes.clear();
        if (cancelled)
            return false;
        fail(text, 0);
    }
    m_archive.release(); // zip_close freed it
    m_bytes.clear();

    const QByteArray temporary = nativePath(m_temporary);
    if (!syncFile(temporary) || ::rename(temporary.constData(), nativePath(m_path).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        fail(QString(), error);
    }
    return true;
}

std::optional<QList<ZipArchive::Entry>> ZipArchive::entriesOf(const QString& path)
{
    int error = 0;
    std::unique_ptr<zip, Deleter> archive(zip_open(nativePath(path).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return std::nullopt;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0)
        return std::nullopt;
    QList<Entry> entries;
    entries.reserve(qsizetype(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0
            || (stat.valid & (ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_CRC))
                != (ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_CRC))
            return std::nullopt;
        entries.append({ QString::fromUtf8(stat.name), qint64(stat.size), quint32(stat.crc) });
    }
    return entries;
}

quint32 ZipArchive::crc32(const QByteArray& bytes)
{
    return quint32(::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.constData()), size_t(bytes.size())));
}
