/*
 * Turns a filter tree into lines of text and back, and moves that text to and from disk. Writing
 * walks the tree from toText through writeNode and valueToken, and save encodes the result.
 * Reading goes through readBytes, fromBytes and fromText: the text is cut into ParsedLine entries
 * with their depth, then parseNode rebuilds the tree by recursion while a LineReader takes each
 * line apart. The index into the line list is the state the parseNode calls share. What the
 * writing half emits and the reading half accepts have to change together.
 */
#include "components/core/FilterFile.h"

#include "components/core/ComponentTexts.h"
#include "components/core/Failure.h"
#include "components/core/GridValue.h"
#include "components/core/ReplacingFile.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QStringConverter>
#include <QTime>

namespace {
// Written first by toText and compared as a whole line by fromText, so files saved with one text
// here fail to load once it is changed.
const QString header = QStringLiteral("QUELBOR-FILTER 1");

// Keeps a text on one line: fromText cuts the file at line feeds before any quoted text is looked
// at, so a raw one would tear the node apart. LineReader::quotedText undoes exactly these five
// escapes, and a new one must be added there too.
QString quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += c;
        }
    }
    return out + QLatin1Char('"');
}

// The prefix carries the type, as LineReader::value has nothing else to go by. A null is written
// as the bare word null, so a typed null comes back without its type.
QString valueToken(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("bool:true") : QStringLiteral("bool:false");
    case QMetaType::QDate:
        return QStringLiteral("date:") + value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return QStringLiteral("datetime:") + value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QTime:
        // The format must stay the one value() parses with; five past nine in the morning is
        // written as time:09:05:00.000.
        return QStringLiteral("time:") + value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    default:
        // Whole numbers go out as doubles too, so 5 gives number:5. Seventeen significant digits
        // are enough to read the same double back, and the C locale keeps the decimal point a
        // point whatever the user's settings.
        if (GridValue::kindOf(value) == GridValue::Kind::Number)
            return QStringLiteral("number:") + QLocale::c().toString(value.toDouble(), 'g', 17);
        return QStringLiteral("text:") + quoted(value.toString());
    }
}

// Parents come before their children, one level deeper each time; this order and the indent are
// all that tells parseNode the nesting. A condition at depth 2 starts after four blanks.
void writeNode(const FilterNode& node, int depth, QString& out)
{
    out += QString(depth * 2, QLatin1Char(' '));
    if (node.isGroup()) {
        out += QStringLiteral("group ") + FilterOperators::identifier(node.groupOperator())
            + QLatin1Char('\n');
        for (const FilterNode& child : node.children())
            writeNode(child, depth + 1, out);
        return;
    }
    out += QStringLiteral("condition ") + quoted(node.fieldName()) + QLatin1Char(' ')
        + FilterOperators::identifier(node.op());
    for (const QVariant& value : node.values())
        out += QLatin1Char(' ') + valueToken(value);
    out += QLatin1Char('\n');
}

// One line split into its tokens: bare words and kind:payload values, or quoted texts.
class LineReader
{
public:
    LineReader(const QString& line, int number)
        : m_line(line)
        , m_number(number)
    {
    }

    // Callers lean on this never returning: quotedText ends in such a call without a result, and
    // parseNode dereferences its operator right after the check.
    [[noreturn]] void fail(const QString& what) const
    {
        // The message goes in last because it may quote text from the file: a "%2" inside it would
        // be filled by a later arg().
        throw Failure(ComponentTexts::get(QStringLiteral("FilterFile"), QStringLiteral("line %1: %2"))
                          .arg(m_number)
                          .arg(what));
    }

