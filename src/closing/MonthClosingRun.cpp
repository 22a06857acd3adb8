#include "closing/MonthClosingRun.h"

#include "closing/CompanyFolderName.h"
#include "closing/MonthClosingQuery.h"
#include "closing/ZipArchive.h"
#include "components/core/Failure.h"
#include "danfe/DanfeBatch.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DbError.h"
#include "database/Field.h"
#include "nfe/NoteFiles.h"
#include "nfe/NumberingGaps.h"
#include "nfe/StoredValue.h"
#include "received/ReceivedStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

const QString aprovada = QStringLiteral("APROVADA");
const QString cancelada = QStringLiteral("CANCELADA");

// Whether the file holds exactly these bytes: the size first, the content only when the size matches. The
// buffer is reused from file to file.
bool fileHolds(const QString& path, const QByteArray& bytes, QByteArray& buffer)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.size() != bytes.size())
        return false;
    if (buffer.size() < bytes.size() + 1)
        buffer.resize(bytes.size() + 1);
    // One byte more than expected is asked for: a file that grew since its size was read does not match.
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(buffer.data() + total, buffer.size() - total);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        total += got;
        if (total == buffer.size())
            break;
    }
    return total == bytes.size() && std::memcmp(buffer.constData(), bytes.constData(), size_t(total)) == 0;
}

// One level beneath a folder that exists: a name the run chose never creates anything above it.
void makeFolder(const QString& path)
{
    if (QFileInfo(path).isDir())
        return;
    QDir().mkdir(path);
    if (!QFileInfo(path).isDir())
        throw Failure(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(path));
}

QString missingNumbersText(const NumberingGaps::Report& report)
{
    QStringList parts;
    for (const NumberingGaps::Series& series : report.series) {
        if (series.missingCount == 0)
            continue;
        const QString ranges = NumberingGaps::rangesText(series.missing);
        parts << (report.series.size() > 1
                ? QStringLiteral("Modelo %1 Série %2: %3").arg(series.model).arg(series.series).arg(ranges)
                : ranges);
    }
    return parts.join(QStringLiteral("; "));
}

QString timeLeftText(qint64 seconds)
{
    if (seconds < 0)
        return QStringLiteral("calculando o tempo restante");
    if (seconds < 60)
        return QStringLiteral("menos de 1 min restante");
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return QStringLiteral("cerca de %1 min restantes").arg(minutes);
    return QStringLiteral("cerca de %1 h %2 min restantes").arg(minutes / 60).arg(minutes % 60);
}

}

// What one company's closing gathers on the way: the files of its month, in the order they came, and while
// nothing has been written yet, what its archive must hold to be left as it is.
struct MonthClosingRun::CompanyFiles
{
    QString folder; // the company's folder
    QString monthFolder;
    bool monthFolderMade = false;
    QStringList names; // file names in the month folder
    QStringList receivedNames; // paths of the received notes and events, relative to the month folder
    QSet<QString> keys; // a key stored twice is written once, as it came first
    QList<ZipArchive::Entry> entries; // kept only while no file was written
    std::vector<NumberingGaps::Note> numbering;
    qint64 valueCents = 0; // of the authorised notes, summed exactly
    QByteArray buffer; // for the comparison with the files on disk
};

QString MonthClosingRun::Progress::text() const
{
    return QStringLiteral("Empresa %1 de %2: %3 – %4 %5 – %6")
        .arg(company)
        .arg(companies)
        .arg(companyName)
        .arg(notesWritten)
        .arg(notesWritten == 1 ? QStringLiteral("arquivo XML gravado")
                               : QStringLiteral("arquivos XML gravados"),
            timeLeftText(secondsLeft));
}

MonthClosingRun::MonthClosingRun(
    Connection& connection, QString targetFolder, const QDate& month, Options options)
    : m_connection(connection)
    , m_target(QDir::cleanPath(std::move(targetFolder)))
    , m_month(month.year(), month.month(), 1)
    , m_options(options)
{
}

QString MonthClosingRun::monthFolderName(const QDate& month)
{
    return NoteFiles::monthFolderName(month);
}

QString MonthClosingRun::zipFileName(const QString& companyFolder, const QDate& month)
{
    return companyFolder + QLatin1Char('-') + monthFolderName(month) + QStringLiteral(".zip");
}

QString MonthClosingRun::danfeFileName(const QString& companyFolder, const QDate& month)
{
    return companyFolder + QLatin1Char('-') + monthFolderName(month) + QStringLiteral("-DANFE.pdf");
}

