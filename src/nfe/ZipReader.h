#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct zip;

// A ZIP file read member by member through libzip, so the rest of the program never sees its C interface.
// Nothing is read until asked for, and never more of a member than the caller allows: a hostile archive
// (a member that inflates to gigabytes) costs no more memory than that limit.
class ZipReader
{
public:
    explicit ZipReader(const QString& path);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    bool isOpen() const { return m_archive != nullptr; }
    int count() const { return m_count; }
    QString name(int index) const; // UTF-8, as stored; a name ending in '/' is a folder
    // The member's bytes when it is a file of at most limit bytes once inflated; empty otherwise (a folder,
    // too large, damaged, encrypted).
    QByteArray read(int index, qint64 limit) const;

private:
    struct Deleter
    {
        void operator()(zip* archive) const;
    };

    std::unique_ptr<zip, Deleter> m_archive;
    int m_count = 0;
};
