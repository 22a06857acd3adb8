#pragma once

#include "closing/MonthClosingRun.h"
#include "database/ConnectionParams.h"
#include "presentation/GridSaveAs.h"

#include <QDate>
#include <QDialog>
#include <memory>

class MonthClosingSummaryModel;
namespace Ui {
class TfrmFechamento;
}

// The month closing of the linked companies: the month (the previous one at first), the companies to close
// (all checked at first, a filter to find them), the target folder and what to produce besides the XML files
// (a ZIP and a DANFE PDF per company, the numbering check). "Iniciar" runs it with a progress window that can
// cancel; the summary per company then shows in the grid, which is saved and printed as the other lists are,
// and the run has saved it beside the company folders as a workbook. "Cancelar" closes the window, or while
// the closing runs, cancels it. It frees itself when closed.
class TfrmFechamento : public QDialog
{
    Q_OBJECT
public:
    // A new window over the data module's linked companies and server, which becomes frmFechamento, shown
    // modally; returns when it has closed and freed itself. No company need be chosen.
    static void execute(QWidget* parent = nullptr);

    // The companies in the order given; a key listed twice is offered once. Each closing reads on a session
    // of its own with these parameters: the data module's session stays free for the main window's account
    // watch, which goes on while the closing lets the window breathe between its notes.
    TfrmFechamento(const ConnectionParams& server, const QList<MonthClosingRun::Company>& companies,
        QWidget* parent = nullptr);
    ~TfrmFechamento() override;

    // The month typed, its first day; invalid when the text is not a month.
    QDate month() const;
    // The checked companies, in the list's order, whether the filter shows them or not.
    QList<MonthClosingRun::Company> checkedCompanies() const;
    MonthClosingSummaryModel* summaryModel() const { return m_model; }
    bool running() const { return m_run != nullptr; }

    // "11.111.111/0001-91" and "Padaria São José" match "111111110001", "padaria" and "sao jose".
    static bool companyMatches(const MonthClosingRun::Company& company, const QString& filter);

    // Handlers, as the window's events run them.
    void btnIniciarClick(); // "Iniciar": the closing, with its progress window, then the summary
    void btnCancelarClick(); // "Cancelar": stops a running closing, else closes the window
    void btnSalvarClick(); // "Salvar Lista": the summary as Excel, HTML or text
    void btnImprimirClick(); // "Imprimir": the summary in the report preview
    void setAllShownChecked(bool checked);
    void applyFilter(const QString& filter);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void setUpCompanies(const QList<MonthClosingRun::Company>& companies);
    void setUpGrid();
    // The columns of the ZIP, the DANFE and the numbering show after a closing that asked for them.
    void showOptionColumns(const MonthClosingRun::Options& options);
    // Every shown column as wide as its caption and its texts need, as far as the grid's width allows.
    void fitColumnsToContents();
    int widthNeeded(int column) const;
    void countChecked();
    bool validate();
    void setInputsEnabled(bool enabled);
    // The checked companies' closing into the folder typed, with its progress window; `failed` says why the
    // run could not start.
    MonthClosingSummary runClosing(
        const QDate& chosen, const MonthClosingRun::Options& options, QString& failed);
    void showSummary(const MonthClosingSummary& summary);

    std::unique_ptr<Ui::TfrmFechamento> m_ui;
    ConnectionParams m_server;
    QList<MonthClosingRun::Company> m_companies; // by the list's rows
    MonthClosingSummaryModel* m_model;
    MonthClosingRun* m_run = nullptr; // while a closing runs
    MonthClosingRun::Options m_summaryOptions; // what the closing shown in the summary asked for
    GridSaveAs m_saveAs;
};

extern TfrmFechamento* frmFechamento;
