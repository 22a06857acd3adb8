#pragma once

#include "presentation/GridSaveAs.h"
#include "received/Manifestation.h"
#include "received/ReceivedServices.h"
#include "received/ReceivedStore.h"

#include <QDialog>
#include <memory>

class QMenu;
class ReceivedGridWidths;
class ReceivedNotesModel;
namespace Ui {
class TfrmNotasRecebidas;
}

// The notes the companies receive. On top, the linked companies and one row "Escritório" for the office's
// certificate: a mark, CNPJ, name, certificate file and its notice, last and next allowed query and the last
// answer; "Certificado..." chooses the selected row's certificate, "Consultar Agora" asks the distribution
// service for the marked rows with a progress window that cancels after the current answer. Below, the
// received notes of the selected row and the period (the current month at first): DANFE (F8; one note in the
// preview, several into one PDF), its XML, all complete notes into month folders, the authenticity check, the
// list saved and printed, and the four manifestations over the selected notes. It frees itself when closed.
class TfrmNotasRecebidas : public QDialog
{
    Q_OBJECT
public:
    // The data module's linked companies, the store the settings name and the program's services; shown
    // modally, returns when it has closed. No company need be chosen.
    static void execute(QWidget* parent = nullptr);

    // companies: the linked companies as the portal keeps them (CNP_EMPRESA, NOME_CLIENTE).
    TfrmNotasRecebidas(ReceivedServices& services, ReceivedStore& store,
        const QList<ReceivedServices::Recipient>& companies, QWidget* parent = nullptr);
    ~TfrmNotasRecebidas() override;

    ReceivedNotesModel* notesModel() const { return m_model; }
    // The company's file in the settings' folder of certificates (PastaCertificados), empty when none.
    static QString certificateInFolder(const QString& cnpj);

    // Handlers, as the window's events run them.
    void btnCertificadoClick();
    void btnConsultarClick();
    void btnPesquisarClick();
    void btnDanfeClick();
    void btnSalvarXmlClick();
    void btnSalvarPastaClick();
    void btnAutenticidadeClick();
    void btnSalvarListaClick();
    void btnImprimirClick();
    void manifestClick(Manifestation::Type type);

private:
    void setUpCompanies(const QList<ReceivedServices::Recipient>& companies);
    void showCompany(int row);
    void fitCompanyColumns();
    void setUpGrid();
    void setUpActions();
    void setTabOrder();
    void currentCompanyChanged();
    int currentCompany() const;
    void showNotes();
    QList<ReceivedStore::NoteRow> selectedNotes() const;
    // The selected notes, or a message and nothing when none is; `full` leaves out summaries, saying so and
    // offering the "Ciência".
    QList<ReceivedStore::NoteRow> notesToAct(bool full);
    void offerAwareness(const QString& text);
    bool hasRows();

    std::unique_ptr<Ui::TfrmNotasRecebidas> m_ui;
    ReceivedServices& m_services;
    ReceivedStore& m_store;
    QList<ReceivedServices::Recipient> m_recipients; // by the list's rows
    ReceivedServices::Recipient m_shown; // whose notes the grid holds
    QDate m_shownFirst; // and of which period
    QDate m_shownLast;
    ReceivedNotesModel* m_model;
    ReceivedGridWidths* m_widths = nullptr; // owned by the grid
    QString m_countText; // the status line of the last search
    QMenu* m_popup;
    GridSaveAs m_saveAs;
};

extern TfrmNotasRecebidas* frmNotasRecebidas;
