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
#include "report/TfrmRelatorio.h"
#include "workspace/AccountWatch.h"
#include "workspace/CompanyRegister.h"
#include "workspace/KeyCheckColumn.h"
#include "workspace/NotesGridColumns.h"
#include "workspace/NotesSearch.h"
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
    takeControls();
    setAttribute(Qt::WA_DeleteOnClose, false);
    // These labels show what the portal database holds, which may look like markup: they show it as written.
    for (QLabel* l : { lblContador, Label6, LBLEmitente, lblDoc, LblEnd, lblChave, lblValor, lblProtocolo,
             lblDataHora, lblRecibo, lblChaveAnalise, lblAutenticidade })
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
    for (QWidget* band : std::initializer_list<QWidget*> { Shape1, Shape2, lblContador, Label6 })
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

void TfrmPrincipal::takeControls()
{
    Shape1 = m_ui->Shape1;
    lblContador = m_ui->lblContador;
    Shape2 = m_ui->Shape2;
    Label6 = m_ui->Label6;
    GroupBox2 = m_ui->GroupBox2;
    cxLookupComboBox1 = m_ui->cxLookupComboBox1;
    SpeedButton1 = m_ui->SpeedButton1;
    ComboBox1 = m_ui->ComboBox1;
    Edit1 = m_ui->Edit1;
    DateEdit1 = m_ui->DateEdit1;
    DateEdit2 = m_ui->DateEdit2;
    cxButton1 = m_ui->cxButton1;
    cxButton2 = m_ui->cxButton2;
    GroupBox3 = m_ui->GroupBox3;
    RadioButton3 = m_ui->RadioButton3;
    RadioButton4 = m_ui->RadioButton4;
    rb3 = m_ui->rb3;
    cxButton5 = m_ui->cxButton5;
    cxButton4 = m_ui->cxButton4;
    cxButton3 = m_ui->cxButton3;
    GroupBox1 = m_ui->GroupBox1;
    cxgrd1 = m_ui->cxgrd1;
    GroupBox4 = m_ui->GroupBox4;
    StatusBar1 = m_ui->StatusBar1;
    Panel1 = m_ui->Panel1;
    RxGIFAnimator1 = m_ui->RxGIFAnimator1;
    Panel2 = m_ui->Panel2;
    LBLEmitente = m_ui->LBLEmitente;
    lblDoc = m_ui->lblDoc;
    LblEnd = m_ui->LblEnd;
    lblChave = m_ui->lblChave;
    lblValor = m_ui->lblValor;
    lblProtocolo = m_ui->lblProtocolo;
    lblDataHora = m_ui->lblDataHora;
    lblRecibo = m_ui->lblRecibo;
    lblChaveAnalise = m_ui->lblChaveAnalise;
    lblAutenticidade = m_ui->lblAutenticidade;
    imgVisualizarDanfe = m_ui->imgVisualizarDanfe;
    Image2 = m_ui->Image2;
    Image3 = m_ui->Image3;
    Panel3 = m_ui->Panel3;
    DirectoryEdit1 = m_ui->DirectoryEdit1;
    Image5 = m_ui->Image5;
    Image6 = m_ui->Image6;
    DetalheNotaFiscalEletrnica1 = m_ui->DetalheNotaFiscalEletrnica1;
    WebBrowser1 = m_ui->WebBrowser1;
    DetalhesNotaFiscal1 = m_ui->DetalhesNotaFiscal1;
    VerificarNumeracao1 = m_ui->VerificarNumeracao1;
    VisualizarDanfe1 = m_ui->VisualizarDanfe1;
    DanfeNotasSelecionadas1 = m_ui->DanfeNotasSelecionadas1;
    VerificarAutenticidade1 = m_ui->VerificarAutenticidade1;
    FechamentoMes1 = m_ui->FechamentoMes1;
}

