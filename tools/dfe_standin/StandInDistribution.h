#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>

// The stand-in's distribution service (nfeDistDFeInteresse, distDFeInt 1.01): the documents it holds for
// each recipient (CNPJ or CPF) under their NSUs, and the service's rules over them. Given a request's
// distDFeInt and the CNPJ (or CPF) of the certificate that asked, it answers the retDistDFeInt:
//   - at most 50 docZip (base64 of gzip) an answer; distNSU/ultNSU gives what comes after ultNSU, ultNSU the
//     last NSU given, maxNSU the largest held; nothing after it is 137;
//   - consNSU gives that one document (hidden ones too), consChNFe the note of that key (the whole procNFe
//     when held, else its summary), 217 when none, 236 for a key whose check digit is wrong;
//   - 593 when the certificate's CNPJ base (first 8 characters) is not the request's, 589 for an NSU above
//     maxNSU, 656 when the same CNPJ asks distNSU again within the hour after a 137, 215 / 239 for a request
//     that is not distDFeInt 1.01; a status forced for a CNPJ answers its next request instead.
class StandInDistribution
{
public:
    explicit StandInDistribution(std::function<QDateTime()> clock);

    void add(const QString& cnpj, qint64 nsu, const QString& schema, const QByteArray& xml);
    // The docZip text exactly as given (bad base64, a gzip bomb...).
    void addRaw(const QString& cnpj, qint64 nsu, const QString& schema, const QByteArray& docZipText);
    // Under the next NSU after the largest held; returns it.
    qint64 addNext(const QString& cnpj, const QString& schema, const QByteArray& xml);
    void hideFromDistribution(const QString& cnpj, qint64 nsu);
    void forceNextStatus(const QString& cnpj, int status);
    bool holdsSummary(const QString& cnpj, const QString& key) const;
    qint64 maxNsu(const QString& cnpj) const;

    // The retDistDFeInt for the request's distDFeInt (the envelope's body, or the bare element).
    QByteArray answer(const QByteArray& request, const QString& certificateHolder);

    // The service's xMotivo for the statuses it answers.
    static QString reasonOf(int status);

private:
    struct Held
    {
        QString schema;
        QByteArray docZip;
        QString key;
        bool hidden = false;
    };
    struct Question;
    struct Reply;

    static Question readQuestion(const QByteArray& request);
    QByteArray refuseOrAnswer(const Question& question, const QString& certificateHolder);
    Reply fromLastNsu(const Question& question);
    Reply oneNsu(const Question& question) const;
    Reply oneKey(const Question& question) const;
    QByteArray written(const Reply& reply, int environment) const;

    std::function<QDateTime()> m_clock;
    QHash<QString, QMap<qint64, Held>> m_documents;
    QHash<QString, int> m_forced;
    QHash<QString, QDateTime> m_nothingFoundAt; // the last 137 per CNPJ
};
