#pragma once

#include <QString>

#include <memory>

struct x509_store_st;

// The certificates a signing certificate's chain may end at: the ICP-Brasil roots (and, if the office keeps
// them there, the intermediate authorities), read once from a folder of PEM or DER files and kept for as many
// checks as needed. An object read from no folder, or from one without any certificate, trusts nothing and
// says why in problem().
class TrustedRoots
{
public:
    TrustedRoots() = default;
    // Every regular file of the folder holding one or more certificates (PEM, possibly several in one file,
    // or a single DER); other files are passed over. Files over 1 MiB are not read.
    static TrustedRoots fromFolder(const QString& folder);

    const QString& folder() const { return m_folder; }
    int count() const { return m_count; }
    // Why nothing is trusted ("a pasta ... não existe"); empty when some certificate was read.
    const QString& problem() const { return m_problem; }
    bool isUsable() const { return m_count > 0; }

    x509_store_st* store() const { return m_store.get(); }

private:
    std::shared_ptr<x509_store_st> m_store;
    QString m_folder;
    QString m_problem = QStringLiteral("nenhuma pasta de raízes confiáveis foi lida");
    int m_count = 0;
};