QString MonthClosingRun::workbookFileName(const QDate& month)
{
    return QStringLiteral("Fechamento-") + monthFolderName(month) + QStringLiteral(".xls");
}

QList<MonthClosingRun::Company> MonthClosingRun::companiesOf(const DataSet& linked)
{
    QList<Company> companies;
    const Field* key = linked.findField(QStringLiteral("CNP_EMPRESA"));
    const Field* name = linked.findField(QStringLiteral("NOME_CLIENTE"));
    if (!linked.active() || !key || !name)
        return companies;
    for (int row = 0; row < linked.recordCount(); ++row)
        companies.append(
            { linked.cell(row, key->index()).toString(), linked.cell(row, name->index()).toString() });
    return companies;
}

MonthClosingSummary MonthClosingRun::run(const QList<Company>& companies)
{
    if (!QFileInfo(m_target).isDir())
        throw Failure(QStringLiteral("A pasta de destino \"%1\" não existe.").arg(m_target));

    MonthClosingSummary summary;
    summary.month = m_month;
    summary.targetFolder = m_target;
    m_companies = int(companies.size());
    m_notesRead = 0;
    m_notesWritten = 0;
    m_clock.start();

    // Folder names are handed out in the order of the keys, not of the list: when two companies come out
    // with the same name, each keeps its folder from run to run whatever order the server gives them in.
    std::vector<int> byKey(size_t(companies.size()));
    std::iota(byKey.begin(), byKey.end(), 0);
    std::stable_sort(byKey.begin(), byKey.end(),
        [&companies](int a, int b) { return companies.at(a).key < companies.at(b).key; });
    QStringList folders(companies.size());
    QSet<QString> taken;
    for (const int index : byKey) {
        const Company& company = companies.at(index);
        folders[index] = CompanyFolderName::unique(CompanyFolderName::of(company.key, company.name), taken);
    }

    for (int index = 0; index < companies.size(); ++index) {
        const Company& company = companies.at(index);
        MonthClosingSummary::Company line;
        line.key = company.key;
        line.name = company.name;
        line.folder = folders.at(index);
        if (!m_cancel)
            closeCompany(index, company, line);
        summary.companies.append(line);
    }
    summary.cancelled = m_cancel;

    const QString workbook = m_target + QLatin1Char('/') + workbookFileName(m_month);
    try {
        summary.saveWorkbook(workbook);
        summary.workbookPath = workbook;
    } catch (const Failure& failure) {
        summary.workbookFailure = failure.message();
    }
    return summary;
}

void MonthClosingRun::closeCompany(int index, const Company& company, MonthClosingSummary::Company& line)
{
    m_companyName = company.name;
    report(index, Step::Files, 0);
    try {
        // The folder's name was made safe, and is checked again: no text from the register names anything
        // outside the target.
        if (!NoteFiles::isPlainFileName(line.folder))
            throw Failure(QStringLiteral("O nome \"%1\" não pode servir de pasta.").arg(line.folder));
        CompanyFiles files;
        files.folder = m_target + QLatin1Char('/') + line.folder;
        files.monthFolder = files.folder + QLatin1Char('/') + monthFolderName(m_month);

        // Until the month's notes are all read, whatever stops the company leaves counts of part of it.
        line.partial = true;
        if (!readNotes(index, company, line, files)) {
            line.status = MonthClosingSummary::Status::Cancelled;
            return;
        }
        if (!saveReceived(index, company, line, files)) {
            line.status = MonthClosingSummary::Status::Cancelled;
            return;
        }
        line.partial = false;
        if (m_options.numbering) {
            const NumberingGaps::Report gaps = NumberingGaps::check(files.numbering);
            line.missingNumbers = gaps.missingCount();
            line.missingText = missingNumbersText(gaps);
            line.numberingText = NumberingGaps::statusText(gaps);
        }
        if (!writeZip(index, line, files) || !writeDanfe(index, line, files)) {
            line.status = MonthClosingSummary::Status::Cancelled;
            return;
        }
        line.status = MonthClosingSummary::Status::Done;
    } catch (const DbError& error) {
        line.status = MonthClosingSummary::Status::Failed;
        line.failure = error.message();
        // A session the server dropped stays dropped: the next company starts on a new one.
        m_connection.close();
    } catch (const Failure& failure) {
        line.status = MonthClosingSummary::Status::Failed;
        line.failure = failure.message();
    } catch (const std::exception& error) {
        line.status = MonthClosingSummary::Status::Failed;
        line.failure = QString::fromLocal8Bit(error.what());
    }
}

