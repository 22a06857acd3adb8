#include "workspace/TfrmPrincipal.h"
// The generated form names its window parameter after the form, which is also the program-wide window.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include "ui_TfrmPrincipal.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "authenticity/AuthenticityColumn.h"
#include "authenticity/NoteAuthenticity.h"
#include "authenticity/TfrmAutenticidade.h"
#include "closing/TfrmFechamento.h"
#include "components/core/Clock.h"
#include "components/core/MessagePump.h"
#include "components/core/NumberFormat.h"
#include "components/grid/DataGrid.h"
#include "components/grid/GridCellDraw.h"
#include "components/report/ReportProgressDialog.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/DirectoryEdit.h"
#include "components/widgets/EnterAsTab.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/Guard.h"
#include "components/widgets/ImageButton.h"
#include "components/widgets/LookupComboBox.h"
#include "components/widgets/MessageBox.h"
#include "components/widgets/SkinStyle.h"
#include "components/widgets/StatusBarPanels.h"
#include "components/widgets/WaitAnimation.h"
#include "components/widgets/WindowPlacement.h"
#include "danfe/DanfeBatch.h"
#include "danfe/DanfeBatchMessage.h"
#include "danfe/DanfeView.h"
#include "database/DataSet.h"
#include "database/DataSource.h"
#include "database/Field.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "nfe/AccessKey.h"
#include "nfe/NoteFiles.h"
#include "nfe/NoteKeyCheck.h"
#include "numbering/TfrmNumeracao.h"
#include "portal/PortalPreload.h"
#include "portal/TfrmPortalNFE.h"
#include "presentation/FontFaces.h"
#include "presentation/PortugueseComponentTexts.h"
#include "received/TfrmNotasRecebidas.h"
#include "report/TfrmRelatorio.h"
#include "taxes/TfrmApuracao.h"
#include "workspace/AccountWatch.h"
#include "workspace/CompanyRegister.h"
#include "workspace/KeyCheckColumn.h"
#include "workspace/NotesGridColumns.h"
#include "workspace/NotesSearch.h"
#include "workspace/SelectedNotesDanfe.h"
#include "workspace/WorkspaceMessages.h"
#include "workspace/WorkspacePictures.h"
#include "workspace/XmlFolderSaver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

TfrmPrincipal* frmPrincipal = nullptr;

using FontFaces::verdana;

namespace {
constexpr int clientWidth = 964;
constexpr int clientHeight = 590;
constexpr int accountWatchMs = 30000;

QFont lucidaConsole()
{
    return FontFaces::font(FontFaces::LucidaConsole, 11);
}

// Screen readers announce an edit by its label; the label also hands the focus on when clicked.
void tieToLabel(QLabel* label, QWidget* edit)
{
    label->setBuddy(edit);
    QString name = label->text().trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    edit->setAccessibleName(name);
}

QString shortDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}

// The summary panel's verdict line: red when something is wrong, green when all holds.
QColor authenticityColour(NfeAuthenticityVerdict::State state, const QColor& plain)
{
    switch (state) {
    case NfeAuthenticityVerdict::State::Problems:
        return QColor(192, 0, 0);
    case NfeAuthenticityVerdict::State::Authentic:
        return QColor(0, 110, 0);
    case NfeAuthenticityVerdict::State::NoXml:
        break;
    }
    return plain;
}
}

TfrmPrincipal::TfrmPrincipal(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TfrmPrincipal>())
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // These labels show what the portal database holds, which may look like markup: they show it as written.
    for (QLabel* l : { m_ui->lblContador, m_ui->Label6, m_ui->LBLEmitente, m_ui->lblDoc, m_ui->LblEnd,
             m_ui->lblChave, m_ui->lblValor, m_ui->lblProtocolo, m_ui->lblDataHora, m_ui->lblRecibo,
             m_ui->lblChaveAnalise, m_ui->lblAutenticidade })
        l->setTextFormat(Qt::PlainText);

    setUpFonts();
    setUpSearchInputs();
    setUpResult();
    setUpStatusBar();
    setUpPanels();
    setUpPopupMenu();
    setUpTabOrder();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(accountWatchMs);

    connectHandlers();
    for (QWidget* band :
        std::initializer_list<QWidget*> { m_ui->Shape1, m_ui->Shape2, m_ui->lblContador, m_ui->Label6 })
        SkinStyle::setBand(band);
    SkinStyle::apply(this);
    EnterAsTab::install(this);
    qApp->installEventFilter(this);

    FormCreate();
    WindowPlacement::centreOnScreen(this);
}

TfrmPrincipal::~TfrmPrincipal()
{
    if (frmPrincipal == this)
        frmPrincipal = nullptr;
}

