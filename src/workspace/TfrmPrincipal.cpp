#include "workspace/TfrmPrincipal.h"

#include "components/grid/DataGrid.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/DirectoryEdit.h"
#include "components/widgets/EnterAsTab.h"
#include "components/widgets/FileDialog.h"
#include "components/grid/GridCellDraw.h"
#include "components/widgets/Guard.h"
#include "components/widgets/ImageButton.h"
#include "components/widgets/LookupComboBox.h"
#include "components/widgets/MessageBox.h"
#include "components/core/MessagePump.h"
#include "components/core/Clock.h"
#include "components/core/NumberFormat.h"
#include "components/widgets/SkinStyle.h"
#include "components/widgets/WaitAnimation.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DataSource.h"
#include "database/ExactMatch.h"
#include "database/Field.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "presentation/FontFaces.h"
#include "presentation/PortugueseComponentTexts.h"
#include "workspace/NoteFiles.h"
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
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

TfrmPrincipal* frmPrincipal = nullptr;

namespace {
constexpr int clientWidth = 964;
constexpr int clientHeight = 590;
constexpr int accountWatchMs = 30000;
const QColor navy(0, 0, 128);
const QColor summaryOutline(0, 0, 185);

QFont verdana(int pixelSize, bool bold = false)
{
    return FontFaces::font(FontFaces::Verdana, pixelSize, bold);
}

QFont lucidaConsole()
{
    return FontFaces::font(FontFaces::LucidaConsole, 11);
}

template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, QPoint at)
{
    auto* l = named(new QLabel(caption, parent), name);
    l->move(at);
    l->adjustSize();
    return l;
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

QFrame* whitePanel(QWidget* parent, const char* name, QRect place)
{
    auto* panel = named(new QFrame(parent), name);
    panel->setGeometry(place);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    panel->setProperty("tag", 99);
    panel->hide();
    return panel;
}

QFrame* outline(QWidget* parent, const char* name, QRect place)
{
    auto* shape = named(new QFrame(parent), name);
    shape->setGeometry(place);
    shape->setStyleSheet(
        QStringLiteral("QFrame#%1 { border: 2px solid rgb(0, 0, 185); background: transparent; }")
            .arg(QLatin1String(name)));
    shape->setAttribute(Qt::WA_TransparentForMouseEvents);
    return shape;
}

QGroupBox* whiteGroup(QWidget* parent, const char* name, const QString& caption, QRect place)
{
    auto* group = named(new QGroupBox(caption, parent), name);
    group->setGeometry(place);
    group->setFont(verdana(11));
    group->setAutoFillBackground(true);
    QPalette palette = group->palette();
    palette.setColor(QPalette::Window, Qt::white);
    group->setPalette(palette);
    return group;
}

// Upper-casing of the register's texts touches only the letters a to z: accented letters keep their case.
QString upperAscii(QString text)
{
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return text;
}

QString shortDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::ShortFormat);
}
}

