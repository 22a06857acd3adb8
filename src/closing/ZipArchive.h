#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct zip;

// A ZIP file written whole or not at all (the one writer through libzip; src/nfe/ZipReader reads). The
// entries are gathered first; files added from disk are read only while the archive is written, so an archive
// of thousands of files holds none of them in memory. commit() writes it under a temporary name beside its
// final one, syncs it to disk and renames it over the final name: a failure (a full disk), a cancel or an
// archive dropped uncommitted leaves the old file as it was and nothing else behind.
class ZipArchive
{
public:
    struct Entry
    {
        QString name;
        qint64 size = 0; // bytes before compression
        quint32 crc = 0;
        bool operator==(const Entry&) const = default;
    };

    // Throws Failure when not even the temporary archive can be started.
    explicit ZipArchive(QString path);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    QString path() const { return m_path; }
    int count() const { return m_count; }

    // Entry names are UTF-8 and unique. Throw Failure (a name twice, a file that is not there).
    void addFile(const QString& entryName, const QString& sourcePath);
    void addBytes(const QString& entryName, const QByteArray& bytes);

    // Asked now and then while the archive is written: true stops the writing, and commit() returns false.
    void setCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    // Told how far the writing has gone, 0 to 1.
    void setProgress(std::function<void(double)> progress) { m_progress = std::move(progress); }

    // Writes the archive and puts it in place; false when cancelled. An archive needs at least one entry.
    // Throws Failure with the system's text when it cannot be written; either way nothing but the old file
    // remains.
    bool commit();

    // The entries of the archive at path, in its order; nothing when there is none or it cannot be read.
    static std::optional<QList<Entry>> entriesOf(const QString& path);
    // The checksum a ZIP keeps of each entry's bytes.
    static quint32 crc32(const QByteArray& bytes);

private:
    struct Deleter
    {
        void operator()(zip* archive) const;
    };

    [[noreturn]] void fail(const QString& what, int systemError) const;
    void addSource(const QString& entryName, struct zip_source* source);

    QString m_path;
    QString m_temporary;
    std::unique_ptr<zip, Deleter> m_archive;
    QList<QByteArray> m_bytes; // what addBytes gave, alive until the archive is written
    int m_count = 0;
    std::function<bool()> m_cancelled;
    std::function<void(double)> m_progress;
};
