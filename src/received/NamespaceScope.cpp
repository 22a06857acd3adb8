/*
 * Turns an element cut out of a document into one that stands alone, by writing the namespace
 * declarations of its ancestors into its start tag. The element's own declarations must already
 * have been entered, as the last level.
 */
#include "received/NamespaceScope.h"

#include <QMap>

namespace {

// The ampersand goes first; replaced later, it would turn the "&lt;" made from '<' into
// "&amp;lt;".
QString attributeValue(QStringView text)
{
    return text.toString()
        .replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'"', QStringLiteral("&quot;"));
}

} // namespace

QString NamespaceScope::standalone(QStringView element, QStringView qualifiedName) const
{
    if (m_open.isEmpty())
        return element.toString();
    QMap<QString, QString> inherited; // prefix -> namespace, the innermost declaration winning
    for (qsizetype level = 0; level + 1 < m_open.size(); ++level) {
        for (const QXmlStreamNamespaceDeclaration& declaration : m_open.at(level))
            inherited.insert(declaration.prefix().toString(), declaration.namespaceUri().toString());
    }
    // The element already writes these prefixes itself, and repeating one would put the same
    // attribute twice in the tag.
    for (const QXmlStreamNamespaceDeclaration& declaration : m_open.last())
        inherited.remove(declaration.prefix().toString());
    QString added;
    for (auto it = inherited.cbegin(); it != inherited.cend(); ++it) {
        if (it.key().isEmpty() && it.value().isEmpty())
            continue; // xmlns="" is where every element starts anyway
        added += (it.key().isEmpty() ? QStringLiteral(" xmlns") : QStringLiteral(" xmlns:") + it.key())
            + QStringLiteral("=\"") + attributeValue(it.value()) + u'"';
    }
    // Counts the '<' as well: for "<retEvento versao=...>" it is 10, so the declarations land
    // between the name and the first attribute.
    const qsizetype afterName = 1 + qualifiedName.size();
    return element.left(afterName).toString() + added + element.mid(afterName).toString();
}
