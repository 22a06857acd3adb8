#pragma once

#include "portal/PortalOpener.h"
#include "presentation/GridSaveAs.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class AuthenticityColumn;
class KeyCheckColumn;
class QKeyEvent;
class QLabel;
class QMenu;
class QTimer;
class GridCellDraw;

namespace Ui {
class TfrmPrincipal;
}

// The accountant's workspace: the choice of one linked company, the notes search and its result grid, the
// note summary, the saving of XML files, the export of the list and the account watch. Closing it ends the
// program.
class TfrmPrincipal : public QWidget, public PortalOpener
{
    Q_OBJECT
public:
    explicit TfrmPrincipal(QWidget* parent = nullptr);
    ~TfrmPrincipal() override;

    // The selected company's register key, upper-cased; the report reads it.
    QString CnpjEmpresa;

    // The status bar's panel texts (0 user and access time, 1 search status, 2 and 3 key hints).
    QString statusPanelText(int panel) const override;
    // The header captions the portal window copies.
    QString officeCaption() const override;
    QString companyCaption() const override;
    void setStatusPanelText(int panel, const QString& text);

    // Handlers, as the window's events run them.
    void cxLookupComboBox1PropertiesCloseUp(); // the "Empresa Vinculada" list closes on a choice
    void SpeedButton1Click(); // "Atualizar Empresas", the button beside the company list
    void Timer1Timer(); // nothing shown: the account watch, every 30 seconds
    void cxButton2Click(); // "Sair", either of the window's two
    void cxButton1Click(); // "Pesquisar"
    void Edit1KeyPress(QKeyEvent* event, bool& discard); // a key typed into the note number box
    void cxgrdbtblvwGrid1DBTableView1DblClick(); // a double click on a result row: the note summary
    // a result cell as drawn: a cancelled note's row in red, the selected rows in grey
    void cxgrdbtblvwGrid1DBTableView1CustomDrawCell(GridCellDraw& cell);
    void Image2Click(); // "Clique Aqui para Salvar o XML" on the note summary
    void Image3Click(); // "Fechar" on the note summary
    void DetalheNotaFiscalEletrnica1Click(); // menu "Portal Nacional  Nota Fiscal Eletrônica"
    void DetalhesNotaFiscal1Click(); // menu "Detalhes Nota Fiscal"
    void VerificarNumeracao1Click(); // menu "Verificar Numeração das Notas"
    void VisualizarDanfe1Click(); // menu "DANFE", and "Visualizar DANFE" on the note summary
    void DanfeNotasSelecionadas1Click(); // menu "DANFE das Notas Selecionadas"
    void VerificarAutenticidade1Click(); // menu "Verificar Autenticidade dos XML"
    void FechamentoMes1Click(); // menu "Fechamento do Mês"
    void NotasRecebidas1Click(); // menu "Notas Recebidas"
    void ApuracaoMes1Click(); // menu "Apuração do Mês"
    void cxButton4Click(); // "Salvar Consulta"
    void cxButton5Click(); // "Salvar XML": opens the XML folder panel
    void Image5Click(); // "Clique Aqui para Salvar Notas Fiscais Eletrônicas" on the XML folder panel
    void Image6Click(); // "Fechar" on the XML folder panel

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setUpFonts();
    void setUpSearchInputs();
    void setUpResult();
    void setUpStatusBar();
    void setUpPanels();
    void setUpPopupMenu();
    void setUpTabOrder();
    void connectHandlers();

    void FormCreate(); // nothing yet: the window made, its watch started
    void FormShow(); // the window first shown: the user, access time, office and dates
    void FormActivate(); // the window brought to the front: pending messages shown
    void FormResize(); // the window resized: the panels follow
    void FormKeyDown(QKeyEvent* event); // a key pressed anywhere in the window (F2, F3, F7, F8, ...)

    bool isFirstDelivery(QWidget* receiver, const QKeyEvent* event);
    void showWaitPanel();
    void hideWaitPanel();
    void centreHiddenPanels();
    void showKeyAnalysis();
    void showAuthenticity();
    void layoutAnchored();

    // The form stays the window's own: other windows read what they need through the accessors above, tests
    // find its widgets by their objectNames.
    std::unique_ptr<Ui::TfrmPrincipal> m_ui;
    // The account watch's clock and the grid's context menu, made here rather than in the form.
    QTimer* Timer1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    // The result as the grid sees it: the result's fields, the key check and the XML's authenticity.
    KeyCheckColumn* m_keyCheck = nullptr;
    AuthenticityColumn* m_authenticity = nullptr;
    QList<QLabel*> m_statusPanels;
    // The key press last handed to the window's key handling, and the control it was first delivered to.
    const QKeyEvent* m_keyEvent = nullptr;
    quint64 m_keyTimestamp = 0;
    QPointer<QWidget> m_keyReceiver;
    bool m_shownOnce = false;
    bool m_portalPreloaded = false;
    bool m_watching = false;
    // The export dialog proposes the folder and name of its previous use.
    GridSaveAs m_saveAs;
};

extern TfrmPrincipal* frmPrincipal;
