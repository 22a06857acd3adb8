/*
 * Runs the window where the user picks companies or the office, queries the national service for
 * them, searches the notes kept in the store and acts on those notes. m_recipients runs parallel
 * to the items of the company list, so one row number serves both. A search copies the chosen
 * recipient and its period to m_shown, m_shownFirst and m_shownLast, and the actions on notes work
 * on that copy, not on the list's current row. The popup's entries click the window's buttons, so
 * both ways end in the same handlers. The store and the services belong to execute(), whose locals
 * last until the modal window has closed.
 */
#include "received/TfrmNotasRecebidas.h"
// The generated form names its window parameter after the form, which is also the program-wide window.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include "ui_TfrmNotasRecebidas.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "authenticity/TfrmAutenticidade.h"
#include "components/core/Clock.h"
#include "components/core/Failure.h"
#include "components/grid/DataGrid.h"
#include "components/grid/GridTreeView.h"
#include "components/report/ReportEngine.h"
#include "components/widgets/DateEdit.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/Guard.h"
#include "components/widgets/MessageBox.h"
#include "danfe/DanfeBatchMessage.h"
#include "danfe/DanfeView.h"
#include "database/DataSet.h"
#include "database/Field.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "nfe/NoteFiles.h"
#include "presentation/DialogSetUp.h"
#include "presentation/FontFaces.h"
#include "presentation/PrintedList.h"
#include "received/CaptureRun.h"
#include "received/JustificationPrompt.h"
#include "received/ManifestationRun.h"
#include "received/ReceivedAuthenticity.h"
#include "received/ReceivedDanfe.h"
#include "received/ReceivedGridWidths.h"
#include "received/ReceivedNotesModel.h"
#include "received/ReceivedWindowMessages.h"
#include "received/ReceivedXmlFolder.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

// Set by the constructor and cleared by the destructor, so it is null before the first window and
// after the last one is gone.
TfrmNotasRecebidas* frmNotasRecebidas = nullptr;

