#pragma once

#include <QIdentityProxyModel>

// The file dialogs' listing with the dates of change written in the program's locale. Qt's file model writes
// them in the workstation's locale, read once when the first library loads: on a workstation without one,
// English month names would stand among Portuguese texts.
class FileDialogDates : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
