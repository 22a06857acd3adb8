#pragma once

#include "taxes/MonthTaxes.h"

#include <QList>
#include <QString>

struct NfeDocument;
struct NfeItem;
class TaxStrings;

// A note the reader read, turned into what the month's taxes keep of it: its TaxNote and one TaxItem per
// det, every value an exact decimal, the repeated texts shared through the month's table. A value that is
// not a decimal number makes the whole note a failure (named field and text): no figure is guessed.
class TaxNoteConversion
{
public:
    struct Result
    {
        TaxNote note;
        QList<TaxItem> items; // their `note` is the index given
        QString failure; // empty when converted
    };

    explicit TaxNoteConversion(TaxStrings& strings);

    Result convert(const NfeDocument& document, TaxNote::Side side, int noteIndex);

private:
    ExactDecimal number(const char* field, const QString& text);
    QString shared(const QString& text);
    void convertNote(const NfeDocument& document, TaxNote& note);
    TaxItem convertItem(const NfeItem& source, int noteIndex);
    void convertIcms(const NfeItem& source, TaxItem& item);
    void convertContributions(const NfeItem& source, TaxItem& item);
    void convertReform(const NfeItem& source, TaxItem& item);

    TaxStrings& m_strings;
    QString m_failure; // the first value that was not a number
};