// The captions size themselves to their texts, as drawn in the faces below; the skin's sheet comes later and
// must not count.
void TfrmPrincipal::setUpFonts()
{
    setFont(FontFaces::font(FontFaces::MsSansSerif, 11));
    for (QLabel* l : { m_ui->lblContador, m_ui->Label6 }) {
        l->setFont(verdana(12, true));
        l->setAttribute(Qt::WA_TranslucentBackground);
    }
    for (QGroupBox* group : { m_ui->GroupBox2, m_ui->GroupBox5, m_ui->GroupBox7, m_ui->GroupBox8 })
        group->setFont(verdana(11));
    m_ui->Label8->setFont(verdana(9));
    for (QLabel* l : { m_ui->LBLEmitente, m_ui->lblDoc, m_ui->LblEnd, m_ui->lblChave, m_ui->lblValor,
             m_ui->lblProtocolo, m_ui->lblDataHora, m_ui->lblRecibo })
        l->setFont(lucidaConsole());
    // The key's line and the verdict's are read as the note's lines are, at their size; a narrow face holds
    // more of the key's fields.
    m_ui->lblChaveAnalise->setFont(FontFaces::font(FontFaces::Arial, 11));
    m_ui->lblAutenticidade->setFont(m_ui->lblChaveAnalise->font());

    for (QWidget* caption : std::initializer_list<QWidget*> { m_ui->lblContador, m_ui->Label6, m_ui->Label5,
             m_ui->Label1, m_ui->Label2, m_ui->Label3, m_ui->Label4, m_ui->RadioButton3, m_ui->RadioButton4,
             m_ui->rb3, m_ui->Label8 })
        caption->adjustSize();
}

void TfrmPrincipal::setUpSearchInputs()
{
    m_ui->cxLookupComboBox1->setListSource(dm->dsEmpresa);
    m_ui->cxLookupComboBox1->setKeyField(QStringLiteral("CNP_EMPRESA"));
    m_ui->cxLookupComboBox1->setListField(QStringLiteral("NOME_CLIENTE"));
    m_ui->cxLookupComboBox1->addListColumn(QStringLiteral("CNPJ"), QStringLiteral("CNP_EMPRESA"));
    m_ui->cxLookupComboBox1->addListColumn(
        QStringLiteral("Descrição Empresa"), QStringLiteral("NOME_CLIENTE"));
    m_ui->cxLookupComboBox1->addListColumn(QStringLiteral("Contato"), QStringLiteral("FONE"));
    m_ui->SpeedButton1->setIcon(WorkspacePictures::refresh(QSize(16, 16)));
    m_ui->DateEdit2->setCheckOnExit(true);
    m_ui->DateEdit2->setDialogTitle(QStringLiteral("Selecione a Data"));

    tieToLabel(m_ui->Label5, m_ui->cxLookupComboBox1);
    tieToLabel(m_ui->Label1, m_ui->ComboBox1);
    tieToLabel(m_ui->Label2, m_ui->Edit1);
    tieToLabel(m_ui->Label3, m_ui->DateEdit1);
    tieToLabel(m_ui->Label4, m_ui->DateEdit2);
}

void TfrmPrincipal::setUpResult()
{
    m_keyCheck = new KeyCheckColumn(this);
    m_keyCheck->setSourceModel(dm->DataSource);
    m_authenticity = new AuthenticityColumn(this);
    m_authenticity->setSourceModel(m_keyCheck);
    m_ui->cxgrd1->setModel(m_authenticity);
    NotesGridColumns::addTo(*m_ui->cxgrd1);
    m_authenticity->followColumnOf(*m_ui->cxgrd1);
    // Several notes at once, for the DANFE of the selected notes.
    m_ui->cxgrd1->setMultiSelect(true);
    m_ui->cxgrd1->setOddRowStyle(QColor(192, 220, 192), verdana(11));
    m_ui->cxgrd1->setEvenRowStyle(palette().color(QPalette::ToolTipBase));
    m_ui->cxgrd1->setRowTextColor(QColor(54, 54, 54));
}

void TfrmPrincipal::setUpStatusBar()
{
    // With the free faces standing in for the Windows ones, panel 2's caption needs 2 pixels more than drawn,
    // and the last one's 2 more than the gaps Qt leaves between panels spare it: those come from panel 1,
    // which has room to give.
    m_statusPanels = StatusBarPanels::add(m_ui->StatusBar1,
        { { 300, QString() }, { 398, QString() }, { 102, QStringLiteral(" F2 - Detalhe NFE") },
            { 50, QStringLiteral(" F3 - Relação de NFE") } });
}

// The wait, summary and folder panels: hidden until asked for, their pictures drawn at their sizes.
void TfrmPrincipal::setUpPanels()
{
    for (QFrame* panel : { m_ui->Panel1, m_ui->Panel2, m_ui->Panel3 })
        panel->hide();
    for (QFrame* outline : { m_ui->Shape3, m_ui->Shape4 })
        outline->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QLabel* banner : { m_ui->Image1, m_ui->Image4 })
        banner->setPixmap(WorkspacePictures::nfeBanner(banner->size()));
    for (ImageButton* save : { m_ui->Image2, m_ui->Image5 })
        save->setPicture(WorkspacePictures::saveXml(save->size()));
    m_ui->imgVisualizarDanfe->setPicture(WorkspacePictures::danfe(m_ui->imgVisualizarDanfe->size()));
    // A screen reader takes the note's lines in the order of the group's children: made the order the eye
    // reads them in (date and time beside the value, then protocol and receipt), the pictures after them.
    // Nothing here overlaps, so the stacking this also sets shows nothing different.
    for (QWidget* line : std::initializer_list<QWidget*> { m_ui->lblChave, m_ui->lblValor, m_ui->lblDataHora,
             m_ui->lblProtocolo, m_ui->lblRecibo, m_ui->Image2, m_ui->Image3 })
        line->raise();
    // By keyboard the save picture stays the first stop after the grid; the DANFE's comes after it.
    setTabOrder(m_ui->Image2, m_ui->imgVisualizarDanfe);
    setTabOrder(m_ui->imgVisualizarDanfe, m_ui->Image3);
    for (ImageButton* close : { m_ui->Image3, m_ui->Image6 })
        close->setPicture(WorkspacePictures::closePanel(close->size()));
    tieToLabel(m_ui->Label8, m_ui->DirectoryEdit1);
}

