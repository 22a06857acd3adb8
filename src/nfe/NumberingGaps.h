#pragma once

#include <QList>
#include <QString>

#include <vector>

// The numbering check of one company's notes: the notes grouped by the model and series their keys hold,
// and for each series the first and last number seen, how many notes there are, the numbers missing between
// them (as ranges) and the numbers seen more than once. A cancelled note uses its number like any other.
// Notes whose key is not valid cannot be placed in a series; they are counted apart, with the numbers they
// were stored with.
class NumberingGaps
{
public:
    struct Note
    {
        QString key;
        QString number; // NUMERO as stored, only shown for a note whose key is not valid
        bool cancelled = false;
    };

    struct Range
    {
        qint64 first = 0;
        qint64 last = 0;
        bool operator==(const Range&) const = default;
    };

    struct Repeat
    {
        qint64 number = 0;
        int times = 0;
        bool operator==(const Repeat&) const = default;
    };

    struct Series
    {
        int model = 0;
        int series = 0;
        qint64 first = 0;
        qint64 last = 0;
        int notes = 0;
        int cancelled = 0;
        QList<Range> missing; // ascending
        qint64 missingCount = 0;
        QList<Repeat> repeated; // ascending
    };

    struct Report
    {
        QList<Series> series; // by model, then series
        int notes = 0;
        int invalidKeys = 0;
        QStringList invalidKeyNumbers; // as stored, in the order the notes came

        qint64 missingCount() const;
        int repeatedCount() const;
        bool hasFaults() const { return missingCount() > 0 || repeatedCount() > 0; }
    };

    static Report check(const std::vector<Note>& notes);

    // "1.204 a 1.209, 1.300"
    static QString rangesText(const QList<Range>& ranges);
    // "1.250 (2 vezes)"
    static QString repeatsText(const QList<Repeat>& repeats);
    // The status line: "Nenhuma falha na numeração", or how many numbers are missing and repeated; notes
    // left out for their keys are told of too.
    static QString statusText(const Report& report);
};
