#include "presentation/GridSaveAs.h"

#include "components/grid/DataGrid.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/MessageBox.h"

#include <QAbstractButton>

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

GridExportFormat GridSaveAs::chosenFormat(const QAbstractButton* excel, const QAbstractButton* html)
{
    if (excel->isChecked())
        return GridExportFormat::Xls;
    return html->isChecked() ? GridExportFormat::Html : GridExportFormat::Text;
}

void GridSaveAs::runAndTell(QWidget* parent, DataGrid& grid, GridExportFormat format)
{
    const Saved saved = run(parent, grid, format);
    if (!saved.cancelled())
        MessageBox::information(savedIn + saved.written, parent);
}