// Tab goes the way the eye reads the window: the company box and its refresh button, the search inputs with
// each date's calendar button after its date, the buttons, the note type and its buttons, then the grid (its
// rows, then its column header).
void TfrmPrincipal::setUpTabOrder()
{
    for (DateEdit* date : { m_ui->DateEdit1, m_ui->DateEdit2 })
        date->button()->setFocusPolicy(Qt::TabFocus);
    const QList<QWidget*> order { m_ui->cxLookupComboBox1, m_ui->SpeedButton1, m_ui->ComboBox1, m_ui->Edit1,
        m_ui->DateEdit1, m_ui->DateEdit1->button(), m_ui->DateEdit2, m_ui->DateEdit2->button(),
        m_ui->cxButton1, m_ui->cxButton2, m_ui->RadioButton3, m_ui->RadioButton4, m_ui->rb3, m_ui->cxButton5,
        m_ui->cxButton4, m_ui->cxButton3, m_ui->cxgrd1 };
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TfrmPrincipal::setUpPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_ui->DetalheNotaFiscalEletrnica1->setIcon(QIcon(WorkspacePictures::menuPortal(QSize(16, 16))));
    m_ui->DetalhesNotaFiscal1->setIcon(QIcon(WorkspacePictures::menuDetails(QSize(16, 16))));
    PopupMenu1->addAction(m_ui->DetalheNotaFiscalEletrnica1);
    PopupMenu1->addAction(m_ui->DetalhesNotaFiscal1);
    // The key is named beside the text only: the window's key handling runs F7, as it runs F2 and F3.
    m_ui->VerificarNumeracao1->setText(m_ui->VerificarNumeracao1->text() + QStringLiteral("\tF7"));
    PopupMenu1->addAction(m_ui->VerificarNumeracao1);
    m_ui->FechamentoMes1->setText(m_ui->FechamentoMes1->text() + QStringLiteral("\tF9"));
    PopupMenu1->addAction(m_ui->FechamentoMes1);
    m_ui->NotasRecebidas1->setText(m_ui->NotasRecebidas1->text() + QStringLiteral("\tF11"));
    PopupMenu1->addAction(m_ui->NotasRecebidas1);
    m_ui->ApuracaoMes1->setText(m_ui->ApuracaoMes1->text() + QStringLiteral("\tF12"));
    PopupMenu1->addAction(m_ui->ApuracaoMes1);
    m_ui->VisualizarDanfe1->setIcon(QIcon(WorkspacePictures::danfe(QSize(16, 16))));
    m_ui->VisualizarDanfe1->setText(m_ui->VisualizarDanfe1->text() + QStringLiteral("\tF8"));
    PopupMenu1->addAction(m_ui->VisualizarDanfe1);
    PopupMenu1->addAction(m_ui->DanfeNotasSelecionadas1);
    PopupMenu1->addAction(m_ui->VerificarAutenticidade1);
    m_ui->cxgrd1->setPopupMenu(PopupMenu1);
    // The action on several notes says, as the menu opens, how many it will take.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        m_ui->DanfeNotasSelecionadas1->setText(
            QStringLiteral("DANFE das Notas Selecionadas (%1)").arg(m_ui->cxgrd1->selectedRowCount()));
    });
}