// The captions size themselves to their texts, as drawn in the faces below; the skin's sheet comes later and
// must not count.
void TfrmPrincipal::setUpFonts()
{
    setFont(FontFaces::font(FontFaces::MsSansSerif, 11));
    for (QLabel* l : { lblContador, Label6 }) {
        l->setFont(verdana(12, true));
        l->setAttribute(Qt::WA_TranslucentBackground);
    }
    for (QGroupBox* group : { GroupBox2, m_ui->GroupBox5, m_ui->GroupBox7, m_ui->GroupBox8 })
        group->setFont(verdana(11));
    m_ui->Label8->setFont(verdana(9));
    for (QLabel* l :
        { LBLEmitente, lblDoc, LblEnd, lblChave, lblValor, lblProtocolo, lblDataHora, lblRecibo })
        l->setFont(lucidaConsole());
    // The key's line and the verdict's are read as the note's lines are, at their size; a narrow face holds
    // more of the key's fields.
    lblChaveAnalise->setFont(FontFaces::font(FontFaces::Arial, 11));
    lblAutenticidade->setFont(lblChaveAnalise->font());

    for (QWidget* caption : std::initializer_list<QWidget*> { lblContador, Label6, m_ui->Label5, m_ui->Label1,
             m_ui->Label2, m_ui->Label3, m_ui->Label4, RadioButton3, RadioButton4, rb3, m_ui->Label8 })
        caption->adjustSize();
}

void TfrmPrincipal::setUpSearchInputs()
{
    cxLookupComboBox1->setListSource(dm->dsEmpresa);
    cxLookupComboBox1->setKeyField(QStringLiteral("CNP_EMPRESA"));
    cxLookupComboBox1->setListField(QStringLiteral("NOME_CLIENTE"));
    cxLookupComboBox1->addListColumn(QStringLiteral("CNPJ"), QStringLiteral("CNP_EMPRESA"));
    cxLookupComboBox1->addListColumn(QStringLiteral("Descrição Empresa"), QStringLiteral("NOME_CLIENTE"));
    cxLookupComboBox1->addListColumn(QStringLiteral("Contato"), QStringLiteral("FONE"));
    SpeedButton1->setIcon(WorkspacePictures::refresh(QSize(16, 16)));
    DateEdit2->setCheckOnExit(true);
    DateEdit2->setDialogTitle(QStringLiteral("Selecione a Data"));

    tieToLabel(m_ui->Label5, cxLookupComboBox1);
    tieToLabel(m_ui->Label1, ComboBox1);
    tieToLabel(m_ui->Label2, Edit1);
    tieToLabel(m_ui->Label3, DateEdit1);
    tieToLabel(m_ui->Label4, DateEdit2);
}

void TfrmPrincipal::setUpResult()
{
    m_keyCheck = new KeyCheckColumn(this);
    m_keyCheck->setSourceModel(dm->DataSource);
    m_authenticity = new AuthenticityColumn(this);
    m_authenticity->setSourceModel(m_keyCheck);
    cxgrd1->setModel(m_authenticity);
    NotesGridColumns::addTo(*cxgrd1);
    m_authenticity->followColumnOf(*cxgrd1);
    // Several notes at once, for the DANFE of the selected notes.
    cxgrd1->setMultiSelect(true);
    cxgrd1->setOddRowStyle(QColor(192, 220, 192), verdana(11));
    cxgrd1->setEvenRowStyle(palette().color(QPalette::ToolTipBase));
    cxgrd1->setRowTextColor(QColor(54, 54, 54));
}

void TfrmPrincipal::setUpStatusBar()
{
    // With the free faces standing in for the Windows ones, panel 2's caption needs 2 pixels more than drawn,
    // and the last one's 2 more than the gaps Qt leaves between panels spare it: those come from panel 1,
    // which has room to give.
    m_statusPanels = StatusBarPanels::add(StatusBar1,
        { { 300, QString() }, { 398, QString() }, { 102, QStringLiteral(" F2 - Detalhe NFE") },
            { 50, QStringLiteral(" F3 - Relação de NFE") } });
}

