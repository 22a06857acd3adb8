#pragma once

#include <QString>

// The one size limit for every reader of a stored XML (the DANFE's reader, the authenticity check): real
// notes stay under 2 MB, so a larger document is refused unread, with the same message wherever it is read.
namespace StoredXmlLimit {

constexpr qsizetype largestBytes = 16 * 1024 * 1024;

// Why a document of `size` bytes, over the limit, is not read; names the limit.
QString tooLarge(qsizetype size);

}
