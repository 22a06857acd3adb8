#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The fields a reader asks for out of one XML document, read in a single pass with QXmlStreamReader: each
// wanted path ("NFe/infNFe/ide/nNF", relative to the root element; "NFe/infNFe@Id" for an attribute) gives
// the texts of its elements in document order, blanks around them trimmed; each wanted whole path gives the
// elements' exact text, tags included, with the namespaces they inherit declared on them. Element names are
// local names.
//
// The text must be UTF-8, as every document of the NF-e is. A DOCTYPE is refused unread (it could make up
// text the document does not show), and so is anything not well formed: problem() says why.
class XmlFields
{
public:
    enum class Problem { None, NotUtf8, Doctype, NotXml };

    XmlFields(const QByteArray& xml, const QSet<QString>& wanted, const QSet<QString>& wantedWhole = {});

    Problem problem() const { return m_problem; }
    QString problemText() const { return m_problemText; } // the parser's words, with line and column
    QString rootName() const { return m_rootName; }
    QString rootNamespace() const { return m_rootNamespace; }

    QString text(const QString& path) const; // the first one; empty when none
    QStringList texts(const QString& path) const;
    bool has(const QString& path) const { return m_texts.contains(path); }
    QList<QByteArray> wholes(const QString& path) const { return m_wholes.value(path); }

private:
    void read(const QString& text, const QSet<QString>& wanted, const QSet<QString>& wantedWhole);

    Problem m_problem = Problem::None;
    QString m_problemText;
    QString m_rootName;
    QString m_rootNamespace;
    QHash<QString, QStringList> m_texts;
    QHash<QString, QList<QByteArray>> m_wholes;
};
