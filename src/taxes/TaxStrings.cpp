/*
 * Keeps one copy of each distinct non-empty text in a set that only grows.
 */
#include "taxes/TaxStrings.h"

QString TaxStrings::shared(const QString& text)
{
    if (text.isEmpty())
        return QString();
    const auto found = m_held.constFind(text);
    if (found != m_held.constEnd())
        return *found;
    m_held.insert(text);
    return text;
}