// The wait, summary and folder panels: hidden until asked for, their pictures drawn at their sizes.
void TfrmPrincipal::setUpPanels()
{
    for (QFrame* panel : { Panel1, Panel2, Panel3 })
        panel->hide();
    for (QFrame* outline : { m_ui->Shape3, m_ui->Shape4 })
        outline->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QLabel* banner : { m_ui->Image1, m_ui->Image4 })
        banner->setPixmap(WorkspacePictures::nfeBanner(banner->size()));
    for (ImageButton* save : { Image2, Image5 })
        save->setPicture(WorkspacePictures::saveXml(save->size()));
    imgVisualizarDanfe->setPicture(WorkspacePictures::danfe(imgVisualizarDanfe->size()));
    // A screen reader takes the note's lines in the order of the group's children: made the order the eye
    // reads them in (date and time beside the value, then protocol and receipt), the pictures after them.
    // Nothing here overlaps, so the stacking this also sets shows nothing different.
    for (QWidget* line : std::initializer_list<QWidget*> {
             lblChave, lblValor, lblDataHora, lblProtocolo, lblRecibo, Image2, Image3 })
        line->raise();
    // By keyboard the save picture stays the first stop after the grid; the DANFE's comes after it.
    setTabOrder(Image2, imgVisualizarDanfe);
    setTabOrder(imgVisualizarDanfe, Image3);
    for (ImageButton* close : { Image3, Image6 })
        close->setPicture(WorkspacePictures::closePanel(close->size()));
    tieToLabel(m_ui->Label8, DirectoryEdit1);
}

// Tab goes the way the eye reads the window: the company box and its refresh button, the search inputs with
// each date's calendar button after its date, the buttons, the note type and its buttons, then the grid (its
// rows, then its column header).
void TfrmPrincipal::setUpTabOrder()
{
    for (DateEdit* date : { DateEdit1, DateEdit2 })
        date->button()->setFocusPolicy(Qt::TabFocus);
    const QList<QWidget*> order { cxLookupComboBox1, SpeedButton1, ComboBox1, Edit1, DateEdit1,
        DateEdit1->button(), DateEdit2, DateEdit2->button(), cxButton1, cxButton2, RadioButton3, RadioButton4,
        rb3, cxButton5, cxButton4, cxButton3, cxgrd1 };
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TfrmPrincipal::setUpPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    DetalheNotaFiscalEletrnica1->setIcon(QIcon(WorkspacePictures::menuPortal(QSize(16, 16))));
    DetalhesNotaFiscal1->setIcon(QIcon(WorkspacePictures::menuDetails(QSize(16, 16))));
    PopupMenu1->addAction(DetalheNotaFiscalEletrnica1);
    PopupMenu1->addAction(DetalhesNotaFiscal1);
    // The key is named beside the text only: the window's key handling runs F7, as it runs F2 and F3.
    VerificarNumeracao1->setText(VerificarNumeracao1->text() + QStringLiteral("\tF7"));
    PopupMenu1->addAction(VerificarNumeracao1);
    FechamentoMes1->setText(FechamentoMes1->text() + QStringLiteral("\tF9"));
    PopupMenu1->addAction(FechamentoMes1);
    VisualizarDanfe1->setIcon(QIcon(WorkspacePictures::danfe(QSize(16, 16))));
    VisualizarDanfe1->setText(VisualizarDanfe1->text() + QStringLiteral("\tF8"));
    PopupMenu1->addAction(VisualizarDanfe1);
    PopupMenu1->addAction(DanfeNotasSelecionadas1);
    PopupMenu1->addAction(VerificarAutenticidade1);
    cxgrd1->setPopupMenu(PopupMenu1);
    // The action on several notes says, as the menu opens, how many it will take.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        DanfeNotasSelecionadas1->setText(
            QStringLiteral("DANFE das Notas Selecionadas (%1)").arg(cxgrd1->selectedRowCount()));
    });
}

