#include "closing/CompanyFolderName.h"

namespace {

bool refusedBySomeFileSystem(char32_t c)
{
    switch (c) {
    case U'/':
    case U'\\':
    case U'<':
    case U'>':
    case U':':
    case U'"':
    case U'|':
    case U'?':
    case U'*':
        return true;
    default:
        break;
    }
    switch (QChar::category(c)) {
    case QChar::Other_Control: // NUL, line breaks, DEL...
    case QChar::Other_Format: // among them the marks that turn the text right to left
    case QChar::Other_Surrogate: // half a character
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// Every character that could leave the folder or that some file system refuses becomes "_"; every kind of
// blank becomes a plain one.
QString replacedCharacters(const QString& name)
{
    QString text;
    text.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        }
        if (refusedBySomeFileSystem(c))
            text += QLatin1Char('_');
        else if (QChar::category(c) == QChar::Separator_Space)
            text += QLatin1Char(' ');
        else
            text += QStringView(QChar::fromUcs4(c));
    }
    return text;
}

// A single dot stays ("LTDA."); two or more in a row could climb out of the folder.
QString withoutDotRuns(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('.'))
            continue;
        qsizetype end = i;
        while (end < text.size() && text.at(end) == QLatin1Char('.'))
            ++end;
        if (end - i > 1) {
            for (qsizetype j = i; j < end; ++j)
                text[j] = QLatin1Char('_');
        }
        i = end;
    }
    return text;
}

QString withoutTrailingDotsAndBlanks(QString text)
{
    while (!text.isEmpty() && (text.back() == QLatin1Char('.') || text.back() == QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// The longest start of the text that fits in the bytes, never half a character.
QString cutToBytes(const QString& text, int maxBytes)
{
    int bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size();
        const char32_t c
            = pair ? QChar::surrogateToUcs4(text.at(end), text.at(end + 1)) : text.at(end).unicode();
        const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

}

QString CompanyFolderName::of(const QString& cnpj, const QString& name)
{
    QString digits;
    for (const QChar c : cnpj) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    if (digits.isEmpty())
        digits = QStringLiteral("SEM-CNPJ");

    QString safe = replacedCharacters(name.normalized(QString::NormalizationForm_C)).simplified();
    safe = withoutTrailingDotsAndBlanks(withoutDotRuns(safe));
    safe = withoutTrailingDotsAndBlanks(cutToBytes(safe, maxNameBytes));
    return safe.isEmpty() ? digits : digits + QLatin1Char('-') + safe;
}

QString CompanyFolderName::unique(const QString& name, QSet<QString>& taken)
{
    QString chosen = name;
    for (int n = 2; taken.contains(chosen.toCaseFolded()); ++n)
        chosen = name + QStringLiteral("-%1").arg(n);
    taken.insert(chosen.toCaseFolded());
    return chosen;
}