namespace {

namespace Msg = ReceivedWindowMessages;

// The office's own certificate is kept in the store under this name: no CNPJ is written so.
const QString officeCertificateKey = QStringLiteral("ESCRITORIO");
// A longer period asks the store for more than a day's work of reading.
constexpr int longestPeriodDays = 366;
// Up to this many companies the query's result is read in the box itself.
constexpr int shortResult = 8;

// The values are used as column indexes of the company list, so their order must be that of the
// form's columns. ColCnpj also carries the check box.
enum CompanyColumn { ColCnpj, ColName, ColFile, ColNotice, ColLast, ColNext, ColSituation };

// One entry serves both the grid and the printed list, which keeps their columns in the same order
// under the same captions.
struct NoteColumn
{
    ReceivedNotesModel::Column column;
    const char* caption;
    int width;
    int printedShare; // out of 1000
};

// The printed shares must add up to the 1000 handed to the printed list: 300 + 120 + 200 + 60 + 80
// + 70 + 70 + 100. Widening one column on paper means taking the same amount from another.
constexpr NoteColumn noteColumns[] = {
    { ReceivedNotesModel::Key, "Chave", 330, 300 },
    { ReceivedNotesModel::IssuerCnpj, "CNPJ Emitente", 130, 120 },
    { ReceivedNotesModel::IssuerName, "Emitente", 200, 200 },
    { ReceivedNotesModel::Number, "Número", 70, 60 },
    { ReceivedNotesModel::Value, "Valor", 90, 80 },
    { ReceivedNotesModel::IssuedAt, "Emissão", 82, 70 },
    { ReceivedNotesModel::Situation, "Situação", 82, 70 },
    { ReceivedNotesModel::Manifestation, "Manifestação", 170, 100 },
};

// The moment is turned to the machine's own time zone first, whatever zone the value carries.
QString momentText(const QDateTime& moment)
{
    return QLocale().toString(moment.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString noticeText(const ReceivedServices::CertificateInfo& info)
{
    // Worked out before the state is looked at; an unset date only gives an empty text, and the
    // states without a date do not use it.
    const QString day = QLocale().toString(info.validUntil.toLocalTime().date(), QLocale::ShortFormat);
    switch (info.state) {
    case ReceivedServices::CertificateInfo::State::Missing:
        return Msg::semCertificado;
    case ReceivedServices::CertificateInfo::State::Unreadable:
        return Msg::certificadoIlegivel.arg(info.problem);
    case ReceivedServices::CertificateInfo::State::Locked:
        return Msg::certificadoProtegido;
    case ReceivedServices::CertificateInfo::State::Valid:
        return Msg::certificadoValido.arg(day);
    case ReceivedServices::CertificateInfo::State::ExpiresSoon:
        return Msg::certificadoVencendo.arg(day);
    case ReceivedServices::CertificateInfo::State::Expired:
        return Msg::certificadoVencido.arg(day);
    }
    // The switch has no default, so a compiler that warns about unhandled values points here when
    // a state is added.
    return QString();
}

}

void TfrmNotasRecebidas::execute(QWidget* parent)
{
    // A data set that is already open is read as it stands, without being loaded again.
    if (!dm->qryEmpresa->active())
        dm->openLinkedCompanies(dm->UsuarioLogado);
    QList<ReceivedServices::Recipient> companies;
    const Field* key = dm->qryEmpresa->findField(QStringLiteral("CNP_EMPRESA"));
    const Field* name = dm->qryEmpresa->findField(QStringLiteral("NOME_CLIENTE"));
    // If either field is missing its pointer is null and no company is added; the window still
    // opens, with the office's row alone.
    for (int row = 0; key && name && row < dm->qryEmpresa->recordCount(); ++row) {
        companies.append({ dm->qryEmpresa->cell(row, key->index()).toString(),
            dm->qryEmpresa->cell(row, name->index()).toString(), QString(), false });
    }
    ReceivedStore store(ReceivedStore::Location::fromSettings());
    const std::unique_ptr<ReceivedServices> services = ReceivedServices::standard(store, parent);
    // It has to come from new: the window is set to be freed on close, which would delete a local
    // object twice. The pointer is not to be used after exec().
    auto* window = new TfrmNotasRecebidas(*services, store, companies, parent);
    window->exec(); // frees the window once it has closed
}

TfrmNotasRecebidas::TfrmNotasRecebidas(ReceivedServices& services, ReceivedStore& store,
    const QList<ReceivedServices::Recipient>& companies, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TfrmNotasRecebidas>())
    , m_services(services)
    , m_store(store)
    , m_model(new ReceivedNotesModel(this))
    , m_popup(new QMenu(this))
{
    // Must come first, because the steps below reach the form's widgets through m_ui.
    m_ui->setupUi(this);
    frmNotasRecebidas = this;
    DialogSetUp::apply(this,
        DialogSetUp::Option::FreedOnClose | DialogSetUp::Option::ApplicationModal
            | DialogSetUp::Option::FixedSize | DialogSetUp::Option::OverParent);
    m_ui->lblSituacao->setFont(FontFaces::verdana(11, true));
    // The period starts as the whole current month: opened on 14 February of a common year, it
    // runs from the 1st to the 28th.
    const QDate today = Clock::today();
    m_ui->edtInicio->setDate(QDate(today.year(), today.month(), 1));
    m_ui->edtFim->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    setUpCompanies(companies);
    setUpGrid();
    setUpActions();
    setTabOrder();

    connect(m_ui->lstEmpresas, &QTreeWidget::currentItemChanged, this,
        Guard::slot([this] { currentCompanyChanged(); }));
    // A click handler without parameters is added as a pair here, and the loop below wraps it in
    // Guard::slot like the others.
    const QList<std::pair<QPushButton*, void (TfrmNotasRecebidas::*)()>> buttons {
        { m_ui->btnCertificado, &TfrmNotasRecebidas::btnCertificadoClick },
        { m_ui->btnConsultar, &TfrmNotasRecebidas::btnConsultarClick },
        { m_ui->btnPesquisar, &TfrmNotasRecebidas::btnPesquisarClick },
        { m_ui->btnDanfe, &TfrmNotasRecebidas::btnDanfeClick },
        { m_ui->btnSalvarXml, &TfrmNotasRecebidas::btnSalvarXmlClick },
        { m_ui->btnSalvarPasta, &TfrmNotasRecebidas::btnSalvarPastaClick },
        { m_ui->btnAutenticidade, &TfrmNotasRecebidas::btnAutenticidadeClick },
        { m_ui->btnSalvarLista, &TfrmNotasRecebidas::btnSalvarListaClick },
        { m_ui->btnImprimir, &TfrmNotasRecebidas::btnImprimirClick },
    };
    // The handler is captured by value: the table is a local of the constructor and no longer
    // exists when a button is clicked.
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, Guard::slot([this, handler] { (this->*handler)(); }));
    const QList<std::pair<QPushButton*, Manifestation::Type>> manifestations {
        { m_ui->btnCiencia, Manifestation::Type::Awareness },
        { m_ui->btnConfirmacao, Manifestation::Type::Confirmation },
        { m_ui->btnDesconhecimento, Manifestation::Type::Unknown },
        { m_ui->btnNaoRealizada, Manifestation::Type::NotPerformed },
    };
    for (const auto& [button, type] : manifestations)
        connect(button, &QPushButton::clicked, this, Guard::slot([this, type] { manifestClick(type); }));
    connect(m_ui->btnFechar, &QPushButton::clicked, this, &QDialog::close);
}

TfrmNotasRecebidas::~TfrmNotasRecebidas()
{
    // The child widgets are deleted only after this body and the members are gone, and may still
    // signal a change of row or item while they go. Without these two lines the lambdas would then
    // run on destroyed members.
    disconnect(m_ui->grdNotas, nullptr, this, nullptr);
    disconnect(m_ui->lstEmpresas, nullptr, this, nullptr);
    // Only the window that the pointer names clears it, so one closing late does not wipe out
    // another opened since.
    if (frmNotasRecebidas == this)
        frmNotasRecebidas = nullptr;
}

// The office's folder of A1 files, named after the companies' CNPJ, stands for a file not chosen yet.
QString TfrmNotasRecebidas::certificateInFolder(const QString& cnpj)
{
    const QString folder = Settings::current().receivedCertificatesFolder;
    if (folder.isEmpty() || cnpj.isEmpty())
        return QString();
    // The .pfx is tried first and wins when both files exist. The file's base name must equal the
    // CNPJ as ReceivedStore::recipientOf() gives it, since that is what the caller passes.
    for (const char* extension : { ".pfx", ".p12" }) {
        const QString file = QDir(folder).filePath(cnpj + QLatin1String(extension));
        if (QFileInfo(file).isFile())
            return file;
    }
    return QString();
}

// Fills m_recipients and the list in step, with the office last. Methods that take a row rely on
// this match, so sorting the list or inserting a row in only one of the two would pair a company
// with another's certificate.
void TfrmNotasRecebidas::setUpCompanies(const QList<ReceivedServices::Recipient>& companies)
{
    for (const ReceivedServices::Recipient& company : companies) {
        ReceivedServices::Recipient recipient = company;
        // The recipient keeps the CNPJ in the store's form, used for lookups, while the list shows
        // it as it came from the caller.
        recipient.cnpj = ReceivedStore::recipientOf(company.cnpj);
        recipient.certificateFile = m_store.certificateFile(recipient.cnpj);
        // A file chosen earlier and kept in the store goes before the one found in the folder.
        if (recipient.certificateFile.isEmpty())
            recipient.certificateFile = certificateInFolder(recipient.cnpj);
        m_recipients.append(recipient);
        auto* item = new QTreeWidgetItem(m_ui->lstEmpresas);
        item->setText(ColCnpj, company.cnpj);
    }
    ReceivedServices::Recipient office;
    office.name = Msg::escritorio;
    office.office = true;
    office.certificateFile = m_store.certificateFile(officeCertificateKey);
    if (office.certificateFile.isEmpty())
        office.certificateFile = Settings::current().officeCertificateFile;
    // Appended without a CNPJ: showCompany() fills it in from the certificate.
    m_recipients.append(office);
    new QTreeWidgetItem(m_ui->lstEmpresas);
    // A separate pass after the office's item exists, so that its row gets flags, check box and
    // texts in the same way as the companies' rows.
    for (int row = 0; row < m_recipients.size(); ++row) {
        QTreeWidgetItem* item = m_ui->lstEmpresas->topLevelItem(row);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Qt draws the check box only once a check state has been set; the flag alone does not
        // bring it up.
        item->setCheckState(ColCnpj, Qt::Unchecked);
        showCompany(row);
    }
    fitCompanyColumns();
    // Item 0 exists even without companies, because the office's row was added above.
    m_ui->lstEmpresas->setCurrentItem(m_ui->lstEmpresas->topLevelItem(0));
}

// Reads the certificate and the last query again and rewrites the row's texts. It is called at
// set-up, after another file is chosen and after a query; the caller fits the column widths
// afterwards, once for all the rows it changed.
void TfrmNotasRecebidas::showCompany(int row)
{
    // A reference, not a copy, because the office's CNPJ is written back into m_recipients below.
    ReceivedServices::Recipient& recipient = m_recipients[row];
    QTreeWidgetItem* item = m_ui->lstEmpresas->topLevelItem(row);
    ReceivedServices::CertificateInfo info;
    // A Failure here becomes the notice of this row; let out, it would keep the remaining rows
    // from being filled.
    try {
        info = m_services.certificateInfo(recipient.certificateFile);
    } catch (const Failure& failure) {
        info.state = ReceivedServices::CertificateInfo::State::Unreadable;
        info.problem = failure.message();
    }
    if (recipient.office) {
        // The office's CNPJ is the one its certificate names.
        recipient.cnpj = ReceivedStore::recipientOf(info.cnpj);
        item->setText(ColCnpj, info.cnpj);
    }
    item->setText(ColName, recipient.name);
    item->setText(ColFile, QFileInfo(recipient.certificateFile).fileName());
    item->setToolTip(ColFile, QDir::toNativeSeparators(recipient.certificateFile));
    item->setText(ColNotice, noticeText(info));
    item->setToolTip(ColNotice, item->text(ColNotice));
    // The cursor belongs to a recipient and a certificate together, so another certificate shows
    // its own history. When either is unknown there is nothing to look up and a default Cursor
    // fills the columns.
    const ReceivedStore::Cursor cursor = recipient.cnpj.isEmpty() || info.fingerprint.isEmpty()
        ? ReceivedStore::Cursor()
        : m_store.cursor(recipient.cnpj, info.fingerprint);
    item->setText(ColLast, cursor.stored ? momentText(cursor.lastQuery) : Msg::nuncaConsultado);
    // Only a moment still ahead is written out: at 10:00 a limit of 10:45 is shown, while one of
    // 09:30 counts as free to query.
    item->setText(ColNext,
        cursor.nextAllowed.isValid() && cursor.nextAllowed > Clock::now() ? momentText(cursor.nextAllowed)
                                                                          : Msg::consultaLivre);
    // Status 0 stands for no answer to show and leaves the column empty.
    item->setText(ColSituation,
        cursor.lastStatus == 0 ? QString()
                               : Msg::situacaoConsulta.arg(cursor.lastStatus).arg(cursor.lastReason));
    item->setToolTip(ColSituation, item->text(ColSituation));
}

void TfrmNotasRecebidas::fitCompanyColumns()
{
    // Each column as wide as its longest text: the list scrolls sideways rather than cut a notice.
    for (int column = 0; column < m_ui->lstEmpresas->columnCount(); ++column)
        m_ui->lstEmpresas->resizeColumnToContents(column);
}

void TfrmNotasRecebidas::setUpGrid()
{
    m_ui->grdNotas->setModel(m_model);
    m_ui->grdNotas->setRawValueRole(ReceivedNotesModel::RawValueRole);
    for (const NoteColumn& column : noteColumns)
        m_ui->grdNotas->addColumn(
            QString::fromUtf8(column.caption), ReceivedNotesModel::fieldName(column.column), column.width);
    m_ui->grdNotas->setMultiSelect(true);
    // A key, a name and a value are read whole: the grid scrolls sideways rather than cut them.
    m_ui->grdNotas->setScrollsSideways(true);
    m_ui->grdNotas->setOddRowStyle(QColor(192, 220, 192), FontFaces::verdana(11));
    m_widths = new ReceivedGridWidths(*m_ui->grdNotas, FontFaces::verdana(11));
    m_ui->grdNotas->setEvenRowStyle(palette().color(QPalette::ToolTipBase));
    m_ui->grdNotas->setRowTextColor(QColor(54, 54, 54));
    m_ui->grdNotas->setPopupMenu(m_popup);
    // A summary says what it is while it is the current row; the list's count comes back after it.
    connect(m_ui->grdNotas, &DataGrid::focusedSourceRowChanged, this, [this](int row) {
        // The row may be negative when nothing has the focus, so the range is checked before the
        // model is asked for it.
        const bool summary = row >= 0 && row < m_model->rowCount() && !m_model->row(row).hasFullXml;
        m_ui->lblSituacao->setText(summary ? Msg::soResumo : m_countText);
    });
}

void TfrmNotasRecebidas::setUpActions()
{
    m_popup->setObjectName(QStringLiteral("PopupNotas"));
    // Going through the button's click() means that a disabled button does nothing from the menu
    // either, and that Guard::slot covers both ways.
    const auto add = [this](const char* name, const QString& text, QPushButton* button) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, button, &QPushButton::click);
        m_popup->addAction(action);
        return action;
    };
    QAction* danfe = add("DanfeNotas1", QStringLiteral("DANFE"), m_ui->btnDanfe);
    // F8 as the main grid has it, from anywhere in the window.
    danfe->setShortcut(QKeySequence(Qt::Key_F8));
    danfe->setShortcutContext(Qt::WindowShortcut);
    // An action's shortcut needs a visible widget that holds the action. The popup is hidden most
    // of the time, so the window gets the action as well.
    addAction(danfe);
    add("SalvarXml1", QStringLiteral("Salvar XML"), m_ui->btnSalvarXml);
    add("SalvarXmlPasta1", QStringLiteral("Salvar XML na Pasta"), m_ui->btnSalvarPasta);
    add("VerificarAutenticidade1", QStringLiteral("Verificar Autenticidade"), m_ui->btnAutenticidade);
    m_popup->addSeparator();
    add("Ciencia1", Manifestation::caption(Manifestation::Type::Awareness), m_ui->btnCiencia);
    add("Confirmacao1", Manifestation::caption(Manifestation::Type::Confirmation), m_ui->btnConfirmacao);
    add("Desconhecimento1", Manifestation::caption(Manifestation::Type::Unknown), m_ui->btnDesconhecimento);
    add("NaoRealizada1", Manifestation::caption(Manifestation::Type::NotPerformed), m_ui->btnNaoRealizada);
    m_popup->addSeparator();
    add("SalvarLista1", QStringLiteral("Salvar Lista"), m_ui->btnSalvarLista);
    add("Imprimir1", QStringLiteral("Imprimir"), m_ui->btnImprimir);
}