void TfrmPrincipal::connectHandlers()
{
    // A choice made in the open list ends with its closing; one made in the closed box (typing, arrow keys,
    // the wheel) tells of itself. Either way the company selection runs once.
    connect(cxLookupComboBox1, &LookupComboBox::closeUp, this,
        Guard::slot([this] { cxLookupComboBox1PropertiesCloseUp(); }));
    connect(cxLookupComboBox1, &LookupComboBox::choiceChanged, this,
        Guard::slot([this] { cxLookupComboBox1PropertiesCloseUp(); }));
    connect(SpeedButton1, &QToolButton::clicked, this, Guard::slot([this] { SpeedButton1Click(); }));
    connect(Timer1, &QTimer::timeout, this, Guard::slot([this] { Timer1Timer(); }));
    connect(cxButton2, &QPushButton::clicked, this, Guard::slot([this] { cxButton2Click(); }));
    connect(cxButton3, &QPushButton::clicked, this, Guard::slot([this] { cxButton2Click(); }));
    connect(cxButton1, &QPushButton::clicked, this, Guard::slot([this] { cxButton1Click(); }));
    connect(cxButton4, &QPushButton::clicked, this, Guard::slot([this] { cxButton4Click(); }));
    connect(cxButton5, &QPushButton::clicked, this, Guard::slot([this] { cxButton5Click(); }));
    connect(Image2, &ImageButton::clicked, this, Guard::slot([this] { Image2Click(); }));
    connect(
        imgVisualizarDanfe, &ImageButton::clicked, this, Guard::slot([this] { VisualizarDanfe1Click(); }));
    connect(Image3, &ImageButton::clicked, this, Guard::slot([this] { Image3Click(); }));
    connect(Image5, &ImageButton::clicked, this, Guard::slot([this] { Image5Click(); }));
    connect(Image6, &ImageButton::clicked, this, Guard::slot([this] { Image6Click(); }));
    connect(DetalheNotaFiscalEletrnica1, &QAction::triggered, this,
        Guard::slot([this] { DetalheNotaFiscalEletrnica1Click(); }));
    connect(
        DetalhesNotaFiscal1, &QAction::triggered, this, Guard::slot([this] { DetalhesNotaFiscal1Click(); }));
    connect(
        VerificarNumeracao1, &QAction::triggered, this, Guard::slot([this] { VerificarNumeracao1Click(); }));
    connect(VisualizarDanfe1, &QAction::triggered, this, Guard::slot([this] { VisualizarDanfe1Click(); }));
    connect(DanfeNotasSelecionadas1, &QAction::triggered, this,
        Guard::slot([this] { DanfeNotasSelecionadas1Click(); }));
    connect(VerificarAutenticidade1, &QAction::triggered, this,
        Guard::slot([this] { VerificarAutenticidade1Click(); }));
    connect(FechamentoMes1, &QAction::triggered, this, Guard::slot([this] { FechamentoMes1Click(); }));
    connect(cxgrd1, &DataGrid::doubleClicked, this,
        Guard::slot([this] { cxgrdbtblvwGrid1DBTableView1DblClick(); }));
    cxgrd1->setCustomDrawCell(
        [this](GridCellDraw& cell) { cxgrdbtblvwGrid1DBTableView1CustomDrawCell(cell); });

    // The grid's focused row is the result's current row, both ways.
    connect(cxgrd1, &DataGrid::focusedSourceRowChanged, dm->DataSource, [](int row) {
        if (row >= 0)
            dm->DataSource->setCurrentRow(row);
    });
    connect(dm->DataSource, &DataSource::currentRowChanged, cxgrd1, [this](int row) {
        if (dm->DataSource->enabled())
            cxgrd1->setFocusedSourceRow(row);
    });
    // While the result's bound controls are suspended (the XML walk), the grid neither follows the result nor
    // moves it when clicked: a click must not pull the walk to another row.
    connect(dm->DataSource, &DataSource::enabledChanged, cxgrd1, &DataGrid::setFollowsSource);
}

