#pragma once

#include "nfe/StoredXmlLimit.h"

#include <QByteArray>
#include <QString>

// One docZip of the distribution service's answer: the document as base64 of gzip, decoded with zlib.
//
// Decoding is for text of unknown origin: the base64 must be whole (blanks and line breaks between its
// characters aside), the gzip one whole member with nothing after it, and the document may not exceed limit
// bytes: inflating stops as soon as it would, so a small gzip that unfolds into gigabytes costs no more than
// the limit.
class DocZip
{
public:
    struct Decoded
    {
        QByteArray xml; // the document; empty when it could not be decoded
        QString problem; // why not, in Portuguese; empty when decoded
        bool ok() const { return problem.isEmpty(); }
    };

    static Decoded decode(const QByteArray& base64, qsizetype limit = StoredXmlLimit::largestBytes);
};
