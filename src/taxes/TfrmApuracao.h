#pragma once

#include "presentation/GridSaveAs.h"
#include "taxes/MonthTaxRun.h"
#include "taxes/TaxListColumn.h"

#include <QDate>
#include <QDialog>
#include <memory>
#include <optional>
#include <span>

class DataGrid;
class QAbstractItemModel;
class TaxChecksModel;
class TaxItemsModel;
class TaxTotalsModel;
namespace Ui {
class TfrmApuracao;
}

// The month's taxes of the chosen company: the month (the previous one at first), which notes (issued;
// received or both too when the store of received notes is configured), "Calcular" with a progress window
// whose "Cancelar" stops after the current note, then one tab per list: every item, the totals per CFOP, per
// CST and cClassTrib, per NCM, the month's lines (all notes, the sales, the credit and the debit notes) and
// the checks that failed, with their count. The list shown is saved as the grids are (Excel, HTML, text) and
// printed through the report preview, with the texts the grid shows. It frees itself when closed.
class TfrmApuracao : public QDialog
{
    Q_OBJECT
public:
    // A new window over the data module's server, which becomes frmApuracao, shown modally; returns when it
    // has closed and freed itself.
    static void execute(QWidget* parent, const QString& companyKey, const QString& companyName);

    // The analysis runs through `analysis`; a test gives its own.
    TfrmApuracao(const QString& companyKey, const QString& companyName, MonthTaxRun::Analysis analysis,
        QWidget* parent = nullptr);
    ~TfrmApuracao() override;

    // The store of received notes is there to read: its SQLite file exists, or a MariaDB server is named.
    static bool receivedStoreConfigured();

    // The month typed, its first day; invalid when the text is not a month.
    QDate month() const;
    MonthTaxAnalysis::Source source() const;
    const MonthTaxes& taxes() const { return m_taxes; }
    bool running() const { return m_running; }

    // Handlers, as the window's events run them.
    void btnCalcularClick(); // "Calcular": the analysis with its progress window, then the lists
    void btnSalvarClick(); // "Salvar Lista": the list shown as Excel, HTML or text
    void btnImprimirClick(); // "Imprimir": the list shown in the report preview

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    // One tab's list: its grid, model, the first column's caption and what it is called.
    struct List
    {
        DataGrid* grid;
        QAbstractItemModel* model;
        QString title;
        std::span<const TaxListColumn> columns;
    };

    void setUpSources();
    void setUpGrid(DataGrid* grid, QAbstractItemModel* model, std::span<const TaxListColumn> columns,
        const QString& firstCaption = {});
    // Every column as wide as its caption and its figures need: the rows scroll sideways rather than cut.
    void fitColumns(DataGrid* grid);
    void fitAllColumns();
    bool validate();
    void setInputsEnabled(bool enabled);
    // The analysis with its progress window; `failed` says why it did not run.
    MonthTaxes runAnalysis(const MonthTaxRun::Request& request, QString& failed);
    void showTaxes(const MonthTaxes& taxes);
    QString statusText() const;
    List currentList() const;
    // The list shown, or nothing with a message saying why not.
    std::optional<List> listToOutput();

    std::unique_ptr<Ui::TfrmApuracao> m_ui;
    QString m_companyKey;
    QString m_companyName;
    MonthTaxRun::Analysis m_analysis;
    TaxItemsModel* m_items;
    TaxTotalsModel* m_byCfop;
    TaxTotalsModel* m_byCst;
    TaxTotalsModel* m_byNcm;
    TaxTotalsModel* m_monthLines;
    TaxChecksModel* m_checks;
    MonthTaxes m_taxes;
    QDate m_shownMonth; // of the lists shown
    MonthTaxAnalysis::Source m_shownSource = MonthTaxAnalysis::Source::Issued; // of the lists shown
    bool m_calculated = false;
    bool m_running = false;
    bool m_cancelAsked = false;
    GridSaveAs m_saveAs;
};

extern TfrmApuracao* frmApuracao;