TfrmPrincipal::TfrmPrincipal(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Portal Contador Quelbor"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(clientWidth, clientHeight);
    setFont(FontFaces::font(FontFaces::MsSansSerif, 11));

    buildHeader();
    buildSearchInputs();
    buildOptions();
    buildResult();
    buildStatusBar();
    buildWaitPanel();
    buildSummaryPanel();
    buildFolderPanel();
    buildPopupMenu();
    setTabOrders();

    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setInterval(accountWatchMs);

    connectHandlers();
    for (QWidget* band : std::initializer_list<QWidget*> { Shape1, Shape2, lblContador, Label6 })
        SkinStyle::setBand(band);
    SkinStyle::apply(this);
    EnterAsTab::install(this);
    qApp->installEventFilter(this);

    FormCreate();
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmPrincipal::~TfrmPrincipal()
{
    if (frmPrincipal == this)
        frmPrincipal = nullptr;
}

void TfrmPrincipal::buildHeader()
{
    Shape1 = named(new QFrame(this), "Shape1");
    Shape1->setGeometry(0, 0, clientWidth, 23);
    Shape2 = named(new QFrame(this), "Shape2");
    Shape2->setGeometry(0, 23, clientWidth, 23);
    for (QFrame* band : { Shape1, Shape2 }) {
        band->setAutoFillBackground(true);
        QPalette palette = band->palette();
        palette.setColor(QPalette::Window, navy);
        band->setPalette(palette);
    }

    lblContador = label(this, "lblContador", QStringLiteral("Contador"), QPoint(16, 4));
    Label6 = label(this, "Label6", QStringLiteral("Empresa Vinculada"), QPoint(16, 26));
    for (QLabel* l : { lblContador, Label6 }) {
        l->setFont(verdana(12, true));
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(palette);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->adjustSize();
        l->raise();
    }
}

void TfrmPrincipal::buildSearchInputs()
{
    GroupBox2 = named(new QGroupBox(this), "GroupBox2");
    GroupBox2->setGeometry(7, 49, 725, 97);
    GroupBox2->setFont(verdana(11));

    auto* Label5 = label(GroupBox2, "Label5", QStringLiteral("Empresa Vinculada"), QPoint(24, 12));
    cxLookupComboBox1 = named(new LookupComboBox(GroupBox2), "cxLookupComboBox1");
    cxLookupComboBox1->setGeometry(24, 29, 664, 21);
    cxLookupComboBox1->setToolTip(QStringLiteral("Empresa Vinculada"));
    cxLookupComboBox1->setListSource(dm->dsEmpresa);
    cxLookupComboBox1->setKeyField(QStringLiteral("CNP_EMPRESA"));
    cxLookupComboBox1->setListField(QStringLiteral("NOME_CLIENTE"));
    cxLookupComboBox1->addListColumn(QStringLiteral("CNPJ"), QStringLiteral("CNP_EMPRESA"));
    cxLookupComboBox1->addListColumn(QStringLiteral("Descrição Empresa"), QStringLiteral("NOME_CLIENTE"));
    cxLookupComboBox1->addListColumn(QStringLiteral("Contato"), QStringLiteral("FONE"));
    tieToLabel(Label5, cxLookupComboBox1);

    SpeedButton1 = named(new QToolButton(GroupBox2), "SpeedButton1");
    SpeedButton1->setGeometry(687, 28, 23, 22);
    SpeedButton1->setToolTip(QStringLiteral("Atualizar Empresas"));
    SpeedButton1->setIcon(WorkspacePictures::refresh(QSize(16, 16)));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setAutoRaise(true);

    auto* Label1 = label(GroupBox2, "Label1", QStringLiteral("Situação "), QPoint(24, 53));
    ComboBox1 = named(new QComboBox(GroupBox2), "ComboBox1");
    ComboBox1->setGeometry(24, 69, 169, 21);
    ComboBox1->setToolTip(QStringLiteral("Situação da Notas Fiscais"));
    ComboBox1->addItems(
        { QStringLiteral("AUTORIZADAS"), QStringLiteral("CANCELADAS"), QStringLiteral("TODAS") });
    ComboBox1->setCurrentIndex(0);
    tieToLabel(Label1, ComboBox1);

    auto* Label2 = label(GroupBox2, "Label2", QStringLiteral("Numero da Nota"), QPoint(204, 53));
    Edit1 = named(new QLineEdit(GroupBox2), "Edit1");
    Edit1->setGeometry(204, 68, 93, 21);
    Edit1->setToolTip(QStringLiteral("Pesquisar por Número da Nota"));
    Edit1->setMaxLength(5);
    tieToLabel(Label2, Edit1);

    auto* Label3 = label(GroupBox2, "Label3", QStringLiteral("Data Inicial"), QPoint(314, 53));
    DateEdit1 = named(new DateEdit(GroupBox2), "DateEdit1");
    DateEdit1->setGeometry(312, 68, 105, 21);
    DateEdit1->setToolTip(QStringLiteral("Informe a Data Inicial"));
    tieToLabel(Label3, DateEdit1);

    auto* Label4 = label(GroupBox2, "Label4", QStringLiteral("Data Final"), QPoint(442, 53));
    DateEdit2 = named(new DateEdit(GroupBox2), "DateEdit2");
    DateEdit2->setGeometry(440, 68, 105, 21);
    DateEdit2->setToolTip(QStringLiteral("Informe a Data Final"));
    DateEdit2->setCheckOnExit(true);
    DateEdit2->setDialogTitle(QStringLiteral("Selecione a Data"));
    tieToLabel(Label4, DateEdit2);

    cxButton1 = named(new QPushButton(QStringLiteral("Pesquisar"), GroupBox2), "cxButton1");
    cxButton1->setGeometry(557, 63, 75, 25);
    cxButton1->setToolTip(QStringLiteral("Pesquisar Registros Informados..."));
    cxButton2 = named(new QPushButton(QStringLiteral("Sair"), GroupBox2), "cxButton2");
    cxButton2->setGeometry(637, 63, 75, 25);
    cxButton2->setToolTip(QStringLiteral("Sair do Sistema"));
}

void TfrmPrincipal::buildOptions()
{
    GroupBox3 = named(new QGroupBox(QStringLiteral("Opções"), this), "GroupBox3");
    GroupBox3->setGeometry(740, 49, 213, 97);

    auto radio = [this](const char* name, const QString& caption, const QString& hint, int top) {
        auto* button = named(new QRadioButton(caption, GroupBox3), name);
        button->move(16, top);
        button->setToolTip(hint);
        button->adjustSize();
        return button;
    };
    RadioButton3
        = radio("RadioButton3", QStringLiteral(" Excel"), QStringLiteral("Salvar Consulta Modo Excel"), 20);
    RadioButton4
        = radio("RadioButton4", QStringLiteral(" HTML"), QStringLiteral("Salvar Consulta Modo HTML"), 46);
    rb3 = radio("rb3", QStringLiteral(" Texto"), QStringLiteral("Salvar Consulta Modo Texto"), 71);
    RadioButton3->setChecked(true);

    auto button = [this](const char* name, const QString& caption, const QString& hint, int top) {
        auto* b = named(new QPushButton(caption, GroupBox3), name);
        b->setGeometry(88, top, 109, 25);
        b->setToolTip(hint);
        return b;
    };
    cxButton5 = button(
        "cxButton5", QStringLiteral("Salvar XML"), QStringLiteral("Salvar Arquivos Notas Fiscais"), 10);
    cxButton4 = button("cxButton4", QStringLiteral("Salvar Consulta"), QStringLiteral("Salvar Consulta"), 38);
    cxButton3 = button("cxButton3", QStringLiteral("Sair"), QStringLiteral("Sair do Sistema"), 66);
}

void TfrmPrincipal::buildResult()
{
    GroupBox1 = named(new QGroupBox(QStringLiteral("Manutenção Nota Eletrônica "), this), "GroupBox1");
    GroupBox1->setGeometry(7, 152, 947, 363);

    cxgrd1 = named(new DataGrid(GroupBox1), "cxgrd1");
    cxgrd1->setToolTip(QStringLiteral("Resultado da Pesquisa"));
    cxgrd1->setModel(dm->DataSource);
    cxgrd1->addColumn(QStringLiteral("Chave NFE"), QStringLiteral("CHAVE"), 333);
    cxgrd1->addColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), 75);
    cxgrd1->addColumn(QStringLiteral("Data"), QStringLiteral("DATA"), 79)
        .setGroupSummaryFormat(QStringLiteral("Registros: 0"));
    cxgrd1->addColumn(QStringLiteral("Hora"), QStringLiteral("HORA"), 76);
    cxgrd1->addColumn(QStringLiteral("Protocolo"), QStringLiteral("PROTOCOLO"), 116);
    // Drawn 49 wide for Windows; its caption needs 59 to fit beside the header's filter button once the
    // vertical scroll bar has taken its share of the columns' width.
    cxgrd1->addColumn(QStringLiteral("Numero"), QStringLiteral("NUMERO"), 59);
    cxgrd1->addColumn(QStringLiteral("Recibo"), QStringLiteral("RECIBO"), 116);
    cxgrd1->setOddRowStyle(QColor(192, 220, 192), verdana(11));
    cxgrd1->setEvenRowStyle(palette().color(QPalette::ToolTipBase));
    cxgrd1->setRowTextColor(QColor(54, 54, 54));

    GroupBox4 = named(new QGroupBox(QStringLiteral("Informação"), this), "GroupBox4");
    GroupBox4->setGeometry(8, 521, 948, 48);
    auto* lbl1
        = named(new QLabel(QStringLiteral("Sr. Contador(a) Verifique a sequência das Notas Emitidas pelo seu "
                                          "Cliente. Caso Constate irregularidade ou falta da Numeração "
                                          "Subsequente, entre "),
                    GroupBox4),
            "lbl1");
    auto* Label7
        = named(new QLabel(QStringLiteral("em contato com a Empresa para Verificar a Situação das Mesmas.  "),
                    GroupBox4),
            "Label7");
    for (QLabel* l : { lbl1, Label7 })
        l->setAlignment(Qt::AlignCenter);
}

