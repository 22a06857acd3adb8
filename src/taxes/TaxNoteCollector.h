#pragma once

#include "taxes/MonthTaxes.h"
#include "taxes/TaxNoteConversion.h"
#include "taxes/TaxStrings.h"
#include "taxes/TaxTotalsBuilder.h"

#include <QByteArray>
#include <QString>

// Gathers the month's taxes one note at a time, whatever the notes come from: an authorised note's XML is
// read, kept as its TaxNote and TaxItems (the XML itself is not kept), summed and checked at once; a
// cancelled note, one stored without XML and one whose XML cannot be read are left out, each with a check
// saying so. finish() puts the notes in date order and hands the result over.
class TaxNoteCollector
{
public:
    explicit TaxNoteCollector(const QDate& month);

    // key and number as the note is stored, for the checks of a note whose XML says nothing.
    void addAuthorised(const QByteArray& xml, TaxNote::Side side, const QString& key, const QString& number);
    void addCancelled(const QString& key, const QString& number);

    MonthTaxes finish(bool cancelled);

private:
    void leaveOut(TaxCheck::Kind kind, const QString& key, const QString& number, const QString& sentence);
    void check(int noteIndex, qsizetype firstItem);
    void sortByDate();

    MonthTaxes m_taxes;
    TaxStrings m_strings;
    TaxNoteConversion m_conversion { m_strings };
    TaxTotalsBuilder m_totals;
};
