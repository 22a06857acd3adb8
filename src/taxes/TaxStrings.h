#pragma once

#include <QSet>
#include <QString>

// The month's repeated short texts (CFOP, NCM, CST, cClassTrib, unit, product code and name) kept once: a
// text seen before comes back as the copy already held, which shares its characters, so a month of items
// costs what its numbers cost and not one string per field per item.
class TaxStrings
{
public:
    // The held copy of text; text itself the first time it is seen.
    QString shared(const QString& text);

private:
    QSet<QString> m_held;
};
