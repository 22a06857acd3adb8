#pragma once

#include "components/core/GridExporter.h"

#include <QString>

class DataGrid;
class QAbstractButton;
class QWidget;

// A grid's rows saved as the program's windows offer it: the save dialog (through the file-dialog seam) with
// the chosen format's filter, proposing the folder and the name used last, then the grid's own export. A
// window keeps one, so the file it remembers is the window's own.
class GridSaveAs
{
public:
    struct Saved
    {
        QString chosen; // the name as the dialog gave it; empty when the user cancelled
        QString written; // the file written: the chosen name with the format's extension in place of its own
        bool cancelled() const { return chosen.isEmpty(); }
    };

    // The text of the box that tells where the list went, the file's path after it.
    static inline const QString savedIn = QStringLiteral("Arquivo Salvo com Sucesso em ");

    // The format a window's three choices name: the workbook, the HTML page, otherwise the text file.
    static GridExportFormat chosenFormat(const QAbstractButton* excel, const QAbstractButton* html);

    // A failed export throws its failure.
    Saved run(QWidget* parent, DataGrid& grid, GridExportFormat format);
    // The same, then the box naming the file written; nothing when the user cancelled.
    void runAndTell(QWidget* parent, DataGrid& grid, GridExportFormat format);

private:
    QString m_lastFolder;
    QString m_lastName;
};