void TfrmPrincipal::buildStatusBar()
{
    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(true);
    // The last panel reaches to the bar's right end, as status bars on Windows draw it. With the free faces
    // standing in for the Windows ones, panel 2's caption needs 2 pixels more than drawn, and the last one's
    // 2 more than the gaps Qt leaves between panels spare it: those come from panel 1, which has room to
    // give.
    const int widths[] = { 300, 398, 102, 50 };
    const QString texts[] = { QString(), QString(), QStringLiteral(" F2 - Detalhe NFE"),
        QStringLiteral(" F3 - Relação de NFE") };
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(texts[i], StatusBar1);
        panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        const bool last = i == 3;
        if (last)
            panel->setMinimumWidth(widths[i]);
        else
            panel->setFixedWidth(widths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(i == 0 ? QFrame::Raised : QFrame::Sunken);
        StatusBar1->addWidget(panel, last ? 1 : 0);
        m_statusPanels << panel;
    }
}

void TfrmPrincipal::buildWaitPanel()
{
    Panel1 = whitePanel(this, "Panel1", QRect(355, 244, 253, 104));
    RxGIFAnimator1 = named(new WaitAnimation(Panel1), "RxGIFAnimator1");
    RxGIFAnimator1->setGeometry(1, 2, 250, 100);
}