void TfrmPrincipal::connectHandlers()
{
    // A choice made in the open list ends with its closing; one made in the closed box (typing, arrow keys,
    // the wheel) tells of itself. Either way the company selection runs once.
    connect(m_ui->cxLookupComboBox1, &LookupComboBox::closeUp, this,
        Guard::slot([this] { cxLookupComboBox1PropertiesCloseUp(); }));
    connect(m_ui->cxLookupComboBox1, &LookupComboBox::choiceChanged, this,
        Guard::slot([this] { cxLookupComboBox1PropertiesCloseUp(); }));
    connect(m_ui->SpeedButton1, &QToolButton::clicked, this, Guard::slot([this] { SpeedButton1Click(); }));
    connect(Timer1, &QTimer::timeout, this, Guard::slot([this] { Timer1Timer(); }));
    connect(m_ui->cxButton2, &QPushButton::clicked, this, Guard::slot([this] { cxButton2Click(); }));
    connect(m_ui->cxButton3, &QPushButton::clicked, this, Guard::slot([this] { cxButton2Click(); }));
    connect(m_ui->cxButton1, &QPushButton::clicked, this, Guard::slot([this] { cxButton1Click(); }));
    connect(m_ui->cxButton4, &QPushButton::clicked, this, Guard::slot([this] { cxButton4Click(); }));
    connect(m_ui->cxButton5, &QPushButton::clicked, this, Guard::slot([this] { cxButton5Click(); }));
    connect(m_ui->Image2, &ImageButton::clicked, this, Guard::slot([this] { Image2Click(); }));
    connect(m_ui->imgVisualizarDanfe, &ImageButton::clicked, this,
        Guard::slot([this] { VisualizarDanfe1Click(); }));
    connect(m_ui->Image3, &ImageButton::clicked, this, Guard::slot([this] { Image3Click(); }));
    connect(m_ui->Image5, &ImageButton::clicked, this, Guard::slot([this] { Image5Click(); }));
    connect(m_ui->Image6, &ImageButton::clicked, this, Guard::slot([this] { Image6Click(); }));
    connect(m_ui->DetalheNotaFiscalEletrnica1, &QAction::triggered, this,
        Guard::slot([this] { DetalheNotaFiscalEletrnica1Click(); }));
    connect(m_ui->DetalhesNotaFiscal1, &QAction::triggered, this,
        Guard::slot([this] { DetalhesNotaFiscal1Click(); }));
    connect(m_ui->VerificarNumeracao1, &QAction::triggered, this,
        Guard::slot([this] { VerificarNumeracao1Click(); }));
    connect(
        m_ui->VisualizarDanfe1, &QAction::triggered, this, Guard::slot([this] { VisualizarDanfe1Click(); }));
    connect(m_ui->DanfeNotasSelecionadas1, &QAction::triggered, this,
        Guard::slot([this] { DanfeNotasSelecionadas1Click(); }));
    connect(m_ui->VerificarAutenticidade1, &QAction::triggered, this,
        Guard::slot([this] { VerificarAutenticidade1Click(); }));
    connect(m_ui->FechamentoMes1, &QAction::triggered, this, Guard::slot([this] { FechamentoMes1Click(); }));
    connect(
        m_ui->NotasRecebidas1, &QAction::triggered, this, Guard::slot([this] { NotasRecebidas1Click(); }));
    connect(m_ui->ApuracaoMes1, &QAction::triggered, this, Guard::slot([this] { ApuracaoMes1Click(); }));
    connect(m_ui->cxgrd1, &DataGrid::doubleClicked, this,
        Guard::slot([this] { cxgrdbtblvwGrid1DBTableView1DblClick(); }));
    m_ui->cxgrd1->setCustomDrawCell(
        [this](GridCellDraw& cell) { cxgrdbtblvwGrid1DBTableView1CustomDrawCell(cell); });

    // The grid's focused row is the result's current row, both ways.
    connect(m_ui->cxgrd1, &DataGrid::focusedSourceRowChanged, dm->DataSource, [](int row) {
        if (row >= 0)
            dm->DataSource->setCurrentRow(row);
    });
    connect(dm->DataSource, &DataSource::currentRowChanged, m_ui->cxgrd1, [this](int row) {
        if (dm->DataSource->enabled())
            m_ui->cxgrd1->setFocusedSourceRow(row);
    });
    // While the result's bound controls are suspended (the XML walk), the grid neither follows the result nor
    // moves it when clicked: a click must not pull the walk to another row.
    connect(dm->DataSource, &DataSource::enabledChanged, m_ui->cxgrd1, &DataGrid::setFollowsSource);
}

QString TfrmPrincipal::statusPanelText(int panel) const
{
    return m_statusPanels.value(panel)->text();
}

QString TfrmPrincipal::officeCaption() const
{
    return m_ui->lblContador->text();
}

QString TfrmPrincipal::companyCaption() const
{
    return m_ui->Label6->text();
}

void TfrmPrincipal::setStatusPanelText(int panel, const QString& text)
{
    // Through the panels' own setter: a screen reader hears the result of a search or a save.
    StatusBarPanels::setText(m_statusPanels.value(panel), text);
}

// ---- Window events

void TfrmPrincipal::FormCreate()
{
    if (!dm->componentTextsInstaller)
        dm->componentTextsInstaller = &PortugueseComponentTexts::install;
    dm->SetCxGridFilterDialogString();
    Timer1->start();
}

void TfrmPrincipal::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A showing that reaches no screen (the window prepared during the login) is not the user's first sight.
    if (!m_shownOnce && !testAttribute(Qt::WA_DontShowOnScreen)) {
        m_shownOnce = true;
        Guard::run([this] { FormShow(); });
    }
}

void TfrmPrincipal::FormShow()
{
    const QDateTime now = Clock::now();
    setStatusPanelText(0,
        QStringLiteral(" Usuário:  ") + dm->UsuarioLogado + QStringLiteral(" - Acesso: ")
            + QLocale().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + now.time().toString(QStringLiteral("HH:mm:ss")));
    m_ui->lblContador->setText(dm->CabecalhoContador);
    m_ui->lblContador->adjustSize();
    const QDate today = now.date();
    m_ui->DateEdit1->setDate(today.addDays(-NotesSearch::maxRangeDays));
    m_ui->DateEdit2->setDate(today);
    // WebBrowser1 goes to the portal page once the window has been drawn (see event()).
}

bool TfrmPrincipal::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The browser engine takes a moment to wake, so the hidden browser is directed to the portal only once
    // the window stands drawn on the screen. Nothing waits for the page, nor reports it when the machine is
    // offline.
    if (event->type() == QEvent::UpdateRequest && m_shownOnce && !m_portalPreloaded) {
        m_portalPreloaded = true;
        QTimer::singleShot(0, this,
            Guard::slot([this] { PortalPreload::start(m_ui->WebBrowser1, Settings::current().portalHost); }));
    }
    return handled;
}

void TfrmPrincipal::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmPrincipal::FormActivate()
{
    MessagePump::processPending();
}

void TfrmPrincipal::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TfrmPrincipal::FormResize()
{
    layoutAnchored();
    centreHiddenPanels();
}