    // Trailing blanks are passed over first, so a line that ends in blanks still counts as used
    // up.
    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_line.size();
    }

    // Stops before a blank or a quote without consuming it. Finding no character at all is a
    // failure, so callers never get an empty word.
    QString word()
    {
        skipBlanks();
        const qsizetype start = m_pos;
        while (
            m_pos < m_line.size() && m_line[m_pos] != QLatin1Char(' ') && m_line[m_pos] != QLatin1Char('"'))
            ++m_pos;
        if (m_pos == start)
            fail(ComponentTexts::get(QStringLiteral("FilterFile"), QStringLiteral("a word is missing")));
        return m_line.mid(start, m_pos - start);
    }

    // Leaves the position just behind the closing quote. An unknown escape fails instead of
    // passing through, and a line that ends first, even right after a backslash, falls out of the
    // loop into the last failure.
    QString quotedText()
    {
        skipBlanks();
        if (m_pos >= m_line.size() || m_line[m_pos] != QLatin1Char('"'))
            fail(ComponentTexts::get(
                QStringLiteral("FilterFile"), QStringLiteral("a quoted text is missing")));
        ++m_pos;
        QString text;
        while (m_pos < m_line.size()) {
            const QChar c = m_line[m_pos++];
            if (c == QLatin1Char('"'))
                return text;
            if (c != QLatin1Char('\\')) {
                text += c;
                continue;
            }
            if (m_pos >= m_line.size())
                break;
            const QChar escaped = m_line[m_pos++];
            switch (escaped.unicode()) {
            case '\\':
            case '"':
                text += escaped;
                break;
            case 'n':
                text += QLatin1Char('\n');
                break;
            case 'r':
                text += QLatin1Char('\r');
                break;
            case 't':
                text += QLatin1Char('\t');
                break;
            default:
                fail(ComponentTexts::get(
                    QStringLiteral("FilterFile"), QStringLiteral("unknown escape sequence \\%1"))
                         .arg(escaped));
            }
        }
        fail(ComponentTexts::get(QStringLiteral("FilterFile"), QStringLiteral("quoted text without an end")));
    }

    QVariant value()
    {
        skipBlanks();
        // Tested before word() gets its turn, because word() stops at the quote: from text:"New
        // York" it would return only the prefix.
        if (m_line.mid(m_pos, 5) == QLatin1String("text:")) {
            m_pos += 5;
            return quotedText();
        }
        const QString token = word();
        // The one case that gives an invalid QVariant on purpose. It has to return here, as the
        // check at the end takes an invalid value for a failed parse.
        if (token == QLatin1String("null"))
            return {};
        // Only the first colon separates kind from payload, so time:10:30:00.000 splits into time
        // and 10:30:00.000.
        const qsizetype colon = token.indexOf(QLatin1Char(':'));
        if (colon < 0)
            fail(ComponentTexts::get(QStringLiteral("FilterFile"), QStringLiteral("invalid value \"%1\""))
                     .arg(token));
        const QString kind = token.left(colon);
        const QString payload = token.mid(colon + 1);
        // Stays invalid unless a branch below can parse the payload, which brings the bad payloads
        // of all known kinds to the one failure after the branches; bool:yes ends there.
        QVariant value;
        if (kind == QLatin1String("number")) {
            bool ok = false;
            const double number = QLocale::c().toDouble(payload, &ok);
            if (ok)
                value = number;
        } else if (kind == QLatin1String("date")) {
            const QDate date = QDate::fromString(payload, Qt::ISODate);
            if (date.isValid())
                value = date;
        } else if (kind == QLatin1String("datetime")) {
            const QDateTime moment = QDateTime::fromString(payload, Qt::ISODateWithMs);
            if (moment.isValid())
                value = moment;
        } else if (kind == QLatin1String("time")) {
            const QTime time = QTime::fromString(payload, QStringLiteral("HH:mm:ss.zzz"));
            if (time.isValid())
                value = time;
        } else if (kind == QLatin1String("bool")) {
            if (payload == QLatin1String("true") || payload == QLatin1String("false"))
                value = payload == QLatin1String("true");
        } else {
            fail(
                ComponentTexts::get(QStringLiteral("FilterFile"), QStringLiteral("unknown value kind \"%1\""))
                    .arg(kind));
        }
        if (!value.isValid())
            fail(ComponentTexts::get(QStringLiteral("FilterFile"), QStringLiteral("invalid value \"%1\""))
                     .arg(token));
        return value;
    }

