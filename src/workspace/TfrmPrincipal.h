#pragma once

#include "portal/PortalOpener.h"
#include "presentation/GridSaveAs.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class AuthenticityColumn;
class DataGrid;
class DateEdit;
class DirectoryEdit;
class ImageButton;
class KeyCheckColumn;
class LookupComboBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class QToolButton;
class QWebEngineView;
class WaitAnimation;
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

    // Header
    QFrame* Shape1 = nullptr;
    QLabel* lblContador = nullptr;
    QFrame* Shape2 = nullptr;
    QLabel* Label6 = nullptr;
    // Company and search inputs
    QGroupBox* GroupBox2 = nullptr;
    LookupComboBox* cxLookupComboBox1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    DateEdit* DateEdit1 = nullptr;
    DateEdit* DateEdit2 = nullptr;
    QPushButton* cxButton1 = nullptr;
    QPushButton* cxButton2 = nullptr;
    // Options
    QGroupBox* GroupBox3 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* rb3 = nullptr;
    QPushButton* cxButton5 = nullptr;
    QPushButton* cxButton4 = nullptr;
    QPushButton* cxButton3 = nullptr;
    // Result
    QGroupBox* GroupBox1 = nullptr;
    DataGrid* cxgrd1 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    // Wait panel
    QFrame* Panel1 = nullptr;
    WaitAnimation* RxGIFAnimator1 = nullptr;
    // Note summary
    QFrame* Panel2 = nullptr;
    QLabel* LBLEmitente = nullptr;
    QLabel* lblDoc = nullptr;
    QLabel* LblEnd = nullptr;
    QLabel* lblChave = nullptr;
    QLabel* lblValor = nullptr;
    QLabel* lblProtocolo = nullptr;
    QLabel* lblDataHora = nullptr;
    QLabel* lblRecibo = nullptr;
    // Below the note labels: the current note's access key in words, and whether it holds.
    QLabel* lblChaveAnalise = nullptr;
    // Below the key's line: whether the note's stored XML is authentic, or what is wrong with it.
    QLabel* lblAutenticidade = nullptr;
    ImageButton* imgVisualizarDanfe = nullptr;
    ImageButton* Image2 = nullptr;
    ImageButton* Image3 = nullptr;
    // XML folder
    QFrame* Panel3 = nullptr;
    DirectoryEdit* DirectoryEdit1 = nullptr;
    ImageButton* Image5 = nullptr;
    ImageButton* Image6 = nullptr;
    // Others
    QWebEngineView* WebBrowser1 = nullptr;
    QTimer* Timer1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* DetalheNotaFiscalEletrnica1 = nullptr;
    QAction* DetalhesNotaFiscal1 = nullptr;
    QAction* VerificarNumeracao1 = nullptr;
    QAction* VisualizarDanfe1 = nullptr;
    QAction* DanfeNotasSelecionadas1 = nullptr;
    QAction* VerificarAutenticidade1 = nullptr;
    QAction* FechamentoMes1 = nullptr;

    // The status bar's panel texts (0 user and access time, 1 search status, 2 and 3 key hints).
    QString statusPanelText(int panel) const override;
    // The header captions the portal window copies.
    QString officeCaption() const override;
    QString companyCaption() const override;
    void setStatusPanelText(int panel, const QString& text);

    // Handlers, as the window's events run them.
    void cxLookupComboBox1PropertiesCloseUp();
    void SpeedButton1Click();
    void Timer1Timer();
    void cxButton2Click();
    void cxButton1Click();
    void Edit1KeyPress(QKeyEvent* event, bool& discard);
    void cxgrdbtblvwGrid1DBTableView1DblClick();
    void cxgrdbtblvwGrid1DBTableView1CustomDrawCell(GridCellDraw& cell);
    void Image2Click();
    void Image3Click();
    void DetalheNotaFiscalEletrnica1Click();
    void DetalhesNotaFiscal1Click();
    void VerificarNumeracao1Click();
    void VisualizarDanfe1Click();
    void DanfeNotasSelecionadas1Click();
    void VerificarAutenticidade1Click();
    void FechamentoMes1Click();
    void cxButton4Click();
    void cxButton5Click();
    void Image5Click();
    void Image6Click();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void takeControls();
    void setUpFonts();
    void setUpSearchInputs();
    void setUpResult();
    void setUpStatusBar();
    void setUpPanels();
    void setUpPopupMenu();
    void setUpTabOrder();
    void connectHandlers();

    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormResize();
    void FormKeyDown(QKeyEvent* event);

    bool isFirstDelivery(QWidget* receiver, const QKeyEvent* event);
    void showWaitPanel();
    void hideWaitPanel();
    void centreHiddenPanels();
    void showKeyAnalysis();
    void showAuthenticity();
    void layoutAnchored();

    std::unique_ptr<Ui::TfrmPrincipal> m_ui;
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