void TfrmPrincipal::layoutAnchored()
{
    const int w = width();
    const int h = height();
    m_ui->Shape1->setGeometry(0, 0, w, 23);
    m_ui->Shape2->setGeometry(0, 23, w, 23);
    // The result frame follows all four edges; the information frame the left, right and bottom ones.
    m_ui->GroupBox1->setGeometry(7, 152, w - 7 - (clientWidth - 954), h - 152 - (clientHeight - 515));
    m_ui->cxgrd1->setGeometry(m_ui->GroupBox1->contentsRect().adjusted(4, 14, -4, -4));
    m_ui->GroupBox4->setGeometry(8, h - (clientHeight - 521), w - 8 - (clientWidth - 956), 48);
    const QList<QLabel*> info = m_ui->GroupBox4->findChildren<QLabel*>();
    for (int i = 0; i < info.size(); ++i)
        info[i]->setGeometry(4, 12 + i * 15, m_ui->GroupBox4->width() - 8, 15);
    m_ui->StatusBar1->setGeometry(0, h - 19, w, 19);
}

void TfrmPrincipal::centreHiddenPanels()
{
    for (QFrame* panel : { m_ui->Panel1, m_ui->Panel2, m_ui->Panel3 })
        panel->move((width() - panel->width()) / 2, (height() - panel->height()) / 2);
}

bool TfrmPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);

    if (watched == m_ui->Edit1) {
        bool discard = false;
        Edit1KeyPress(keyEvent, discard);
        if (discard)
            return true;
    }
    // The window sees each key before the focused control; the key then goes on.
    if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this
        && isFirstDelivery(static_cast<QWidget*>(watched), keyEvent))
        Guard::run([&] { FormKeyDown(keyEvent); });
    return QWidget::eventFilter(watched, event);
}

// A key the control does not take travels on to its parents, one delivery each. The focus cannot tell the
// first delivery: a message box opened for the key leaves no window active when it closes, and the key then
// goes on to the parents with no focused control at all. The same event reaching a parent of the control it
// was first delivered to is the same key press.
bool TfrmPrincipal::isFirstDelivery(QWidget* receiver, const QKeyEvent* event)
{
    const bool onItsWay = event == m_keyEvent && event->timestamp() == m_keyTimestamp && m_keyReceiver
        && receiver != m_keyReceiver && receiver->isAncestorOf(m_keyReceiver);
    if (onItsWay)
        return false;
    m_keyEvent = event;
    m_keyTimestamp = event->timestamp();
    m_keyReceiver = receiver;
    return true;
}

void TfrmPrincipal::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2) {
        cxgrdbtblvwGrid1DBTableView1DblClick();
    } else if (event->key() == Qt::Key_F3) {
        if (m_ui->cxLookupComboBox1->text().isEmpty()) {
            MessageBox::warning(WorkspaceMessages::empresaNaoSelecionadaF3, this);
            return;
        }
        TfrmRelatorio::execute(CnpjEmpresa, m_ui->Label6->text());
    } else if (event->key() == Qt::Key_F7) {
        VerificarNumeracao1Click();
    } else if (event->key() == Qt::Key_F8) {
        VisualizarDanfe1Click();
    } else if (event->key() == Qt::Key_F9) {
        FechamentoMes1Click();
    } else if (event->key() == Qt::Key_F11) {
        NotasRecebidas1Click();
    } else if (event->key() == Qt::Key_F12) {
        ApuracaoMes1Click();
    }
}

// ---- Company choice and account

void TfrmPrincipal::cxLookupComboBox1PropertiesCloseUp()
{
    if (m_ui->cxLookupComboBox1->text().isEmpty())
        return;

    dm->ClientDataSet->close();
    const CompanyRegister::Texts texts
        = CompanyRegister(*dm->QryManut).read(m_ui->cxLookupComboBox1->keyValue().toString());
    m_ui->Label6->setText(texts.header);
    m_ui->Label6->adjustSize();
    m_ui->LBLEmitente->setText(texts.issuerName);
    m_ui->lblDoc->setText(texts.documents);
    m_ui->LblEnd->setText(texts.address);
    for (QLabel* l : { m_ui->LBLEmitente, m_ui->lblDoc })
        l->adjustSize();
    CnpjEmpresa = texts.cnpj;
    MessagePump::processPending();
}

void TfrmPrincipal::SpeedButton1Click()
{
    if (dm->UsuarioLogado.isEmpty()) {
        MessageBox::warning(WorkspaceMessages::usuarioNaoEncontrado, this);
        return;
    }
    try {
        dm->openLinkedCompanies(dm->UsuarioLogado);
        MessageBox::information(WorkspaceMessages::consultaEfetuada, this);
        m_ui->cxLookupComboBox1->setFocus();
    } catch (...) {
        MessageBox::error(WorkspaceMessages::falhaAtualizarEmpresas, this);
    }
}

void TfrmPrincipal::Timer1Timer()
{
    // A tick that comes while the watch's own message box is open is dropped: one verdict is enough.
    if (m_watching)
        return;
    m_watching = true;
    auto done = qScopeGuard([this] { m_watching = false; });

    switch (AccountWatch(*dm->QryManut).check(dm->UsuarioLogado)) {
    case AccountWatch::Verdict::Active:
        return;
    case AccountWatch::Verdict::Lost:
        MessageBox::error(WorkspaceMessages::conexaoPerdida, this);
        break;
    case AccountWatch::Verdict::Blocked:
        MessageBox::warning(WorkspaceMessages::bloqueado, this);
        break;
    }
    MessagePump::terminateApplication();
}