bool MonthClosingRun::readNotes(
    int index, const Company& company, MonthClosingSummary::Company& line, CompanyFiles& files)
{
    const double daysInMonth = m_month.daysInMonth();
    MonthClosingQuery query(m_connection);
    bool stopped = false;
    const auto onNote = [&](const MonthClosingQuery::Note& note) {
        ++m_notesRead;
        if (m_options.numbering)
            files.numbering.push_back({ note.key, note.number, note.status == cancelada });
        if (note.status == cancelada) {
            ++line.cancelled;
        } else if (note.status == aprovada) {
            ++line.authorised;
            files.valueCents += StoredValue::read(note.value).cents;
            line.totalValue = double(files.valueCents) / 100.0;
            if (note.xml.isEmpty())
                ++line.withoutXml;
            else
                saveNote(line, files, note.key, note.xml);
        }
        report(index, Step::Files, note.date.isValid() ? note.date.day() / daysInMonth : 0);
        // Between two files, never inside one. The rest of the window is not read to its end: a month of
        // documents still on its way takes as long to come as to write, and the run needs none of it.
        stopped = m_cancel;
        if (stopped)
            m_connection.abandon();
        return !stopped;
    };
    for (const MonthClosingQuery::Window& window : MonthClosingQuery::windowsOf(m_month)) {
        query.read(company.key, window, onNote);
        if (stopped) {
            m_connection.close();
            return false;
        }
    }
    return true;
}

void MonthClosingRun::saveNote(
    MonthClosingSummary::Company& line, CompanyFiles& files, const QString& key, const QByteArray& xml)
{
    // The key comes from the database: it names one file in the month folder, or its note is refused alone
    // and the company's other notes are written all the same.
    const QString name = key + QStringLiteral("-Nfe.xml");
    if (key.isEmpty() || !NoteFiles::isPlainFileName(name)) {
        if (!line.refusedKeys.contains(key))
            line.refusedKeys.append(key);
        return;
    }
    if (files.keys.contains(key))
        return;
    files.keys.insert(key);
    files.names.append(name);
    writeFile(line, files, name, xml);
}

// The received notes of the month with their whole document, each followed by its events, in
// <MMYYYY>/Recebidas. A summary alone is not a note one can keep: it is left for the window's "Ciência".
bool MonthClosingRun::saveReceived(
    int index, const Company& company, MonthClosingSummary::Company& line, CompanyFiles& files)
{
    if (!m_options.received || !m_received)
        return true;
    const QString recipient = ReceivedStore::recipientOf(company.key);
    const QDate last = m_month.addMonths(1).addDays(-1);
    line.receivedNotes = 0;
    const QList<ReceivedStore::NoteRow> rows = m_received->notes(recipient, m_month, last);
    for (const ReceivedStore::NoteRow& row : rows) {
        if (m_cancel)
            return false;
        if (!row.hasFullXml)
            continue;
        const QString name = row.key + QStringLiteral("-Nfe.xml");
        if (row.key.isEmpty() || !NoteFiles::isPlainFileName(name)) {
            if (!line.refusedKeys.contains(row.key))
                line.refusedKeys.append(row.key);
            continue;
        }
        const QString folder = QStringLiteral("Recebidas/");
        files.receivedNames.append(folder + name);
        writeFile(line, files, folder + name, m_received->noteXml(recipient, row.key));
        ++*line.receivedNotes;
        int sequence = 0;
        for (const QByteArray& event : m_received->eventsOf(recipient, row.key)) {
            const QString eventName = folder + row.key + QStringLiteral("-evento-%1.xml").arg(++sequence);
            files.receivedNames.append(eventName);
            writeFile(line, files, eventName, event);
            ++line.receivedEvents;
        }
        report(index, Step::Files, 1);
    }
    return true;
}

