#include "received/DocZip.h"

#include "received/ServiceXmlMessages.h"

#include <zlib.h>

#include <algorithm>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

DocZip::Decoded refused(const QString& problem)
{
    return DocZip::Decoded { QByteArray(), problem };
}

struct InflateEnd
{
    z_stream* stream;
    ~InflateEnd() { inflateEnd(stream); }
};

} // namespace

DocZip::Decoded DocZip::decode(const QByteArray& base64, qsizetype limit)
{
    // Copied only when there are blanks to take out: the service's text usually has none.
    QByteArray packed = base64;
    if (std::any_of(base64.cbegin(), base64.cend(), isBlank))
        packed.erase(std::remove_if(packed.begin(), packed.end(), isBlank), packed.end());
    if (packed.isEmpty())
        return refused(ServiceXmlMessages::docZipVazio);
    const auto fromBase64 = QByteArray::fromBase64Encoding(packed, QByteArray::AbortOnBase64DecodingErrors);
    if (!fromBase64 || fromBase64.decoded.isEmpty())
        return refused(ServiceXmlMessages::base64Invalido);
    const QByteArray& gzip = fromBase64.decoded;

    z_stream stream {};
    // 16 + MAX_WBITS: a gzip header and trailer around the deflate data, and nothing else.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return refused(ServiceXmlMessages::gzipInvalido(QStringLiteral("zlib não pôde ser iniciada")));
    const InflateEnd end { &stream };
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.constData()));
    stream.avail_in = uInt(gzip.size());

    QByteArray xml;
    constexpr qsizetype chunk = 64 * 1024;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (xml.size() > limit)
            return refused(ServiceXmlMessages::descompactadoGrandeDemais(limit));
        // Never more room than one byte past the limit: that byte alone says the limit was passed.
        const qsizetype room = std::min(chunk, limit + 1 - xml.size());
        const qsizetype before = xml.size();
        xml.resize(before + room);
        stream.next_out = reinterpret_cast<Bytef*>(xml.data() + before);
        stream.avail_out = uInt(room);
        status = inflate(&stream, Z_NO_FLUSH);
        xml.resize(before + room - qsizetype(stream.avail_out));
        if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_STREAM_ERROR
            || status == Z_MEM_ERROR) {
            const QString detail = stream.msg ? QString::fromLatin1(stream.msg) : QString::number(status);
            return refused(ServiceXmlMessages::gzipInvalido(detail));
        }
        // No progress with input left to give: the data ends before the stream does.
        if (status == Z_BUF_ERROR || (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0))
            return refused(ServiceXmlMessages::gzipTruncado);
    }
    if (xml.size() > limit)
        return refused(ServiceXmlMessages::descompactadoGrandeDemais(limit));
    if (stream.avail_in != 0)
        return refused(ServiceXmlMessages::gzipComSobra);
    if (xml.isEmpty())
        return refused(ServiceXmlMessages::docZipVazio);
    return Decoded { xml, QString() };
}
