/*
 * Turns one XML document into texts and raw fragments looked up by path. The constructor decodes
 * the bytes and hands the text to read(), which walks the tokens once with a stack of the open
 * elements and fills the maps that text() and texts() then only look up. Paths leave out the
 * root's name, so the root itself has the empty path. Subtrees that lead to no wanted path are
 * skipped, and a fault in the XML empties both maps.
 */
#include "received/XmlFields.h"

#include "received/NamespaceScope.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <vector>

XmlFields::XmlFields(const QByteArray& xml, const QSet<QString>& wanted, const QSet<QString>& wantedWhole)
{
    // Decoded here, not by the reader, so that its character offsets index this very text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Stateless decoding also counts a sequence cut off at the end of the bytes as an error,
    // instead of holding it back for more input.
    const QString text = utf8.decode(xml);
    if (utf8.hasError()) {
        m_problem = Problem::NotUtf8;
        return;
    }
    read(text, wanted, wantedWhole);
}

namespace {

// Every path that leads to a wanted one (its ancestors and itself): an element off them holds nothing asked
// for, and is read past without keeping its path, texts or namespaces.
QSet<QString> pathsInReach(const QSet<QString>& wanted, const QSet<QString>& wantedWhole)
{
    QSet<QString> reach;
    for (const QSet<QString>* paths : { &wanted, &wantedWhole }) {
        for (const QString& path : *paths) {
            const QString element = path.section(u'@', 0, 0);
            // For "NFe/infNFe@Id" the element part is "NFe/infNFe": this loop adds "NFe", and the
            // line after it adds "NFe/infNFe".
            for (qsizetype at = element.indexOf(u'/'); at >= 0; at = element.indexOf(u'/', at + 1))
                reach.insert(element.left(at));
            reach.insert(element);
        }
    }
    return reach;
}

} // namespace

void XmlFields::read(const QString& text, const QSet<QString>& wanted, const QSet<QString>& wantedWhole)
{
    QHash<QString, QStringList> attributes; // element path -> the wanted attributes' names
    for (const QString& path : wanted) {
        if (const qsizetype at = path.indexOf(u'@'); at >= 0)
            attributes[path.left(at)].append(path.mid(at + 1));
    }
    const QSet<QString> reach = pathsInReach(wanted, wantedWhole);
    QXmlStreamReader reader(text);
    struct Open
    {
        QString path;
        QString text;
        qint64 start = 0;
        bool wantedText = false;
        bool wantedWhole = false;
    };
    std::vector<Open> open;
    NamespaceScope scope;
    // Where the token about to be read begins, which is where the previous one ended; for a start
    // tag that is the offset of its "<".
    qint64 tokenStart = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            m_problem = Problem::Doctype;
            return;
        }
        if (token == QXmlStreamReader::StartElement) {
            Open element;
            if (open.empty()) {
                m_rootName = reader.name().toString();
                m_rootNamespace = reader.namespaceUri().toString();
            } else {
                element.path = open.back().path.isEmpty()
                    ? reader.name().toString()
                    : open.back().path + u'/' + reader.name().toString();
                if (!reach.contains(element.path)) {
                    // Still parsed to its end, so a fault inside it is found all the same.
                    reader.skipCurrentElement();
                    // The continue bypasses the update at the loop's end, so the offset is moved
                    // past the skipped element here; otherwise the next sibling's whole text would
                    // begin too early.
                    tokenStart = reader.characterOffset();
                    continue;
                }
            }
            // Entered only for elements that go on the stack, so that each enter() is matched by
            // the leave() at the end tag.
            scope.enter(reader.namespaceDeclarations());
            element.start = tokenStart;
            element.wantedText = wanted.contains(element.path);
            element.wantedWhole = wantedWhole.contains(element.path);
            // One text per element, empty when it lacks the attribute, so that the lists run side by side.
            for (const QString& attribute : attributes.value(element.path)) {
                m_texts[element.path + u'@' + attribute].append(
                    reader.attributes().value(attribute).toString().trimmed());
            }
            open.push_back(std::move(element));
        } else if (token == QXmlStreamReader::Characters && !open.empty() && open.back().wantedText) {
            // Appended because comments or child elements can split the text: "a<b>x</b>c" gives
            // "ac", the child's own text staying out.
            open.back().text += reader.text();
        } else if (token == QXmlStreamReader::EndElement && !open.empty()) {
            const Open& element = open.back();
            // An empty element still adds an empty text, so has() is true for it and repeated
            // elements keep their positions.
            if (element.wantedText)
                m_texts[element.path].append(element.text.trimmed());
            if (element.wantedWhole) {
                const QStringView whole
                    = QStringView(text).mid(element.start, reader.characterOffset() - element.start);
                // Has to run before leave(), while the scope still holds this element's
                // declarations.
                m_wholes[element.path].append(scope.standalone(whole, reader.qualifiedName()).toUtf8());
            }
            scope.leave();
            open.pop_back();
        }
        tokenStart = reader.characterOffset();
    }
    if (reader.hasError()) {
        m_problem = Problem::NotXml;
        m_problemText = QStringLiteral("linha %1, coluna %2: %3")
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber())
                            .arg(reader.errorString());
        // Fields gathered before the fault are dropped, so a broken document never yields part of
        // its values; the root's name and namespace stay.
        m_texts.clear();
        m_wholes.clear();
    }
}

QString XmlFields::text(const QString& path) const
{
    const auto found = m_texts.constFind(path);
    return found == m_texts.cend() || found->isEmpty() ? QString() : found->first();
}

QStringList XmlFields::texts(const QString& path) const
{
    return m_texts.value(path);
}