void TfrmPrincipal::buildSummaryPanel()
{
    Panel2 = whitePanel(this, "Panel2", QRect(190, 175, 585, 241));
    outline(Panel2, "Shape3", QRect(3, 2, 579, 235));
    auto* Image1 = named(new QLabel(Panel2), "Image1");
    Image1->setGeometry(10, 9, 565, 73);
    Image1->setPixmap(WorkspacePictures::nfeBanner(Image1->size()));

    auto* GroupBox5
        = whiteGroup(Panel2, "GroupBox5", QStringLiteral("Dados Emitente"), QRect(16, 88, 553, 65));
    LBLEmitente = label(GroupBox5, "LBLEmitente", QString(), QPoint(16, 16));
    lblDoc = label(GroupBox5, "lblDoc", QString(), QPoint(16, 31));
    LblEnd = label(GroupBox5, "LblEnd", QString(), QPoint(16, 47));
    LblEnd->setFixedWidth(529);

    auto* GroupBox7 = whiteGroup(
        Panel2, "GroupBox7", QStringLiteral("Dados da Nota Fiscal (Resumido)"), QRect(16, 158, 553, 69));
    lblChave = label(GroupBox7, "lblChave", QString(), QPoint(16, 17));
    lblValor = label(GroupBox7, "lblValor", QString(), QPoint(16, 33));
    lblProtocolo = label(GroupBox7, "lblProtocolo", QString(), QPoint(16, 50));
    lblDataHora = label(GroupBox7, "lblDataHora", QString(), QPoint(228, 33));
    lblRecibo = label(GroupBox7, "lblRecibo", QString(), QPoint(228, 50));
    for (QLabel* l :
        { LBLEmitente, lblDoc, LblEnd, lblChave, lblValor, lblProtocolo, lblDataHora, lblRecibo })
        l->setFont(lucidaConsole());

    Image2 = named(new ImageButton(GroupBox7), "Image2");
    Image2->setGeometry(453, 16, 45, 45);
    Image2->setPicture(WorkspacePictures::saveXml(Image2->size()));
    Image2->setToolTip(QStringLiteral("Clique Aqui para Salvar o XML"));
    Image3 = named(new ImageButton(GroupBox7), "Image3");
    Image3->setGeometry(505, 16, 41, 41);
    Image3->setPicture(WorkspacePictures::closePanel(Image3->size()));
    Image3->setToolTip(QStringLiteral("Fechar"));
}

