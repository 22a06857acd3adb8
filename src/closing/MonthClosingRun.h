#pragma once

#include "closing/MonthClosingSummary.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>

class Connection;
class DataSet;
class ReceivedStore;

// The month closing: every company of the list, one after the other, has the XML of its authorised notes of
// the month written to <target>/<company folder>/<MMYYYY>/<key>-Nfe.xml, as the folder saving writes them
// (each file whole or not at all), and, when asked, a ZIP of those files and one PDF with their DANFE beside
// the month folder. A file already on disk with the same content is left alone, so a second run of a month
// writes only what is new or changed. A note whose stored key cannot name a file is refused alone and named
// in its company's line. A company that fails (the server, the disk) is listed with its reason and the run
// goes on with the next; a cancel stops after the current file, without waiting for the rest of the month
// the server is still sending. A company stopped either way says its figures are partial. When asked, the
// month's received notes of each company follow its own, from the embedded store of received notes. The
// summary is returned and saved beside the company folders as a workbook.
class MonthClosingRun
{
public:
    struct Company
    {
        QString key; // CNP_EMPRESA, the key the notes are stored under
        QString name; // NOME_CLIENTE
    };

    struct Options
    {
        bool zip = false; // a ZIP per company
        bool danfe = false; // a PDF per company with the DANFE of its authorised notes
        bool numbering = false; // the numbering check: the missing numbers of the month
        // The month's received notes whose whole document is stored, with their events beside them, under
        // <MMYYYY>/Recebidas/ and in the ZIP (never in the DANFE PDF, which is the company's own notes').
        bool received = false;
    };

    enum class Step { Files, Zip, Danfe };

    struct Progress
    {
        int company = 0; // 1 to companies
        int companies = 0;
        QString companyName;
        Step step = Step::Files;
        int notesRead = 0; // in the whole run
        int notesWritten = 0; // XML files written (new or changed) in the whole run
        qint64 secondsLeft = -1; // estimated; -1 while there is nothing to estimate from
        // "Empresa 2 de 20: <name> – 340 arquivos XML gravados – cerca de 3 min restantes"
        QString text() const;
    };

    // The target folder must exist; the run makes the folders beneath it.
    MonthClosingRun(Connection& connection, QString targetFolder, const QDate& month, Options options);

    // Told after every note and now and then while an archive or a PDF is made. The run is on the caller's
    // thread: a window lets itself breathe here, and may call cancel().
    void setProgress(std::function<void(const Progress&)> progress) { m_progress = std::move(progress); }

    // Where the received notes come from; the option does nothing without one.
    void setReceivedStore(ReceivedStore* store) { m_received = store; }

    // From any thread: the run stops after the file it is writing. The company then being closed is listed
    // as cancelled (its archive and PDF are not made), the ones after it as not run.
    void cancel() { m_cancel = true; }
    bool cancelRequested() const { return m_cancel; }

    // Throws Failure only when the target folder is not there; everything else ends up in the summary.
    MonthClosingSummary run(const QList<Company>& companies);

    // The companies of the data module's linked companies result (CNP_EMPRESA, NOME_CLIENTE), in its order.
    static QList<Company> companiesOf(const DataSet& linked);

    static QString monthFolderName(const QDate& month); // "MMYYYY"
    static QString zipFileName(const QString& companyFolder, const QDate& month); // "<folder>-MMYYYY.zip"
    static QString danfeFileName(
        const QString& companyFolder, const QDate& month); // "<folder>-MMYYYY-DANFE.pdf"
    static QString workbookFileName(const QDate& month); // "Fechamento-MMYYYY.xls"

private:
    struct CompanyFiles;

    void closeCompany(int index, const Company& company, MonthClosingSummary::Company& line);
    bool readNotes(
        int index, const Company& company, MonthClosingSummary::Company& line, CompanyFiles& files);
    void saveNote(
        MonthClosingSummary::Company& line, CompanyFiles& files, const QString& key, const QByteArray& xml);
    bool saveReceived(
        int index, const Company& company, MonthClosingSummary::Company& line, CompanyFiles& files);
    // Writes the document to the month folder's relative path unless it holds it already; false when the
    // file was already there as it is.
    bool writeFile(MonthClosingSummary::Company& line, CompanyFiles& files, const QString& relativePath,
        const QByteArray& xml);
    bool writeZip(int index, MonthClosingSummary::Company& line, const CompanyFiles& files);
    bool writeDanfe(int index, MonthClosingSummary::Company& line, const CompanyFiles& files);
    void report(int index, Step step, double doneOfCompany);

    Connection& m_connection;
    QString m_target;
    QDate m_month;
    Options m_options;
    std::function<void(const Progress&)> m_progress;
    std::atomic<bool> m_cancel { false };
    ReceivedStore* m_received = nullptr;

    // The run's own state.
    int m_companies = 0;
    QString m_companyName;
    int m_notesRead = 0;
    int m_notesWritten = 0;
    QElapsedTimer m_clock;
};
