#include "components/core/ReplacingFile.h"

#include "components/core/Failure.h"

#include <QSaveFile>

void ReplacingFile::write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(file.errorString());
    // commit() does not notice when the flush of the write buffer fails (a full disk, a size limit) and would
    // put a truncated file in place of the old one: the flush is checked first. A file left uncommitted is
    // discarded when it goes out of scope.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        throw Failure(file.errorString());
}