void TfrmPrincipal::buildFolderPanel()
{
    Panel3 = whitePanel(this, "Panel3", QRect(190, 219, 584, 150));
    outline(Panel3, "Shape4", QRect(3, 3, 579, 145));
    auto* Image4 = named(new QLabel(Panel3), "Image4");
    Image4->setGeometry(10, 9, 565, 73);
    Image4->setPixmap(WorkspacePictures::nfeBanner(Image4->size()));

    auto* GroupBox8 = whiteGroup(
        Panel3, "GroupBox8", QStringLiteral("Notas Fiscais Eletrônicas"), QRect(16, 84, 553, 58));
    auto* Label8 = label(GroupBox8, "Label8", QStringLiteral("Salvar No Diretório:"), QPoint(16, 24));
    Label8->setFont(verdana(9));
    Label8->adjustSize();
    DirectoryEdit1 = named(new DirectoryEdit(GroupBox8), "DirectoryEdit1");
    DirectoryEdit1->setGeometry(120, 21, 313, 21);
    tieToLabel(Label8, DirectoryEdit1);

    Image5 = named(new ImageButton(GroupBox8), "Image5");
    Image5->setGeometry(450, 8, 45, 45);
    Image5->setPicture(WorkspacePictures::saveXml(Image5->size()));
    Image5->setToolTip(QStringLiteral("Clique Aqui para Salvar Notas Fiscais Eletrônicas"));
    Image6 = named(new ImageButton(GroupBox8), "Image6");
    Image6->setGeometry(502, 10, 41, 41);
    Image6->setPicture(WorkspacePictures::closePanel(Image6->size()));
    Image6->setToolTip(QStringLiteral("Fechar"));
}

void TfrmPrincipal::buildPopupMenu()
{
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    DetalheNotaFiscalEletrnica1 = PopupMenu1->addAction(QIcon(WorkspacePictures::menuPortal(QSize(16, 16))),
        QStringLiteral("Portal Nacional  Nota Fiscal Eletrônica"));
    DetalheNotaFiscalEletrnica1->setObjectName(QStringLiteral("DetalheNotaFiscalEletrnica1"));
    DetalhesNotaFiscal1 = PopupMenu1->addAction(
        QIcon(WorkspacePictures::menuDetails(QSize(16, 16))), QStringLiteral("Detalhes Nota Fiscal"));
    DetalhesNotaFiscal1->setObjectName(QStringLiteral("DetalhesNotaFiscal1"));
    cxgrd1->setPopupMenu(PopupMenu1);
}

