#include "presentation/GridSaveAs.h"

#include "components/grid/DataGrid.h"
#include "components/widgets/FileDialog.h"

#include <QFileInfo>

GridSaveAs::Saved GridSaveAs::run(QWidget* parent, DataGrid& grid, GridExportFormat format)
{
    FileDialog::SaveRequest dlgSave;
    if (format == GridExportFormat::Xls)
        dlgSave.filter = QStringLiteral("Planilha de Cálculo Excel (*.xls) | *.xls");
    else if (format == GridExportFormat::Html)
        dlgSave.filter = QStringLiteral("Arquivos HTML (*.html) | *.html");
    else
        dlgSave.filter = QStringLiteral("Arquivos Texto | *.txt");
    dlgSave.title = QStringLiteral("Salvar - Quelbor");
    dlgSave.directory = m_lastFolder;
    dlgSave.fileName = m_lastName;
    const QString fileName = FileDialog::getSaveFileName(parent, dlgSave);
    if (fileName.isEmpty())
        return {};
    m_lastFolder = QFileInfo(fileName).absolutePath();
    m_lastName = QFileInfo(fileName).fileName();
    const Saved saved { fileName, GridExporter::targetFileName(fileName, format) };
    grid.exportToFile(saved.written, format);
    return saved;
}
