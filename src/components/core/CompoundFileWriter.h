#pragma once

#include <QByteArray>
#include <QString>

// Wraps one stream in an OLE2 compound file (version 3, 512-byte sectors), the container of Excel 97-2003
// workbooks. The stream must hold at least 4096 bytes, so it lives in regular sectors and needs no mini
// stream; a shorter one raises Failure. Large streams get the extra DIFAT sectors they need.
class CompoundFileWriter
{
public:
    static QByteArray singleStream(const QString& streamName, const QByteArray& stream);
};