void TfrmNotasRecebidas::setTabOrder()
{
    const QList<QWidget*> order { m_ui->lstEmpresas, m_ui->btnCertificado, m_ui->btnConsultar,
        m_ui->edtInicio, m_ui->edtInicio->button(), m_ui->edtFim, m_ui->edtFim->button(), m_ui->btnPesquisar,
        m_ui->grdNotas, m_ui->btnDanfe, m_ui->btnSalvarXml, m_ui->btnSalvarPasta, m_ui->btnAutenticidade,
        m_ui->rbExcel, m_ui->rbHtml, m_ui->rbTexto, m_ui->btnSalvarLista, m_ui->btnImprimir, m_ui->btnCiencia,
        m_ui->btnConfirmacao, m_ui->btnDesconhecimento, m_ui->btnNaoRealizada, m_ui->btnFechar };
    // Links each widget to the one before it: 0 to 1, 1 to 2 and so on. Qt builds the chain from
    // calls made in this order, so a new widget goes into the list at its place. The call is
    // qualified because this method hides the static one of QWidget.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Gives -1 when no item is current; callers test for it before they index m_recipients.
int TfrmNotasRecebidas::currentCompany() const
{
    QTreeWidgetItem* item = m_ui->lstEmpresas->currentItem();
    return item ? m_ui->lstEmpresas->indexOfTopLevelItem(item) : -1;
}

void TfrmNotasRecebidas::currentCompanyChanged()
{
    const int row = currentCompany();
    m_ui->lblEmpresaNotas->setText(row < 0
            ? QString()
            : QStringLiteral("Notas de: ") + m_ui->lstEmpresas->topLevelItem(row)->text(ColCnpj)
                + QStringLiteral(" - ") + m_recipients.at(row).name);
}

void TfrmNotasRecebidas::btnCertificadoClick()
{
    const int row = currentCompany();
    if (row < 0) {
        MessageBox::warning(Msg::semEmpresaAtual, this);
        return;
    }
    // The reference stays good while the file dialog is open, since m_recipients gets no entries
    // after set-up.
    ReceivedServices::Recipient& recipient = m_recipients[row];
    FileDialog::SaveRequest request;
    request.title = Msg::escolhaCertificado;
    request.filter = Msg::filtroCertificado;
    request.directory = QFileInfo(recipient.certificateFile).absolutePath();
    const QString file = FileDialog::getOpenFileName(this, request);
    if (file.isEmpty())
        return;
    // The office is filed under its fixed name because its CNPJ is known only from the certificate
    // itself and may change with the file chosen here.
    m_store.setCertificateFile(recipient.office ? officeCertificateKey : recipient.cnpj, file);
    recipient.certificateFile = file;
    // For the office this also replaces the CNPJ with the one in the new file.
    showCompany(row);
    fitCompanyColumns();
}

void TfrmNotasRecebidas::btnConsultarClick()
{
    QList<ReceivedServices::Recipient> marked;
    // The rows are noted beside the recipients because marked holds copies, while the refresh
    // after the run needs the positions in the list.
    QList<int> rows;
    for (int row = 0; row < m_recipients.size(); ++row) {
        if (m_ui->lstEmpresas->topLevelItem(row)->checkState(ColCnpj) == Qt::Checked) {
            marked << m_recipients.at(row);
            rows << row;
        }
    }
    if (marked.isEmpty()) {
        MessageBox::warning(Msg::semEmpresaMarcada, this);
        m_ui->lstEmpresas->setFocus();
        return;
    }
    const QList<CaptureRun::Line> lines = CaptureRun::run(m_services, marked, this);
    // Done whatever the lines say, since a query can change the last and the next moment shown for
    // a company.
    for (const int row : rows)
        showCompany(row);
    fitCompanyColumns();
    // What arrived for the company in view shows at once, as if searched again.
    if (!m_shown.cnpj.isEmpty() && rows.contains(currentCompany()))
        btnPesquisarClick();
    QStringList texts;
    for (const CaptureRun::Line& line : lines)
        texts << line.text;
    // A few companies are read in the box itself; a long list goes to its details, to scroll and copy.
    if (texts.size() <= shortResult)
        MessageBox::information(
            Msg::resultadoConsulta + QLatin1Char('\r') + texts.join(QLatin1Char('\r')), this);
    else
        MessageBox::show(MessageBox::Kind::Information, Msg::resultadoConsulta, this, {},
            texts.join(QLatin1Char('\r')), Msg::resultadoConsulta);
}

void TfrmNotasRecebidas::btnPesquisarClick()
{
    const QDate first = m_ui->edtInicio->date();
    const QDate last = m_ui->edtFim->date();
    // The texts are checked as well as the order, because a date read from a half-typed field says
    // nothing about what the user meant. A period of a single day, with both ends equal, is
    // accepted.
    if (!m_ui->edtInicio->hasValidText() || !m_ui->edtFim->hasValidText() || first > last) {
        MessageBox::warning(Msg::periodoInvalido, this);
        m_ui->edtInicio->setFocus();
        return;
    }
    // daysTo() leaves out the first day, so the limit is 366 days with both ends counted. In a
    // leap year 1 January to 31 December gives 365 and passes; one day more gives 366 and is
    // refused.
    if (first.daysTo(last) >= longestPeriodDays) {
        MessageBox::warning(Msg::periodoLongo.arg(longestPeriodDays), this);
        m_ui->edtFim->setFocus();
        return;
    }
    const int row = currentCompany();
    // An empty CNPJ can occur on the office's row, which depends on its certificate for one; the
    // store could not be asked without it.
    if (row < 0 || m_recipients.at(row).cnpj.isEmpty()) {
        MessageBox::warning(Msg::semEmpresaPesquisa, this);
        m_ui->lstEmpresas->setFocus();
        return;
    }
    // A copy, taken only after the checks have passed: moving through the company list later, or a
    // refused search, leaves the notes on screen tied to the company they were read for.
    m_shown = m_recipients.at(row);
    m_shownFirst = first;
    m_shownLast = last;
    showNotes();
    if (m_model->rowCount() > 0) {
        m_ui->grdNotas->setFocusedSourceRow(0);
        m_ui->grdNotas->view()->setFocus();
    }
}

// The shown company's notes of the searched period as the store holds them now, the focused row kept.
void TfrmNotasRecebidas::showNotes()
{
    // Read before setRows() replaces the rows. What is kept is the row's number, and it is put
    // back below only if the new list is long enough.
    const int focused = m_ui->grdNotas->focusedSourceRow();
    const QList<ReceivedStore::NoteRow> rows = m_store.notes(m_shown.cnpj, m_shownFirst, m_shownLast);
    m_model->setRows(rows);
    m_widths->restart();
    // The message gets the total, the whole notes and the summaries: 5 rows of which 3 have their
    // XML give 5, 3 and 2.
    int complete = 0;
    for (const ReceivedStore::NoteRow& note : rows)
        complete += note.hasFullXml ? 1 : 0;
    m_countText = rows.isEmpty()
        ? Msg::semNotas
        : Msg::notasEncontradas.arg(rows.size()).arg(complete).arg(rows.size() - complete);
    // Written before the focus is restored, because the focus handler may then replace it with the
    // summary's text and later brings the count back from m_countText.
    m_ui->lblSituacao->setText(m_countText);
    if (focused >= 0 && focused < rows.size())
        m_ui->grdNotas->setFocusedSourceRow(focused);
}

// With nothing selected the focused row stands in for the selection. The notes are returned as
// copies, so a later reload of the model does not touch them.
QList<ReceivedStore::NoteRow> TfrmNotasRecebidas::selectedNotes() const
{
    QList<int> rows = m_ui->grdNotas->selectedSourceRows();
    if (rows.isEmpty() && m_ui->grdNotas->focusedSourceRow() >= 0)
        rows << m_ui->grdNotas->focusedSourceRow();
    QList<ReceivedStore::NoteRow> notes;
    for (const int row : rows) {
        if (row >= 0 && row < m_model->rowCount())
            notes << m_model->row(row);
    }
    return notes;
}

// An empty result means that the user has already been told why, so callers simply return. With
// full set, at least one of the notes has its XML, not necessarily all: 2 whole notes among 5
// selected give back all 5, and only a selection made up of summaries is turned away.
QList<ReceivedStore::NoteRow> TfrmNotasRecebidas::notesToAct(bool full)
{
    const QList<ReceivedStore::NoteRow> notes = selectedNotes();
    if (notes.isEmpty()) {
        MessageBox::warning(Msg::semSelecao, this);
        return {};
    }
    if (full && std::none_of(notes.begin(), notes.end(), [](const auto& note) { return note.hasFullXml; })) {
        offerAwareness(notes.size() == 1 ? Msg::soResumo : Msg::soResumos);
        return {};
    }
    return notes;
}

void TfrmNotasRecebidas::offerAwareness(const QString& text)
{
    // The way to the whole note is the "Ciência": the focus waits on it.
    MessageBox::information(text, this);
    m_ui->btnCiencia->setFocus();
}

// Shows the warning itself, so callers only return on false.
bool TfrmNotasRecebidas::hasRows()
{
    if (m_model->rowCount() > 0)
        return true;
    MessageBox::warning(Msg::listaVazia, this);
    return false;
}

void TfrmNotasRecebidas::btnDanfeClick()
{
    const QList<ReceivedStore::NoteRow> notes = notesToAct(true);
    if (notes.isEmpty())
        return;
    // A selection of one has its XML here, because notesToAct(true) turns a lone summary away.
    if (notes.size() == 1) {
        DanfeView::preview(m_store.noteXml(m_shown.cnpj, notes.first().key),
            notes.first().situation == ReceivedDocument::Situation::Cancelled, this);
        return;
    }
    FileDialog::SaveRequest request;
    request.title = Msg::salvarDanfe;
    request.filter = Msg::filtroPdf;
    request.defaultSuffix = QStringLiteral("pdf");
    request.fileName = QStringLiteral("DANFE-Recebidas.pdf");
    const QString file = FileDialog::getSaveFileName(this, request);
    if (file.isEmpty())
        return;
    // The whole selection is handed over, summaries included, and what write() returns is put to
    // the user.
    DanfeBatchMessage::show(ReceivedDanfe::write(m_store, m_shown.cnpj, notes, file, this), file, this);
}

void TfrmNotasRecebidas::btnSalvarXmlClick()
{
    // Does not go through notesToAct(), because this action takes exactly one note and must also
    // refuse a larger selection, with a message of its own.
    const QList<ReceivedStore::NoteRow> notes = selectedNotes();
    if (notes.size() != 1) {
        MessageBox::warning(notes.isEmpty() ? Msg::semSelecao : Msg::umaNota, this);
        return;
    }
    if (!notes.first().hasFullXml) {
        offerAwareness(Msg::soResumo);
        return;
    }
    FileDialog::SaveRequest request;
    request.title = Msg::salvarXml;
    request.filter = Msg::filtroXml;
    request.defaultSuffix = QStringLiteral("xml");
    request.fileName = NoteFiles::proposedName(notes.first().key);
    const QString file = FileDialog::getSaveFileName(this, request);
    if (file.isEmpty())
        return;
    NoteFiles::writeReplacing(file, m_store.noteXml(m_shown.cnpj, notes.first().key));
    MessageBox::information(Msg::xmlSalvo.arg(QDir::toNativeSeparators(file)), this);
}

void TfrmNotasRecebidas::btnSalvarPastaClick()
{
    if (!hasRows())
        return;
    const QString folder = FileDialog::getExistingDirectory(this, Msg::escolhaPasta, QString());
    if (folder.isEmpty())
        return;
    // Takes all the rows of the list, whatever is selected.
    const ReceivedXmlFolder::Result result
        = ReceivedXmlFolder::save(m_store, m_shown.cnpj, m_model->rows(), folder);
    QString text = Msg::xmlsSalvos.arg(result.written).arg(QDir::toNativeSeparators(folder));
    if (result.summaries > 0)
        text += Msg::xmlsSoResumo.arg(result.summaries);
    if (!result.refusedKeys.isEmpty())
        text += Msg::xmlsRecusados.arg(result.refusedKeys.size());
    // Refused keys turn the box into a warning and are listed in its details. Summaries are only
    // counted in the text, as they have no XML to save.
    MessageBox::show(result.refusedKeys.isEmpty() ? MessageBox::Kind::Information : MessageBox::Kind::Warning,
        text, this, {}, result.refusedKeys.join(QLatin1Char('\r')),
        Msg::xmlsRecusados.arg(result.refusedKeys.size()).trimmed());
}

void TfrmNotasRecebidas::btnAutenticidadeClick()
{
    if (!hasRows())
        return;
    // The whole list is checked, not the selection, and always against the company of the last
    // search.
    const NoteAuthenticity::Batch batch
        = ReceivedAuthenticity::check(m_store, m_shown.cnpj, m_model->rows(), this);
    // After a cancellation the result window is not opened, so a partial batch is not taken for a
    // complete one.
    if (!batch.cancelled)
        TfrmAutenticidade::execute(batch, this);
}

void TfrmNotasRecebidas::btnSalvarListaClick()
{
    if (!hasRows())
        return;
    // Only two of the three radio buttons are passed: text is what remains when neither Excel nor
    // HTML is marked.
    m_saveAs.runAndTell(this, *m_ui->grdNotas, GridSaveAs::chosenFormat(m_ui->rbExcel, m_ui->rbHtml));
}

void TfrmNotasRecebidas::btnImprimirClick()
{
    if (!hasRows())
        return;
    PrintedList list(Msg::titulo, m_model);
    // Named after m_shown, the company the rows belong to, even if another one is current in the
    // list by now.
    list.setHeading(Msg::titulo + QStringLiteral(" - ") + m_shown.name);
    QList<PrintedList::Column> columns;
    for (const NoteColumn& column : noteColumns) {
        // Numbers and values are aligned to the right so that their digits stand under each other.
        const bool right
            = column.column == ReceivedNotesModel::Number || column.column == ReceivedNotesModel::Value;
        columns.append({ QString::fromUtf8(column.caption), ReceivedNotesModel::fieldName(column.column),
            column.printedShare, right ? Qt::AlignRight : Qt::AlignLeft });
    }
    // The 1000 is the total of the printedShare values in noteColumns, and the two have to change
    // together.
    list.setColumns(columns, 1000, 6);
    list.setClosingLine(m_ui->lblSituacao->text());
    ReportEngine::preview(list.build(), this);
}

// Sends one manifestation for all the selected notes of the shown company. Nothing is sent until
// the selection and, where one is needed, the justification have been accepted.
void TfrmNotasRecebidas::manifestClick(Manifestation::Type type)
{
    // Passing false lets summaries through, which matters because the awareness is what leads from
    // a summary to its whole note.
    const QList<ReceivedStore::NoteRow> notes = notesToAct(false);
    if (notes.isEmpty())
        return;
    QString justification;
    // Only this type asks for a justification; the others send an empty one.
    if (type == Manifestation::Type::NotPerformed) {
        const std::optional<QString> typed
            = JustificationPrompt::ask(this, Msg::justificativaPergunta.arg(notes.size()));
        // No value means that the prompt was cancelled, which ends the action without a message; a
        // text that is not acceptable is answered with a warning instead.
        if (!typed)
            return;
        if (!JustificationPrompt::acceptable(*typed)) {
            // The length is counted without the spaces at the ends, as these are not sent either:
            // "  abc " is told as 3.
            MessageBox::warning(Msg::justificativaCurta.arg(typed->trimmed().size()), this);
            return;
        }
        justification = typed->trimmed();
    }
    QStringList keys;
    for (const ReceivedStore::NoteRow& note : notes)
        keys << note.key;
    const ManifestationRun::Outcome outcome
        = ManifestationRun(m_services, m_store).run(m_shown, type, keys, justification);
    // A registered Ciência brings the whole note: the rows are read again, not only their manifestation.
    showNotes();
    // Information only when all the keys were registered: 2 out of 3 already makes it a warning.
    // The box comes after the reload, so the list behind it shows the new state.
    MessageBox::show(
        outcome.registered == int(keys.size()) ? MessageBox::Kind::Information : MessageBox::Kind::Warning,
        outcome.text, this, {}, outcome.detail, Msg::manifestacaoDetalhe);
}
