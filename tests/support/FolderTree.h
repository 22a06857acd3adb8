#pragma once

#include <QStringList>

namespace FolderTree {
// Every file and empty folder beneath the folder, hidden ones included, as sorted relative paths; an empty
// folder ends in "/".
QStringList of(const QString& folder);
}
