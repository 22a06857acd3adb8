/*
 * Replaces only the display text of the date column, formatting the file's own timestamp in the
 * default QLocale; other roles, columns and source models pass through unchanged.
 */
#include "components/widgets/FileDialogDates.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

namespace {
constexpr int dateModifiedColumn = 3; // QFileSystemModel's fourth column
}

QVariant FileDialogDates::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole && index.column() == dateModifiedColumn) {
        if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
            return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(index, role);
}