QString TfrmPrincipal::statusPanelText(int panel) const
{
    return m_statusPanels.value(panel)->text();
}

QString TfrmPrincipal::officeCaption() const
{
    return lblContador->text();
}

QString TfrmPrincipal::companyCaption() const
{
    return Label6->text();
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
    lblContador->setText(dm->CabecalhoContador);
    lblContador->adjustSize();
    const QDate today = now.date();
    DateEdit1->setDate(today.addDays(-NotesSearch::maxRangeDays));
    DateEdit2->setDate(today);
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
            Guard::slot([this] { PortalPreload::start(WebBrowser1, Settings::current().portalHost); }));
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
    Shape1->setGeometry(0, 0, w, 23);
    Shape2->setGeometry(0, 23, w, 23);
    // The result frame follows all four edges; the information frame the left, right and bottom ones.
    GroupBox1->setGeometry(7, 152, w - 7 - (clientWidth - 954), h - 152 - (clientHeight - 515));
    cxgrd1->setGeometry(GroupBox1->contentsRect().adjusted(4, 14, -4, -4));
    GroupBox4->setGeometry(8, h - (clientHeight - 521), w - 8 - (clientWidth - 956), 48);
    const QList<QLabel*> info = GroupBox4->findChildren<QLabel*>();
    for (int i = 0; i < info.size(); ++i)
        info[i]->setGeometry(4, 12 + i * 15, GroupBox4->width() - 8, 15);
    StatusBar1->setGeometry(0, h - 19, w, 19);
}

void TfrmPrincipal::centreHiddenPanels()
{
    for (QFrame* panel : { Panel1, Panel2, Panel3 })
        panel->move((width() - panel->width()) / 2, (height() - panel->height()) / 2);
}

bool TfrmPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);

    if (watched == Edit1) {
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
        if (cxLookupComboBox1->text().isEmpty()) {
            MessageBox::warning(WorkspaceMessages::empresaNaoSelecionadaF3, this);
            return;
        }
        TfrmRelatorio::execute(CnpjEmpresa, Label6->text());
    } else if (event->key() == Qt::Key_F7) {
        VerificarNumeracao1Click();
    } else if (event->key() == Qt::Key_F8) {
        VisualizarDanfe1Click();
    } else if (event->key() == Qt::Key_F9) {
        FechamentoMes1Click();
    }
}

// ---- Company choice and account

