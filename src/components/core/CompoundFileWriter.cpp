#include "components/core/CompoundFileWriter.h"

#include "components/core/ComponentTexts.h"
#include "components/core/Failure.h"

#include <QtEndian>

#include <algorithm>

namespace {

constexpr qint64 SectorSize = 512;
constexpr qint64 FatEntriesPerSector = SectorSize / 4;
// A DIFAT sector's last entry chains to the next DIFAT sector.
constexpr qint64 DifatEntriesPerSector = FatEntriesPerSector - 1;
constexpr qint64 HeaderDifatEntries = 109;
constexpr qint64 DirectoryEntrySize = 128;
constexpr qint64 MiniStreamCutoff = 4096;

constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 DifatSector = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;

constexpr quint8 TypeStream = 2;
constexpr quint8 TypeRoot = 5;
constexpr quint8 ColorBlack = 1;

qint64 ceilDiv(qint64 value, qint64 divisor)
{
    return (value + divisor - 1) / divisor;
}

void put16(QByteArray& out, qint64 offset, quint16 value)
{
    qToLittleEndian(value, out.data() + offset);
}

void put32(QByteArray& out, qint64 offset, quint32 value)
{
    qToLittleEndian(value, out.data() + offset);
}

// Where each part goes: the stream first, then the one directory sector, the FAT, and the DIFAT sectors that
// list the FAT sectors the header has no room for.
struct Layout
{
    qint64 streamSectors = 0;
    qint64 directorySector = 0;
    qint64 firstFatSector = 0;
    qint64 fatSectors = 0;
    qint64 firstDifatSector = 0;
    qint64 difatSectors = 0;
    qint64 totalSectors() const { return streamSectors + 1 + fatSectors + difatSectors; }
};

Layout planLayout(qint64 streamSize)
{
    Layout layout;
    layout.streamSectors = ceilDiv(streamSize, SectorSize);
    // The FAT also maps its own sectors and the DIFAT's, so the sizes feed each other; they only grow, so
    // this settles.
    for (;;) {
        const qint64 fat = ceilDiv(layout.totalSectors(), FatEntriesPerSector);
        const qint64 difat
            = fat > HeaderDifatEntries ? ceilDiv(fat - HeaderDifatEntries, DifatEntriesPerSector) : 0;
        if (fat <= layout.fatSectors && difat <= layout.difatSectors)
            break;
        layout.fatSectors = std::max(layout.fatSectors, fat);
        layout.difatSectors = std::max(layout.difatSectors, difat);
    }
    layout.directorySector = layout.streamSectors;
    layout.firstFatSector = layout.directorySector + 1;
    layout.firstDifatSector = layout.firstFatSector + layout.fatSectors;
    return layout;
}

qint64 sectorOffset(qint64 sector)
{
    return SectorSize + sector * SectorSize; // the header takes the first 512 bytes
}

void writeHeader(QByteArray& out, const Layout& layout)
{
    static const unsigned char signature[] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };
    std::copy(std::begin(signature), std::end(signature), out.data());
    put16(out, 24, 0x003E); // minor version
    put16(out, 26, 0x0003); // major version 3: 512-byte sectors
    put16(out, 28, 0xFFFE); // little-endian byte order mark
    put16(out, 30, 9); // sector size 2^9
    put16(out, 32, 6); // mini sector size 2^6
    put32(out, 40, 0); // directory sector count: always 0 in version 3
    put32(out, 44, quint32(layout.fatSectors));
    put32(out, 48, quint32(layout.directorySector));
    put32(out, 56, quint32(MiniStreamCutoff));
    put32(out, 60, EndOfChain); // no mini FAT
    put32(out, 64, 0);
    put32(out, 68, layout.difatSectors ? quint32(layout.firstDifatSector) : EndOfChain);
    put32(out, 72, quint32(layout.difatSectors));
    for (qint64 i = 0; i < HeaderDifatEntries; ++i)
        put32(out, 76 + i * 4, i < layout.fatSectors ? quint32(layout.firstFatSector + i) : FreeSector);
}

