#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// What a month closing did, one line per company in the order they were closed: the notes it found, what it
// wrote, and how the company ended. The same table shows in a grid (its field names and raw values) and is
// saved beside the folders as a workbook, its captions over its display texts.
class MonthClosingSummary
{
public:
    enum class Status {
        NotRun, // the run was cancelled before the company's turn
        Done,
        Cancelled, // stopped after a complete file; the archive and the DANFE of the company were not made
        Failed,
    };

    // What became of a company's ZIP file or DANFE PDF.
    enum class Output {
        NotAsked,
        None, // asked for, but the company has no document to put in it
        Written,
        Unchanged, // the file on disk already held exactly this
    };

    struct Company
    {
        QString key; // the register's CNPJ, as stored
        QString name;
        QString folder; // the company's folder inside the target
        int authorised = 0;
        int cancelled = 0;
        double totalValue = 0; // of the authorised notes, their VALOR read as the notes search reads it
        int withoutXml = 0; // authorised notes stored without their document
        int written = 0; // XML files new or changed
        int unchanged = 0; // XML files already on disk with the same content
        // Authorised notes not written because their stored key cannot name a file, each key once.
        QStringList refusedKeys;
        std::optional<qint64> missingNumbers; // only when the numbering was checked
        QString missingText; // the missing numbers as ranges, per series
        QString numberingText; // the numbering check's status line
        Output zip = Output::NotAsked;
        Output danfe = Output::NotAsked;
        int danfeNotes = 0; // notes in the PDF
        int danfeLeftOut = 0; // authorised notes whose document could not be drawn
        std::optional<int> receivedNotes; // received notes written or found as they are, when asked for
        int receivedEvents = 0; // their events
        Status status = Status::NotRun;
        QString failure; // the reason, in the words of whoever failed
        // The company stopped before its month was read whole (a cancel, a failure): the counts and the
        // value are those of the notes read until then.
        bool partial = false;

        // Nothing was written for the company: every file was already there as it is.
        bool nothingNew() const;
        // "Concluída", "Concluída: nada novo", "Falha: <reason>"..., saying when the figures are partial and
        // which notes were refused.
        QString statusText() const;
        QString refusedText() const; // empty when no note was refused
    };

    QDate month;
    QString targetFolder;
    QList<Company> companies;
    bool cancelled = false;
    QString workbookPath; // where the workbook was saved
    QString workbookFailure; // why it could not be

    int written() const;
    int unchanged() const;
    int failed() const;
    int refused() const; // notes refused over every company
    // The line that closes the run: how many companies, files written and unchanged, failures.
    QString closingText() const;

    // The grid's field names and the workbook's captions, column by column.
    static QStringList fieldNames();
    static QStringList captions();
    QString displayText(int row, int column) const;
    // The value the grid sorts and filters by: numbers as numbers, texts as shown.
    QVariant rawValue(int row, int column) const;

    // Saves the table as an Excel workbook, under a temporary name renamed at the end. Throws Failure.
    void saveWorkbook(const QString& path) const;
};