void TfrmPrincipal::setTabOrders()
{
    QWidget* order[] = { cxLookupComboBox1, ComboBox1, Edit1, DateEdit1, DateEdit2, cxButton1, cxButton2,
        RadioButton3, RadioButton4, rb3, cxButton5, cxButton4, cxButton3, cxgrd1 };
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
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
    connect(Image3, &ImageButton::clicked, this, Guard::slot([this] { Image3Click(); }));
    connect(Image5, &ImageButton::clicked, this, Guard::slot([this] { Image5Click(); }));
    connect(Image6, &ImageButton::clicked, this, Guard::slot([this] { Image6Click(); }));
    connect(DetalheNotaFiscalEletrnica1, &QAction::triggered, this,
        Guard::slot([this] { DetalheNotaFiscalEletrnica1Click(); }));
    connect(
        DetalhesNotaFiscal1, &QAction::triggered, this, Guard::slot([this] { DetalhesNotaFiscal1Click(); }));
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

void TfrmPrincipal::setStatusPanelText(int panel, const QString& text)
{
    m_statusPanels.value(panel)->setText(text);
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
    if (!m_shownOnce) {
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
        // The notes report window opens here once it exists.
    }
}

// ---- Company choice and account

void TfrmPrincipal::cxLookupComboBox1PropertiesCloseUp()
{
    if (cxLookupComboBox1->text().isEmpty())
        return;

    dm->ClientDataSet->close();
    DataSet& register_ = *dm->QryManut;
    register_.close();
    register_.clearSql();
    register_.addSql(
        QStringLiteral("select CNPJ_CPF, NOME_CLIENTE, FONE, INSCR_ESTADUAL, ENDERECO, NUMERO, BAIRRO,"));
    register_.addSql(QStringLiteral("       CIDADE, UF, CEP"));
    register_.addSql(QStringLiteral("from CADASTRO"));
    register_.addSql(
        QStringLiteral("where ") + ExactMatch::equals(QStringLiteral("CNPJ_CPF"), QStringLiteral(":CNPJ")));
    register_.paramByName(QStringLiteral("CNPJ")).setAsString(cxLookupComboBox1->keyValue().toString());
    register_.open();

    auto value = [&register_](const char* column) {
        return register_.isEmpty() ? QString() : register_.fieldByName(QLatin1String(column)).asString();
    };
    const QString cnpj = value("CNPJ_CPF");
    Label6->setText(QStringLiteral("Empresa: ") + cnpj + QStringLiteral(" - ") + value("NOME_CLIENTE"));
    Label6->adjustSize();
    LBLEmitente->setText(upperAscii(value("NOME_CLIENTE")));
    lblDoc->setText(upperAscii(
        QStringLiteral("CNPJ: ") + cnpj + QStringLiteral("     INSC. ESTADUAL: ") + value("INSCR_ESTADUAL")));
    LblEnd->setText(upperAscii(QStringLiteral("ENDEREÇO: ") + value("ENDERECO") + QStringLiteral(" Nº.: ")
        + value("NUMERO") + QStringLiteral(" BAIRRO: ") + value("BAIRRO") + QStringLiteral(" CIDADE: ")
        + value("CIDADE") + QLatin1Char('/') + value("UF")));
    for (QLabel* l : { LBLEmitente, lblDoc })
        l->adjustSize();
    CnpjEmpresa = upperAscii(cnpj);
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

    DataSet& account = *dm->QryManut;
    bool found = false;
    QString situacao;
    try {
        account.close();
        account.clearSql();
        account.addSql(QStringLiteral("select NOME_CONTADOR, LOGIN, SITUACAO"));
        account.addSql(QStringLiteral("from PORTAL_CONTADOR"));
        account.addSql(QStringLiteral("where LOGIN = :LOGIN"));
        account.paramByName(QStringLiteral("LOGIN")).setAsString(dm->UsuarioLogado);
        account.open();
        found = !account.isEmpty();
        if (found)
            situacao = account.fieldByName(QStringLiteral("SITUACAO")).asString();
    } catch (...) {
        found = false;
    }

    if (!found) {
        MessageBox::error(WorkspaceMessages::conexaoPerdida, this);
        MessagePump::terminateApplication();
        return;
    }
    if (situacao != QLatin1String("ATIVO")) {
        MessageBox::warning(WorkspaceMessages::bloqueado, this);
        MessagePump::terminateApplication();
    }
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
    MessagePump::processPending();
    Panel2->show();
    Panel2->raise();
    MessagePump::processPending();
}

void TfrmPrincipal::DetalhesNotaFiscal1Click()
{
    cxgrdbtblvwGrid1DBTableView1DblClick();
}

void TfrmPrincipal::DetalheNotaFiscalEletrnica1Click()
{
    // The national portal window opens here once it exists.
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
    FileDialog::SaveRequest dlgSave;
    GridExportFormat format = GridExportFormat::Xls;
    if (RadioButton3->isChecked()) {
        dlgSave.filter = QStringLiteral("Planilha de Cálculo Excel (*.xls) | *.xls");
    } else if (RadioButton4->isChecked()) {
        dlgSave.filter = QStringLiteral("Arquivos HTML (*.html) | *.html");
        format = GridExportFormat::Html;
    } else {
        dlgSave.filter = QStringLiteral("Arquivos Texto | *.txt");
        format = GridExportFormat::Text;
    }
    dlgSave.title = QStringLiteral("Salvar - Quelbor");
    dlgSave.directory = m_lastExportFolder;
    dlgSave.fileName = m_lastExportName;
    const QString fileName = FileDialog::getSaveFileName(this, dlgSave);
    if (fileName.isEmpty())
        return;
    m_lastExportFolder = QFileInfo(fileName).absolutePath();
    m_lastExportName = QFileInfo(fileName).fileName();
    cxgrd1->exportToFile(fileName, format);
    MessageBox::information(WorkspaceMessages::arquivoSalvoEm + fileName, this);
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