private:
    void skipBlanks()
    {
        while (m_pos < m_line.size() && m_line[m_pos] == QLatin1Char(' '))
            ++m_pos;
    }

    QString m_line;
    int m_number;
    qsizetype m_pos = 0;
};

// A line that holds a node: its number in the file, counted from 1 for the messages, its indent in
// steps of two blanks, and its text without the indent.
struct ParsedLine
{
    int number;
    int depth;
    QString content;
};

// Builds the node at lines[at] with everything below it and leaves the index on the first line
// that is not part of it. The caller must pass an index in range. With a group, a group, a
// condition and a condition at depths 0, 1, 2 and 1, the nested call takes the second and third
// lines, and the index ends at 4.
FilterNode parseNode(const QList<ParsedLine>& lines, int& at)
{
    const ParsedLine& line = lines[at];
    LineReader reader(line.content, line.number);
    const QString kind = reader.word();
    ++at;
    if (kind == QLatin1String("group")) {
        const QString word = reader.word();
        const std::optional<FilterGroupOperator> op = FilterOperators::groupFromIdentifier(word);
        if (!op)
            reader.fail(ComponentTexts::get(
                QStringLiteral("FilterFile"), QStringLiteral("unknown group operator \"%1\""))
                            .arg(word));
        if (!reader.atEnd())
            reader.fail(ComponentTexts::get(
                QStringLiteral("FilterFile"), QStringLiteral("text left over at the end of the line")));
        // Groups may stand at depths 0 to 63, which also bounds the recursion; a condition may
        // still stand at depth 64 under the deepest group.
        if (line.depth >= FilterFile::MaxDepth)
            reader.fail(
                ComponentTexts::get(QStringLiteral("FilterFile"), QStringLiteral("groups nested too deep")));
        FilterNode group = FilterNode::group(*op);
        while (at < lines.size() && lines[at].depth > line.depth) {
            // Only a single step down is allowed. This also catches a line indented under a
            // condition: after a condition at depth 1, a line at depth 2 comes back to the group
            // at depth 0, which expects 1.
            if (lines[at].depth != line.depth + 1)
                LineReader(lines[at].content, lines[at].number)
                    .fail(ComponentTexts::get(
                        QStringLiteral("FilterFile"), QStringLiteral("invalid indentation")));
            group.append(parseNode(lines, at));
        }
        return group;
    }
    if (kind != QLatin1String("condition"))
        reader.fail(QStringLiteral("esperava \"group\" ou \"condition\", encontrou \"%1\"").arg(kind));
    const QString field = reader.quotedText();
    // A name of white space alone is refused, but blanks around a real name are kept as written.
    if (field.trimmed().isEmpty())
        reader.fail(ComponentTexts::get(QStringLiteral("FilterFile"), QStringLiteral("empty field name")));
    const QString word = reader.word();
    const std::optional<FilterOperator> op = FilterOperators::fromIdentifier(word);
    if (!op)
        reader.fail(
            ComponentTexts::get(QStringLiteral("FilterFile"), QStringLiteral("unknown operator \"%1\""))
                .arg(word));
    QVariantList values;
    while (!reader.atEnd())
        values << reader.value();
    // A negative count stands for a list of at least one value: "in" without values is refused,
    // while "between" needs exactly 2 and "isBlank" exactly 0.
    const int count = FilterOperators::valueCount(*op);
    if ((count >= 0 && values.size() != count) || (count < 0 && values.isEmpty()))
        reader.fail(ComponentTexts::get(
            QStringLiteral("FilterFile"), QStringLiteral("wrong number of values for \"%1\""))
                        .arg(word));
    return FilterNode::condition(field, *op, values);
}
}

