/*
 * Checks the form of identifiers by length and character ranges, without computing check digits
 * for a CNPJ or CPF; access keys are left to AccessKey.
 */
#include "received/ServiceDocument.h"

#include "nfe/AccessKey.h"

#include <algorithm>

namespace {

// True for an empty text, so the callers' size checks are what refuse it.
bool allOf(QStringView text, bool (*rule)(QChar))
{
    return std::all_of(text.cbegin(), text.cend(), rule);
}

// Only ASCII digits: QChar::isDigit would accept those of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isDigitOrCapital(QChar c)
{
    return isDigit(c) || (c >= u'A' && c <= u'Z');
}

} // namespace

bool ServiceDocument::isCnpj(const QString& text)
{
    // AB12CD34EF5678 passes: twelve digits or capitals, then 78. With a lower-case letter it
    // fails.
    return text.size() == 14 && allOf(QStringView(text).left(12), isDigitOrCapital)
        && allOf(QStringView(text).right(2), isDigit);
}

bool ServiceDocument::isCpf(const QString& text)
{
    return isDigits(text, 11);
}

bool ServiceDocument::isKey(const QString& text)
{
    return AccessKey(text).isReadable();
}

bool ServiceDocument::isDigits(const QString& text, int count)
{
    return text.size() == count && allOf(text, isDigit);
}
