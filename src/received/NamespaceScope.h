#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QXmlStreamNamespaceDeclarations>

// The namespace declarations in force while a document is read, element by element, so that an element taken
// out of it stays what it was: its start tag gets the declarations it inherited (xmlns="...nfe" from
// retEnvEvento, say) and does not make itself. Without them a retEvento kept alone would fall out of the
// NF-e namespace, and its signature, computed with them in scope, would no longer hold.
class NamespaceScope
{
public:
    void enter(const QXmlStreamNamespaceDeclarations& declared) { m_open.append(declared); }
    void leave()
    {
        if (!m_open.isEmpty())
            m_open.removeLast();
    }

    // element is the text of the innermost open element, starting with '<' and its qualified name.
    QString standalone(QStringView element, QStringView qualifiedName) const;

private:
    QList<QXmlStreamNamespaceDeclarations> m_open;
};
