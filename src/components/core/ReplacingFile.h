#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file so that it replaces the old one only once every byte is on disk: written beside the
// target and renamed over it. A failure (no folder, no right, a full disk) leaves the old file as it was and
// no partial file under the name, and throws Failure with the system's own text.
namespace ReplacingFile {
void write(const QString& path, const QByteArray& bytes);
}
