#include "database/ParamParser.h"

namespace {

bool isNameStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isNamePart(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

// The index just past a quoted run that opens at `start`. Backslash escapes only exist in string literals;
// in `identifiers` a backslash is an ordinary character. A doubled quote stands for itself everywhere.
qsizetype skipQuoted(const QString& s, qsizetype start)
{
    const QChar quote = s[start];
    const bool backslashEscapes = quote != u'`';
    qsizetype i = start + 1;
    while (i < s.size()) {
        const QChar c = s[i];
        if (backslashEscapes && c == u'\\') {
            i += 2;
        } else if (c == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote)
                i += 2;
            else
                return i + 1;
        } else {
            ++i;
        }
    }
    return s.size();
}

qsizetype skipToLineEnd(const QString& s, qsizetype start)
{
    const qsizetype end = s.indexOf(u'\n', start);
    return end < 0 ? s.size() : end;
}

// The server takes "--" as a comment only when blank or a control character follows it.
bool startsDashComment(const QString& s, qsizetype i)
{
    if (s[i] != u'-' || i + 1 >= s.size() || s[i + 1] != u'-')
        return false;
    return i + 2 >= s.size() || s[i + 2].unicode() <= u' ';
}

}

ParsedSql ParamParser::parse(const QString& text)
{
    ParsedSql parsed;
    parsed.sql.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        qsizetype next = i + 1;
        if (c == u'\'' || c == u'"' || c == u'`') {
            next = skipQuoted(text, i);
        } else if (c == u'#' || startsDashComment(text, i)) {
            next = skipToLineEnd(text, i);
        } else if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            next = end < 0 ? text.size() : end + 2;
        } else if (c == u':' && i + 1 < text.size() && text[i + 1] == u':') {
            next = i + 2;
        } else if (c == u':' && i + 1 < text.size() && isNameStart(text[i + 1])) {
            next = i + 2;
            while (next < text.size() && isNamePart(text[next]))
                ++next;
            parsed.names.append(text.mid(i + 1, next - i - 1));
            parsed.sql += u'?';
            i = next;
            continue;
        }
        parsed.sql += QStringView(text).mid(i, next - i);
        i = next;
    }
    return parsed;
}
