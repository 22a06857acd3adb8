/*
 * Walks a folder tree and lists its leaves in sorted order.
 */
#include "support/FolderTree.h"

#include <QDir>
#include <QDirIterator>

QStringList FolderTree::of(const QString& folder)
{
    const QDir::Filters everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    QStringList entries;
    QDirIterator it(folder, everything, QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        // The same filter counts hidden entries, so a folder holding only ".x" is skipped and
        // "a/.x" stands for it.
        if (it.fileInfo().isDir() && !QDir(path).isEmpty(everything))
            continue;
        entries << base.relativeFilePath(path) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
    }
    entries.sort();
    return entries;
}
