#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zlib.h>

// The received notes' fixtures (tests/data/received) and the docZip form the service sends them in.
namespace ReceivedFixture {

inline QByteArray file(const QString& name)
{
    QFile file(qEnvironmentVariable("QUELBOR_TEST_DATA") + QStringLiteral("/received/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One gzip member of bytes, made with zlib as the service makes it.
inline QByteArray gzip(const QByteArray& bytes)
{
    z_stream stream {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray packed(int(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

inline QByteArray docZip(const QByteArray& xml)
{
    return gzip(xml).toBase64();
}

}
