#pragma once

#include <QString>

#include <memory>

struct x509_store_st;
struct stack_st_X509;

// The certificates a signing certificate's chain is built from, read once from a folder and kept for as many
// checks as needed: the whole chain as ICP-Brasil publishes it, in PEM or DER files and in its single ZIP of
// all the chain's certificates. A self-signed certificate of an authority (basic constraints CA:TRUE) is a
// root, trusted as the end of a chain; any other is an intermediate, used only to build the path from a
// note's certificate to a root and trusted for nothing by itself. An object read from no folder, or from one
// without a root, trusts nothing and says why in problem().
class TrustedRoots
{
public:
    TrustedRoots() = default;
    // Every regular file of the folder holding one or more certificates (PEM, possibly several in one file,
    // or a single DER), and every such member of a ZIP file in it; other files are passed over. Files and
    // members over 1 MiB are not read, nor ZIP files over 64 MiB.
    static TrustedRoots fromFolder(const QString& folder);

    const QString& folder() const { return m_folder; }
    int count() const { return m_rootCount; } // roots
    int intermediateCount() const { return m_intermediateCount; }
    // Why nothing is trusted ("a pasta ... não existe"); empty when some root was read.
    const QString& problem() const { return m_problem; }
    bool isUsable() const { return m_rootCount > 0; }

    x509_store_st* store() const { return m_store.get(); } // the roots
    stack_st_X509* intermediates() const { return m_intermediates.get(); }

private:
    void add(const QByteArray& bytes);
    void addZip(const QString& path);

    std::shared_ptr<x509_store_st> m_store;
    std::shared_ptr<stack_st_X509> m_intermediates;
    QString m_folder;
    QString m_problem = QStringLiteral("nenhuma pasta de raízes confiáveis foi lida");
    int m_rootCount = 0;
    int m_intermediateCount = 0;
};