void TfrmPrincipal::cxButton2Click()
{
    close();
}

// ---- Notes search

void TfrmPrincipal::Edit1KeyPress(QKeyEvent* event, bool& discard)
{
    // Only characters the box would insert are filtered. Shortcuts such as Ctrl+V and the keys that insert
    // nothing (arrows, Tab, Delete, Esc, Backspace, Enter; Qt hands some of them over with a control
    // character) keep their usual work: eating Tab would trap the focus in the box.
    const QString typed = event->text();
    if (typed.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    const QChar c = typed.at(0);
    if (!c.isPrint())
        return;
    discard = !(c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

void TfrmPrincipal::cxButton1Click()
{
    NotesSearch::Input input;
    input.companyText = m_ui->cxLookupComboBox1->text();
    input.companyKey = m_ui->cxLookupComboBox1->keyValue().toString();
    input.statusIndex = m_ui->ComboBox1->currentIndex();
    input.number = m_ui->Edit1->text();
    input.initialDate = m_ui->DateEdit1->isNullDate() ? QDate() : m_ui->DateEdit1->date();
    input.finalDate = m_ui->DateEdit2->isNullDate() ? QDate() : m_ui->DateEdit2->date();

    switch (NotesSearch::check(input)) {
    case NotesSearch::Check::NoCompany:
        MessageBox::warning(WorkspaceMessages::empresaNaoSelecionada, this);
        m_ui->cxLookupComboBox1->setFocus();
        return;
    case NotesSearch::Check::NoInitialDate:
        MessageBox::warning(WorkspaceMessages::dataInicialNaoInformada, this);
        m_ui->DateEdit1->setFocus();
        return;
    case NotesSearch::Check::NoFinalDate:
        MessageBox::warning(WorkspaceMessages::dataFinalNaoInformada, this);
        m_ui->DateEdit2->setFocus();
        return;
    case NotesSearch::Check::FinalBeforeInitial:
        MessageBox::warning(WorkspaceMessages::dataInicialMaior, this);
        m_ui->DateEdit1->setFocus();
        return;
    case NotesSearch::Check::RangeTooLong:
        MessageBox::warning(WorkspaceMessages::intervaloMaior, this);
        m_ui->DateEdit1->setFocus();
        return;
    case NotesSearch::Check::Passed:
        break;
    }

    showWaitPanel();
    setStatusPanelText(1, WorkspaceMessages::buscando);
    MessagePump::processPending();
    try {
        MessagePump::processPending();
        dm->ClientDataSet->close();
        NotesSearch::prepare(*dm->ClientDataSet, input);
        MessagePump::processPending();
        dm->ClientDataSet->open();
        const int count = dm->ClientDataSet->recordCount();
        setStatusPanelText(1,
            count <= 0
                ? WorkspaceMessages::buscaSemDados
                : WorkspaceMessages::buscaComDados + NumberFormat::format(count, QStringLiteral("00000")));
    } catch (...) {
        dm->ClientDataSet->close();
        hideWaitPanel();
        MessageBox::error(WorkspaceMessages::falhaBusca, this);
        return;
    }
    MessagePump::processPending();
    hideWaitPanel();
}

void TfrmPrincipal::showWaitPanel()
{
    m_ui->Panel1->show();
    m_ui->Panel1->raise();
    MessagePump::processPending();
    m_ui->RxGIFAnimator1->setAnimate(true);
}

void TfrmPrincipal::hideWaitPanel()
{
    m_ui->Panel1->hide();
    m_ui->RxGIFAnimator1->setProgressText(QString());
}

// ---- Result grid and note summary

void TfrmPrincipal::cxgrdbtblvwGrid1DBTableView1CustomDrawCell(GridCellDraw& cell)
{
    const QVariant recibo = cell.rawValue(QStringLiteral("RECIBO"));
    if (!recibo.isNull() && recibo.toString() == QLatin1String("-")) {
        cell.background = QColor(255, 0, 0);
        cell.text = Qt::white;
    }
    if (cell.selected) {
        cell.background = QColor(234, 234, 234);
        cell.text = QColor(54, 54, 54);
    }
}

void TfrmPrincipal::cxgrdbtblvwGrid1DBTableView1DblClick()
{
    DataSet& result = *dm->ClientDataSet;
    if (result.isEmpty()) {
        MessageBox::information(WorkspaceMessages::nenhumRegistro, this);
        return;
    }
    if (dm->ClientDataSetTIPO->asString() == QLatin1String("CANCELADA")) {
        MessageBox::warning(WorkspaceMessages::notaCancelada, this);
        return;
    }
    m_ui->lblChave->setText(QStringLiteral("CHAVE: ") + dm->ClientDataSetCHAVE->asString());
    m_ui->lblValor->setText(QStringLiteral("VALOR: R$ ")
        + NumberFormat::format(dm->ClientDataSetVALOR->asFloat(), QStringLiteral("0.00")));
    m_ui->lblDataHora->setText(QStringLiteral("DATA/HORA: ") + shortDate(dm->ClientDataSetDATA->asDate())
        + QLatin1Char(' ') + dm->ClientDataSetHORA->asString());
    m_ui->lblProtocolo->setText(QStringLiteral("PROTOCOLO: ") + dm->ClientDataSetPROTOCOLO->asString());
    m_ui->lblRecibo->setText(QStringLiteral("RECIBO: ") + dm->ClientDataSetRECIBO->asString());
    for (QLabel* l :
        { m_ui->lblChave, m_ui->lblValor, m_ui->lblDataHora, m_ui->lblProtocolo, m_ui->lblRecibo })
        l->adjustSize();
    showKeyAnalysis();
    showAuthenticity();
    MessagePump::processPending();
    m_ui->Panel2->show();
    m_ui->Panel2->raise();
    MessagePump::processPending();
}

void TfrmPrincipal::DetalhesNotaFiscal1Click()
{
    cxgrdbtblvwGrid1DBTableView1DblClick();
}

// The whole line stays readable in the label's tip when the strip is too short for it.
void TfrmPrincipal::showKeyAnalysis()
{
    const AccessKey key(dm->ClientDataSetCHAVE->asString());
    const std::optional<qint64> number = dm->ClientDataSetNUMERO->isNull()
        ? std::nullopt
        : std::optional<qint64>(dm->ClientDataSetNUMERO->asInteger());
    const QString verdict
        = NoteKeyCheck::text(NoteKeyCheck::check(key, dm->ClientDataSetCNPJ->asString(), number));
    const QString fields = NoteKeyCheck::describe(key);
    const QString line = fields.isEmpty() ? verdict : verdict + QStringLiteral(" — ") + fields;
    m_ui->lblChaveAnalise->setToolTip(line);
    m_ui->lblChaveAnalise->setAccessibleDescription(line);
    m_ui->lblChaveAnalise->setText(m_ui->lblChaveAnalise->fontMetrics().elidedText(
        line, Qt::ElideRight, m_ui->lblChaveAnalise->width()));
}

// The verdict of the current note's stored XML: what is wrong first, in red; the five checks in the tip.
void TfrmPrincipal::showAuthenticity()
{
    const auto raw = [](const QString& field) { return dm->ClientDataSet->fieldByName(field).value(); };
    const NfeAuthenticityVerdict verdict
        = NoteAuthenticity::check(dm->ClientDataSetXML->asBytes(), NoteAuthenticity::storedNote(raw));
    const QString line = verdict.summary;
    QStringList checks;
    for (const NfeAuthenticityCheck* check : verdict.checks())
        checks << check->sentence;
    m_ui->lblAutenticidade->setToolTip(line + QStringLiteral("\n\n") + checks.join(QLatin1Char('\n')));
    m_ui->lblAutenticidade->setAccessibleName(line);
    m_ui->lblAutenticidade->setAccessibleDescription(checks.join(QLatin1Char('\n')));
    QPalette colours = m_ui->lblAutenticidade->palette();
    colours.setColor(
        QPalette::WindowText, authenticityColour(verdict.state, palette().color(QPalette::WindowText)));
    m_ui->lblAutenticidade->setPalette(colours);
    m_ui->lblAutenticidade->setText(m_ui->lblAutenticidade->fontMetrics().elidedText(
        line, Qt::ElideRight, m_ui->lblAutenticidade->width()));
}

// The numbering check works on the chosen company's notes, as the search does: its key compared exactly.
void TfrmPrincipal::VerificarNumeracao1Click()
{
    if (m_ui->cxLookupComboBox1->text().isEmpty()) {
        MessageBox::warning(WorkspaceMessages::empresaNaoSelecionadaF3, this);
        return;
    }
    TfrmNumeracao::execute(
        *dm->ConectaSite, m_ui->cxLookupComboBox1->keyValue().toString(), m_ui->Label6->text());
}

// Every linked company's month at once: no company need be chosen.
void TfrmPrincipal::FechamentoMes1Click()
{
    TfrmFechamento::execute(this);
}

// The notes every company received: no company need be chosen.
void TfrmPrincipal::NotasRecebidas1Click()
{
    TfrmNotasRecebidas::execute(this);
}

// The month's taxes of the chosen company, its key compared exactly as the search compares it.
void TfrmPrincipal::ApuracaoMes1Click()
{
    if (m_ui->cxLookupComboBox1->text().isEmpty()) {
        MessageBox::warning(WorkspaceMessages::empresaNaoSelecionadaF3, this);
        return;
    }
    TfrmApuracao::execute(this, m_ui->cxLookupComboBox1->keyValue().toString(), m_ui->Label6->text());
}

// The current note's DANFE from its stored XML, a cancelled note's too (its sheets say so).
void TfrmPrincipal::VisualizarDanfe1Click()
{
    if (dm->ClientDataSet->isEmpty()) {
        MessageBox::information(WorkspaceMessages::nenhumRegistro, this);
        return;
    }
    if (dm->ClientDataSetXML->isNull() || dm->ClientDataSetXML->asBytes().isEmpty()) {
        MessageBox::warning(WorkspaceMessages::notaSemXml, this);
        return;
    }
    DanfeView::preview(dm->ClientDataSetXML->asBytes(),
        dm->ClientDataSetTIPO->asString() == QLatin1String("CANCELADA"), this);
}

// One PDF of the DANFE of every selected authorised note, in the grid's order; what is left out is listed.
void TfrmPrincipal::DanfeNotasSelecionadas1Click()
{
    const QList<int> rows = m_ui->cxgrd1->selectedSourceRows();
    if (dm->ClientDataSet->isEmpty() || rows.isEmpty()) {
        MessageBox::information(WorkspaceMessages::nenhumRegistro, this);
        return;
    }
    FileDialog::SaveRequest request;
    request.title = WorkspaceMessages::salvarDanfeSelecionadas;
    request.filter = WorkspaceMessages::filtroPdf;
    request.defaultSuffix = QStringLiteral("pdf");
    request.fileName = QStringLiteral("DANFE");
    const QString fileName = FileDialog::getSaveFileName(this, request);
    if (fileName.isEmpty())
        return;

    const DanfeBatch::Result done = SelectedNotesDanfe::write(*dm->ClientDataSet, rows, fileName, this);
    DanfeBatchMessage::show(done, fileName, this);
}

// Every note of the result, whatever the grid's filter shows, checked with a progress window that can cancel;
// the verdicts then go to their own list, and their counts to the status bar.
void TfrmPrincipal::VerificarAutenticidade1Click()
{
    if (dm->ClientDataSet->isEmpty()) {
        MessageBox::information(WorkspaceMessages::nenhumRegistro, this);
        return;
    }
    ReportProgressDialog progress(this);
    progress.setWindowTitle(WorkspaceMessages::verificarAutenticidade);
    progress.show();
    const NoteAuthenticity::Batch batch
        = NoteAuthenticity::checkAll(*dm->ClientDataSet, [&](int done, int total) {
              progress.setProgressText(WorkspaceMessages::verificandoXml.arg(done).arg(total), done, total);
              MessagePump::processPending();
              return !progress.cancelled();
          });
    progress.hide();
    if (batch.cancelled)
        return;
    setStatusPanelText(1, QLatin1Char(' ') + batch.statusText());
    TfrmAutenticidade::execute(batch, this);
}

void TfrmPrincipal::DetalheNotaFiscalEletrnica1Click()
{
    if (!frmPortalNFE)
        frmPortalNFE = new TfrmPortalNFE(*this); // the application's, not this window's: it wears no skin
    // Without a current note (nothing searched, or nothing found) the page gets the empty key.
    frmPortalNFE->ChaveAcesso = dm->ClientDataSet->isEmpty() ? QString() : dm->ClientDataSetCHAVE->asString();
    frmPortalNFE->exec();
}

void TfrmPrincipal::Image2Click()
{
    FileDialog::SaveRequest dlgSaveXML;
    dlgSaveXML.title = QStringLiteral("Salvar XML Autorizado");
    dlgSaveXML.filter = QStringLiteral("Arquivos XML (*.xml)|*.xml");
    dlgSaveXML.defaultSuffix = QStringLiteral("xml");
    dlgSaveXML.fileName = NoteFiles::proposedName(dm->ClientDataSetCHAVE->asString());
    const QString fileName = FileDialog::getSaveFileName(this, dlgSaveXML);
    if (fileName.isEmpty())
        return;
    if (dm->ClientDataSetXML->isNull())
        return;
    NoteFiles::writeReplacing(fileName, dm->ClientDataSetXML->asBytes());
    MessageBox::information(WorkspaceMessages::arquivoSalvo, this);
    m_ui->Panel2->hide();
}

void TfrmPrincipal::Image3Click()
{
    m_ui->Panel2->hide();
}

// ---- Export of the list

void TfrmPrincipal::cxButton4Click()
{
    if (dm->ClientDataSet->isEmpty()) {
        MessageBox::warning(WorkspaceMessages::consultaSemDados, this);
        return;
    }
    const GridExportFormat format = GridSaveAs::chosenFormat(m_ui->RadioButton3, m_ui->RadioButton4);
    const GridSaveAs::Saved saved = m_saveAs.run(this, *m_ui->cxgrd1, format);
    if (saved.cancelled())
        return;
    // This window's message has always named the file as the accountant typed it.
    MessageBox::information(GridSaveAs::savedIn + saved.chosen, this);
}

// ---- XML files into month folders

void TfrmPrincipal::cxButton5Click()
{
    if (!dm->ClientDataSet->isEmpty()) {
        m_ui->Panel3->show();
        m_ui->Panel3->raise();
    }
}

void TfrmPrincipal::Image6Click()
{
    m_ui->Panel3->hide();
}

void TfrmPrincipal::Image5Click()
{
    const QString target = m_ui->DirectoryEdit1->text();
    if (target.isEmpty() || !QFileInfo(target).isDir()) {
        MessageBox::warning(WorkspaceMessages::diretorioInvalido, this);
        return;
    }

    XmlFolderSaver saver(*dm->ClientDataSet, target, Settings::current().xmlSavePauseMs);
    saver.setProgress([this](int done, int total) {
        m_ui->RxGIFAnimator1->setProgressText(
            QStringLiteral("%1 de %2").arg(QLocale().toString(done), QLocale().toString(total)));
    });
    m_ui->Panel3->hide();
    showWaitPanel();
    try {
        saver.run();
    } catch (...) {
        MessageBox::error(WorkspaceMessages::falhaSalvarXmls, this);
        hideWaitPanel();
        m_ui->Panel3->hide();
        MessagePump::processPending();
        return;
    }
    hideWaitPanel();
    MessageBox::information(WorkspaceMessages::xmlsSalvos, this);
    m_ui->Panel3->hide();
}
