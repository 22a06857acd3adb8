/*
 * Opens a ZIP read-only through libzip and inflates one member at a time into memory. The
 * constructor fixes the member count, and name() and read() check their index against it, so an
 * archive that did not open behaves as an empty one. Failures come back as empty values, not as
 * exceptions.
 */
#include "nfe/ZipReader.h"

#include <QFile>

#include <climits>
#include <zip.h>

namespace {

struct MemberClose
{
    void operator()(zip_file_t* member) const { zip_fclose(member); }
};

} // namespace

void ZipReader::Deleter::operator()(zip* archive) const
{
    zip_discard(archive); // opened read-only: nothing to write back
}

ZipReader::ZipReader(const QString& path)
{
    int error = 0;
    m_archive.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    const zip_int64_t members = m_archive ? zip_get_num_entries(m_archive.get(), 0) : 0;
    // A failed open, or more members than an int can index, leaves the count at 0.
    m_count = members > 0 && members < INT_MAX ? int(members) : 0;
}

ZipReader::~ZipReader() = default;

QString ZipReader::name(int index) const
{
    const char* stored = m_archive && index >= 0 && index < m_count
        ? zip_get_name(m_archive.get(), zip_uint64_t(index), ZIP_FL_ENC_GUESS)
        : nullptr;
    return stored ? QString::fromUtf8(stored) : QString();
}

QByteArray ZipReader::read(int index, qint64 limit) const
{
    if (!m_archive || index < 0 || index >= m_count || name(index).endsWith(QLatin1Char('/')))
        return QByteArray();
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The declared size is checked before the buffer is allocated, so an oversized member costs no
    // memory.
    if (zip_stat_index(m_archive.get(), zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
        || stat.size > zip_uint64_t(limit))
        return QByteArray();
    const std::unique_ptr<zip_file_t, MemberClose> member(
        zip_fopen_index(m_archive.get(), zip_uint64_t(index), 0));
    if (!member)
        return QByteArray();
    // The size the directory claims is not trusted: one byte more than it is asked for, to see it lied.
    QByteArray bytes(qsizetype(stat.size) + 1, Qt::Uninitialized);
    qint64 filled = 0;
    // zip_fread may return less than asked, so reading goes on until 0. A member declared as 10
    // bytes gets an 11-byte buffer: filling all 11 rejects it.
    for (;;) {
        const zip_int64_t got
            = zip_fread(member.get(), bytes.data() + filled, zip_uint64_t(bytes.size() - filled));
        if (got < 0)
            return QByteArray();
        if (got == 0)
            break;
        filled += got;
        if (filled == bytes.size())
            return QByteArray(); // longer than it says
    }
    bytes.truncate(qsizetype(filled));
    return bytes;
}
