#pragma once

#include "components/core/GridExporter.h"

#include <QString>

class DataGrid;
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

    // A failed export throws its failure.
    Saved run(QWidget* parent, DataGrid& grid, GridExportFormat format);

private:
    QString m_lastFolder;
    QString m_lastName;
};