void TfrmPrincipal::cxLookupComboBox1PropertiesCloseUp()
{
    if (cxLookupComboBox1->text().isEmpty())
        return;

    dm->ClientDataSet->close();
    const CompanyRegister::Texts texts
        = CompanyRegister(*dm->QryManut).read(cxLookupComboBox1->keyValue().toString());
    Label6->setText(texts.header);
    Label6->adjustSize();
    LBLEmitente->setText(texts.issuerName);
    lblDoc->setText(texts.documents);
    LblEnd->setText(texts.address);
    for (QLabel* l : { LBLEmitente, lblDoc })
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
        cxLookupComboBox1->setFocus();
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
    input.companyText = cxLookupComboBox1->text();
    input.companyKey = cxLookupComboBox1->keyValue().toString();
    input.statusIndex = ComboBox1->currentIndex();
    input.number = Edit1->text();
    input.initialDate = DateEdit1->isNullDate() ? QDate() : DateEdit1->date();
    input.finalDate = DateEdit2->isNullDate() ? QDate() : DateEdit2->date();

    switch (NotesSearch::check(input)) {
    case NotesSearch::Check::NoCompany:
        MessageBox::warning(WorkspaceMessages::empresaNaoSelecionada, this);
        cxLookupComboBox1->setFocus();
        return;
    case NotesSearch::Check::NoInitialDate:
        MessageBox::warning(WorkspaceMessages::dataInicialNaoInformada, this);
        DateEdit1->setFocus();
        return;
    case NotesSearch::Check::NoFinalDate:
        MessageBox::warning(WorkspaceMessages::dataFinalNaoInformada, this);
        DateEdit2->setFocus();
        return;
    case NotesSearch::Check::FinalBeforeInitial:
        MessageBox::warning(WorkspaceMessages::dataInicialMaior, this);
        DateEdit1->setFocus();
        return;
    case NotesSearch::Check::RangeTooLong:
        MessageBox::warning(WorkspaceMessages::intervaloMaior, this);
        DateEdit1->setFocus();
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
    Panel1->show();
    Panel1->raise();
    MessagePump::processPending();
    RxGIFAnimator1->setAnimate(true);
}

void TfrmPrincipal::hideWaitPanel()
{
    Panel1->hide();
    RxGIFAnimator1->setProgressText(QString());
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
    lblChave->setText(QStringLiteral("CHAVE: ") + dm->ClientDataSetCHAVE->asString());
    lblValor->setText(QStringLiteral("VALOR: R$ ")
        + NumberFormat::format(dm->ClientDataSetVALOR->asFloat(), QStringLiteral("0.00")));
    lblDataHora->setText(QStringLiteral("DATA/HORA: ") + shortDate(dm->ClientDataSetDATA->asDate())
        + QLatin1Char(' ') + dm->ClientDataSetHORA->asString());
    lblProtocolo->setText(QStringLiteral("PROTOCOLO: ") + dm->ClientDataSetPROTOCOLO->asString());
    lblRecibo->setText(QStringLiteral("RECIBO: ") + dm->ClientDataSetRECIBO->asString());
    for (QLabel* l : { lblChave, lblValor, lblDataHora, lblProtocolo, lblRecibo })
        l->adjustSize();
    showKeyAnalysis();
    showAuthenticity();
    MessagePump::processPending();
    Panel2->show();
    Panel2->raise();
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
    lblChaveAnalise->setToolTip(line);
    lblChaveAnalise->setAccessibleDescription(line);
    lblChaveAnalise->setText(
        lblChaveAnalise->fontMetrics().elidedText(line, Qt::ElideRight, lblChaveAnalise->width()));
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
    lblAutenticidade->setToolTip(line + QStringLiteral("\n\n") + checks.join(QLatin1Char('\n')));
    lblAutenticidade->setAccessibleName(line);
    lblAutenticidade->setAccessibleDescription(checks.join(QLatin1Char('\n')));
    QPalette colours = lblAutenticidade->palette();
    colours.setColor(
        QPalette::WindowText, authenticityColour(verdict.state, palette().color(QPalette::WindowText)));
    lblAutenticidade->setPalette(colours);
    lblAutenticidade->setText(
        lblAutenticidade->fontMetrics().elidedText(line, Qt::ElideRight, lblAutenticidade->width()));
}

// The numbering check works on the chosen company's notes, as the search does: its key compared exactly.
void TfrmPrincipal::VerificarNumeracao1Click()
{
    if (cxLookupComboBox1->text().isEmpty()) {
        MessageBox::warning(WorkspaceMessages::empresaNaoSelecionadaF3, this);
        return;
    }
    TfrmNumeracao::execute(*dm->ConectaSite, cxLookupComboBox1->keyValue().toString(), Label6->text());
}

// Every linked company's month at once: no company need be chosen.
void TfrmPrincipal::FechamentoMes1Click()
{
    TfrmFechamento::execute(this);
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
    const QList<int> rows = cxgrd1->selectedSourceRows();
    if (dm->ClientDataSet->isEmpty() || rows.isEmpty()) {
        MessageBox::information(WorkspaceMessages::nenhumRegistro, this);
        return;
    }
    FileDialog::SaveRequest request;
    request.title = QStringLiteral("Salvar DANFE das Notas Selecionadas");
    request.filter = QStringLiteral("Arquivos PDF (*.pdf)|*.pdf");
    request.defaultSuffix = QStringLiteral("pdf");
    request.fileName = QStringLiteral("DANFE");
    const QString fileName = FileDialog::getSaveFileName(this, request);
    if (fileName.isEmpty())
        return;

    const DataSet& result = *dm->ClientDataSet;
    const auto cell = [&](int row, const Field* field) { return result.cell(row, field->index()); };
    ReportProgressDialog progress(this);
    progress.setWindowTitle(QStringLiteral("DANFE das Notas Selecionadas"));
    progress.show();
    const DanfeBatch::Result done = DanfeBatch::write(
        fileName, int(rows.size()),
        [&](int i) {
            const int row = rows[i];
            return DanfeBatch::Note { cell(row, dm->ClientDataSetCHAVE).toString(),
                cell(row, dm->ClientDataSetXML).toByteArray(),
                cell(row, dm->ClientDataSetTIPO).toString() == QLatin1String("CANCELADA") };
        },
        [&](int count) {
            progress.setProgressText(
                QStringLiteral("Montando o DANFE %1 de %2...").arg(count).arg(rows.size()), count,
                int(rows.size()));
            MessagePump::processPending();
            return !progress.cancelled();
        });
    progress.hide();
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
    progress.setWindowTitle(QStringLiteral("Verificar Autenticidade dos XML"));
    progress.show();
    const NoteAuthenticity::Batch batch
        = NoteAuthenticity::checkAll(*dm->ClientDataSet, [&](int done, int total) {
              progress.setProgressText(
                  QStringLiteral("Verificando o XML %1 de %2...").arg(done).arg(total), done, total);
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
    Panel2->hide();
}

void TfrmPrincipal::Image3Click()
{
    Panel2->hide();
}

// ---- Export of the list

void TfrmPrincipal::cxButton4Click()
{
    if (dm->ClientDataSet->isEmpty()) {
        MessageBox::warning(WorkspaceMessages::consultaSemDados, this);
        return;
    }
    const GridExportFormat format = RadioButton3->isChecked()
        ? GridExportFormat::Xls
        : (RadioButton4->isChecked() ? GridExportFormat::Html : GridExportFormat::Text);
    const GridSaveAs::Saved saved = m_saveAs.run(this, *cxgrd1, format);
    if (saved.cancelled())
        return;
    // This window's message has always named the file as the accountant typed it.
    MessageBox::information(WorkspaceMessages::arquivoSalvoEm + saved.chosen, this);
}

// ---- XML files into month folders

void TfrmPrincipal::cxButton5Click()
{
    if (!dm->ClientDataSet->isEmpty()) {
        Panel3->show();
        Panel3->raise();
    }
}

void TfrmPrincipal::Image6Click()
{
    Panel3->hide();
}

void TfrmPrincipal::Image5Click()
{
    const QString target = DirectoryEdit1->text();
    if (target.isEmpty() || !QFileInfo(target).isDir()) {
        MessageBox::warning(WorkspaceMessages::diretorioInvalido, this);
        return;
    }

    XmlFolderSaver saver(*dm->ClientDataSet, target, Settings::current().xmlSavePauseMs);
    saver.setProgress([this](int done, int total) {
        RxGIFAnimator1->setProgressText(
            QStringLiteral("%1 de %2").arg(QLocale().toString(done), QLocale().toString(total)));
    });
    Panel3->hide();
    showWaitPanel();
    try {
        saver.run();
    } catch (...) {
        MessageBox::error(WorkspaceMessages::falhaSalvarXmls, this);
        hideWaitPanel();
        Panel3->hide();
        MessagePump::processPending();
        return;
    }
    hideWaitPanel();
    MessageBox::information(WorkspaceMessages::xmlsSalvos, this);
    Panel3->hide();
}