QString FilterFile::toText(const FilterNode& root)
{
    QString text = header + QLatin1Char('\n');
    // Reading insists on a group at the root, so a lone condition is wrapped in an And group and
    // comes back with that group around it.
    writeNode(root.isGroup() ? root : FilterNode::group(FilterGroupOperator::And, { root }), 0, text);
    return text;
}

FilterNode FilterFile::fromText(const QString& text)
{
    // An empty text still splits into one empty line, which then fails the comparison with the
    // header.
    QStringList rawLines = text.split(QLatin1Char('\n'));
    // A byte order mark at the start would otherwise make the header comparison fail.
    if (!rawLines.isEmpty() && rawLines.first().startsWith(QChar(0xfeff)))
        rawLines.first().remove(0, 1);
    // Line ends of CR LF are accepted too; the CR must go before the header is compared.
    for (QString& line : rawLines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (rawLines.isEmpty() || rawLines.first() != header)
        throw Failure(QStringLiteral("linha 1: esperava \"%1\"").arg(header));

    QList<ParsedLine> lines;
    for (int i = 1; i < rawLines.size(); ++i) {
        const QString& line = rawLines[i];
        if (line.trimmed().isEmpty())
            continue;
        int blanks = 0;
        while (blanks < line.size() && line[blanks] == QLatin1Char(' '))
            ++blanks;
        // The index is in range because the line is not blank. Depth is counted in plain blanks
        // only, so a tab after them is refused; four blanks give depth 2.
        if (blanks % 2 != 0 || line[blanks].isSpace())
            throw Failure(ComponentTexts::get(
                QStringLiteral("FilterFile"), QStringLiteral("line %1: invalid indentation"))
                              .arg(i + 1));
        lines << ParsedLine { i + 1, blanks / 2, line.mid(blanks) };
    }
    if (lines.isEmpty())
        throw Failure(
            ComponentTexts::get(QStringLiteral("FilterFile"), QStringLiteral("the file holds no filter")));
    // parseNode measures children against their parent alone and would accept an indented root.
    if (lines.first().depth != 0)
        throw Failure(
            ComponentTexts::get(QStringLiteral("FilterFile"), QStringLiteral("line %1: invalid indentation"))
                .arg(lines.first().number));
    int at = 0;
    FilterNode root = parseNode(lines, at);
    if (!root.isGroup())
        throw Failure(ComponentTexts::get(
            QStringLiteral("FilterFile"), QStringLiteral("line %1: the filter must begin with a group"))
                          .arg(lines.first().number));
    // With a group as root, parseNode stops early only at a line as far left as the root itself.
    if (at < lines.size())
        throw Failure(ComponentTexts::get(
            QStringLiteral("FilterFile"), QStringLiteral("line %1: there can be only one root group"))
                          .arg(lines[at].number));
    return root;
}

void FilterFile::save(const QString& path, const FilterNode& root)
{
    ReplacingFile::write(path, toText(root).toUtf8());
}

QByteArray FilterFile::readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(file.errorString());
    // One byte more than the limit is enough for fromBytes to see that it was passed, without
    // loading a huge file. A file of exactly 1048576 bytes is still accepted.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    // A failed read may look like a short or empty file, so the error state has to be asked for.
    if (file.error() != QFileDevice::NoError)
        throw Failure(file.errorString());
    return bytes;
}

FilterNode FilterFile::fromBytes(const QByteArray& bytes)
{
    if (bytes.size() > MaxFileSize)
        throw Failure(ComponentTexts::get(
            QStringLiteral("FilterFile"), QStringLiteral("the file is too large for a filter")));
    // Stateless makes a character cut off at the end of the bytes an error instead of keeping it
    // for a next call.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs when the result is converted to QString, so the type must be spelled out
    // here for hasError() to have something to report.
    const QString text = decoder(bytes);
    if (decoder.hasError())
        throw Failure(
            ComponentTexts::get(QStringLiteral("FilterFile"), QStringLiteral("the text is not UTF-8")));
    return fromText(text);
}

FilterNode FilterFile::load(const QString& path)
{
    return fromBytes(readBytes(path));
}
