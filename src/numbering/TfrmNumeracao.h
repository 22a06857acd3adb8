#pragma once

#include "nfe/NumberingGaps.h"
#include "numbering/NumberingListModel.h"
#include "presentation/GridSaveAs.h"

#include <QDialog>
#include <memory>

class Connection;
namespace Ui {
class TfrmNumeracao;
}

// The numbering check of the chosen company's notes: a range of whole months (the last three at first),
// "Verificar", and one line per model and series with its first and last number, its count, the numbers
// missing and those seen twice. The list is saved as the main window saves its grid, and printed through
// the report preview. It frees itself when closed.
class TfrmNumeracao : public QDialog
{
    Q_OBJECT
public:
    // A new window, which becomes frmNumeracao, shown modally; returns when it has closed and freed itself.
    static void execute(Connection& connection, const QString& companyKey, const QString& companyCaption,
        QWidget* parent = nullptr);

    TfrmNumeracao(Connection& connection, const QString& companyKey, const QString& companyCaption,
        QWidget* parent = nullptr);
    ~TfrmNumeracao() override;

    const NumberingGaps::Report& report() const { return m_report; }
    // The model the grid and the printed list show: one row per series.
    QStandardItemModel* listModel() const { return m_model; }
    // The period of the last check, as its title reads: "01/2025 a 03/2025".
    QString periodText() const { return m_periodText; }

    // Handlers, as the window's events run them.
    void btnVerificarClick(); // "Verificar": the months' numbering in the list, its status line below
    void btnSalvarClick(); // "Salvar Lista": the list as Excel, HTML or text
    void btnImprimirClick(); // "Imprimir": the list in the report preview

private:
    void setUpGrid();
    void fillList();

    std::unique_ptr<Ui::TfrmNumeracao> m_ui;
    Connection& m_connection;
    QString m_companyKey;
    QString m_companyCaption;
    NumberingListModel* m_model;
    NumberingGaps::Report m_report;
    QString m_periodText;
    bool m_checked = false;
    GridSaveAs m_saveAs;
};

extern TfrmNumeracao* frmNumeracao;