bool MonthClosingRun::writeFile(MonthClosingSummary::Company& line, CompanyFiles& files,
    const QString& relativePath, const QByteArray& xml)
{
    if (!files.monthFolderMade) {
        makeFolder(files.folder);
        makeFolder(files.monthFolder);
        files.monthFolderMade = true;
    }
    const QString path = files.monthFolder + QLatin1Char('/') + relativePath;
    const QString folder = QFileInfo(path).absolutePath();
    if (folder != QFileInfo(files.monthFolder).absoluteFilePath())
        makeFolder(folder);
    if (fileHolds(path, xml, files.buffer)) {
        ++line.unchanged;
        // While nothing was written the archive may be left as it is; it then must hold exactly these files.
        if (m_options.zip && line.written == 0)
            files.entries.append({ relativePath, xml.size(), ZipArchive::crc32(xml) });
        return false;
    }
    NoteFiles::writeReplacing(path, xml);
    ++line.written;
    ++m_notesWritten;
    files.entries.clear();
    return true;
}

bool MonthClosingRun::writeZip(int index, MonthClosingSummary::Company& line, const CompanyFiles& files)
{
    if (!m_options.zip)
        return true;
    if (files.names.isEmpty() && files.receivedNames.isEmpty()) {
        line.zip = MonthClosingSummary::Output::None;
        return true;
    }
    const QString path = files.folder + QLatin1Char('/') + zipFileName(line.folder, m_month);
    if (line.written == 0) {
        const auto byName
            = [](const ZipArchive::Entry& a, const ZipArchive::Entry& b) { return a.name < b.name; };
        std::optional<QList<ZipArchive::Entry>> stored = ZipArchive::entriesOf(path);
        QList<ZipArchive::Entry> expected = files.entries;
        if (stored) {
            std::sort(stored->begin(), stored->end(), byName);
            std::sort(expected.begin(), expected.end(), byName);
        }
        if (stored && *stored == expected) {
            line.zip = MonthClosingSummary::Output::Unchanged;
            return true;
        }
    }

    report(index, Step::Zip, 1);
    ZipArchive archive(path);
    for (const QStringList* names : { &files.names, &files.receivedNames }) {
        for (const QString& name : *names)
            archive.addFile(name, files.monthFolder + QLatin1Char('/') + name);
    }
    archive.setCancelCheck([this] { return m_cancel.load(); });
    archive.setProgress([this, index](double) { report(index, Step::Zip, 1); });
    if (!archive.commit())
        return false;
    line.zip = MonthClosingSummary::Output::Written;
    return true;
}

bool MonthClosingRun::writeDanfe(int index, MonthClosingSummary::Company& line, const CompanyFiles& files)
{
    if (!m_options.danfe)
        return true;
    if (files.names.isEmpty()) {
        line.danfe = MonthClosingSummary::Output::None;
        return true;
    }
    const QString path = files.folder + QLatin1Char('/') + danfeFileName(line.folder, m_month);
    if (line.written == 0 && line.zip != MonthClosingSummary::Output::Written && QFileInfo::exists(path)) {
        line.danfe = MonthClosingSummary::Output::Unchanged;
        return true;
    }

    // One note's document at a time, read back from the file just written or found equal: the PDF of a
    // month costs the memory of one note.
    const auto noteAt = [&files](int i) {
        DanfeBatch::Note note;
        note.key = files.names.at(i).chopped(int(sizeof("-Nfe.xml") - 1));
        QFile file(files.monthFolder + QLatin1Char('/') + files.names.at(i));
        if (!file.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2")
                              .arg(file.fileName(), file.errorString()));
        note.xml = file.readAll();
        return note;
    };
    const auto goOn = [this, index](int) {
        report(index, Step::Danfe, 1);
        return !m_cancel;
    };
    const DanfeBatch::Result result = DanfeBatch::write(path, int(files.names.size()), noteAt, goOn);
    if (result.cancelled)
        return false;
    line.danfeNotes = result.written;
    line.danfeLeftOut = int(result.skipped.size());
    line.danfe
        = result.written > 0 ? MonthClosingSummary::Output::Written : MonthClosingSummary::Output::None;
    return true;
}

void MonthClosingRun::report(int index, Step step, double doneOfCompany)
{
    if (!m_progress)
        return;
    Progress progress;
    progress.company = index + 1;
    progress.companies = m_companies;
    progress.companyName = m_companyName;
    progress.step = step;
    progress.notesRead = m_notesRead;
    progress.notesWritten = m_notesWritten;
    // The companies are taken as equal shares of the run, and the month's days as equal shares of a
    // company: the notes come by day.
    const double done = (index + qBound(0.0, doneOfCompany, 1.0)) / qMax(1, m_companies);
    const qint64 elapsedMs = m_clock.elapsed();
    if (done > 0 && elapsedMs > 0)
        progress.secondsLeft = qint64(elapsedMs * (1 - done) / done / 1000);
    m_progress(progress);
}
