#pragma once

#include <QDate>
#include <QDialog>
#include <memory>

class DateEdit;
namespace Ui {
class TfrmRelatorio;
}

// The notes report dialog: a status and a period of the chosen company's notes, printed as a list with their
// total and count in the report preview. It reads from the main window only the company's number and the
// caption of its company label, both given at creation. It frees itself when closed.
//
// The main window's F3 opens it so, returning once it has closed:
//     TfrmRelatorio::execute(CnpjEmpresa, Label6->text());
class TfrmRelatorio : public QDialog
{
    Q_OBJECT
public:
    // A new window, which becomes frmRelatorio, shown modally; returns when it has closed and freed itself.
    static void execute(const QString& cnpjEmpresa, const QString& companyCaption, QWidget* parent = nullptr);

    TfrmRelatorio(const QString& cnpjEmpresa, const QString& companyCaption, QWidget* parent = nullptr);
    ~TfrmRelatorio() override;

    // The text a date edit shows when it holds no day.
    static QString blankDateText();
    // The title of the last run: "Notas Fiscais Eletrônicas - " and the company caption.
    QString runTitle() const { return m_runTitle; }

    // Handlers, as the window's events run them.
    void FormShow(); // the last week in the two dates, the focus on the first
    void cxButton3Click(); // "Relatório": the chosen notes in the report preview
    void cxButton4Click(); // "Fechar"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setUpDateEdit(DateEdit* edit);
    void checkDateText(DateEdit* edit);
    static bool isBlank(const DateEdit* edit);
    static QDate dayOf(const DateEdit* edit); // invalid unless the text is a whole valid day
    // Both days given and in order, or the message that says what is wrong has been shown.
    bool periodIsValid();
    // The chosen notes in the report preview, or the message that there are none.
    void previewNotes(const QDate& firstDay, const QDate& lastDay, const QString& status);
    void showWaitPanel();
    void hideWaitPanel();

    std::unique_ptr<Ui::TfrmRelatorio> m_ui;
    QString m_cnpjEmpresa;
    QString m_companyCaption;
    QString m_runTitle;
    bool m_shown = false;
};

extern TfrmRelatorio* frmRelatorio;