void writeDirectoryEntry(QByteArray& out, qint64 offset, const QString& name, quint8 type, quint32 child,
    quint32 startSector, quint32 size)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        put16(out, offset + i * 2, name.at(i).unicode());
    put16(out, offset + 64, quint16((name.size() + 1) * 2)); // in bytes, with the terminating null
    out[offset + 66] = char(type);
    // A single child under the root is a valid red-black tree on its own: black, no siblings.
    out[offset + 67] = char(ColorBlack);
    put32(out, offset + 68, NoStream);
    put32(out, offset + 72, NoStream);
    put32(out, offset + 76, child);
    put32(out, offset + 116, startSector);
    put32(out, offset + 120, size);
}

void writeDirectory(QByteArray& out, const Layout& layout, const QString& streamName, quint32 streamSize)
{
    const qint64 base = sectorOffset(layout.directorySector);
    writeDirectoryEntry(out, base, QStringLiteral("Root Entry"), TypeRoot, 1, EndOfChain, 0);
    writeDirectoryEntry(out, base + DirectoryEntrySize, streamName, TypeStream, NoStream, 0, streamSize);
    // The sector's two unused entries stay zero but for their links, which must say "none".
    for (qint64 entry = 2; entry < SectorSize / DirectoryEntrySize; ++entry) {
        const qint64 offset = base + entry * DirectoryEntrySize;
        put32(out, offset + 68, NoStream);
        put32(out, offset + 72, NoStream);
        put32(out, offset + 76, NoStream);
    }
}

void writeFat(QByteArray& out, const Layout& layout)
{
    const qint64 base = sectorOffset(layout.firstFatSector);
    std::fill(out.data() + base, out.data() + base + layout.fatSectors * SectorSize, char(0xFF)); // all free
    auto entry = [&](qint64 sector, quint32 value) { put32(out, base + sector * 4, value); };
    for (qint64 s = 0; s < layout.streamSectors; ++s)
        entry(s, s + 1 < layout.streamSectors ? quint32(s + 1) : EndOfChain);
    entry(layout.directorySector, EndOfChain);
    for (qint64 s = 0; s < layout.fatSectors; ++s)
        entry(layout.firstFatSector + s, FatSector);
    for (qint64 s = 0; s < layout.difatSectors; ++s)
        entry(layout.firstDifatSector + s, DifatSector);
}

void writeDifat(QByteArray& out, const Layout& layout)
{
    for (qint64 s = 0; s < layout.difatSectors; ++s) {
        const qint64 base = sectorOffset(layout.firstDifatSector + s);
        for (qint64 i = 0; i < DifatEntriesPerSector; ++i) {
            const qint64 fatIndex = HeaderDifatEntries + s * DifatEntriesPerSector + i;
            put32(out, base + i * 4,
                fatIndex < layout.fatSectors ? quint32(layout.firstFatSector + fatIndex) : FreeSector);
        }
        const bool last = s + 1 == layout.difatSectors;
        put32(out, base + DifatEntriesPerSector * 4,
            last ? EndOfChain : quint32(layout.firstDifatSector + s + 1));
    }
}

} // namespace

QByteArray CompoundFileWriter::singleStream(const QString& streamName, const QByteArray& stream)
{
    // Shorter streams belong in the mini stream, which this writer does not build; callers pad instead.
    if (stream.size() < MiniStreamCutoff)
        throw Failure(
            QStringLiteral("Fluxo \"%1\" menor que 4096 bytes no arquivo composto.").arg(streamName));
    if (streamName.isEmpty() || streamName.size() > 31)
        throw Failure(ComponentTexts::get(QStringLiteral("CompoundFile"),
            QStringLiteral("Invalid stream name in the compound file: \"%1\"."))
                          .arg(streamName));

    const Layout layout = planLayout(stream.size());
    QByteArray out(sectorOffset(layout.totalSectors()), '\0');
    writeHeader(out, layout);
    std::copy(stream.cbegin(), stream.cend(), out.data() + sectorOffset(0));
    writeDirectory(out, layout, streamName, quint32(stream.size()));
    writeFat(out, layout);
    writeDifat(out, layout);
    return out;
}
