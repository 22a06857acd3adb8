#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

class QXmlStreamReader;
class StandInDistribution;

// The stand-in's event service (nfeRecepcaoEvento, envEvento 1.00) for the recipient's manifestation.
// Each evento of the lot is taken out of the envelope as a document of its own, its enveloped signature over
// infEvento checked (SignedXml), and its signing certificate's CNPJ base compared with the evento's. The lot
// is answered 128 and each evento 135 (registered), 573 (the same key, type and sequence registered before),
// 297 (signature), 213 (another CNPJ's certificate) or the rejection a test forced for its key.
//
// After a registered Ciência (210210) or Confirmação (210200) for a key whose summary the recipient holds,
// the whole procNFe given for that key is added to the recipient's documents under a new NSU, as the
// national service makes the full note available after the recipient's awareness.
class StandInEventDesk
{
public:
    StandInEventDesk(StandInDistribution& documents, std::function<QDateTime()> clock);

    void rejectKey(const QString& key, int status, const QString& reason);
    void setFullNote(const QString& key, const QByteArray& procNFe);

    QByteArray answer(const QByteArray& request);

private:
    struct Event;
    struct Outcome
    {
        int status = 0;
        QString reason;
        QString protocol;
    };
    static void readField(QXmlStreamReader& in, Event& event);
    static QList<Event> eventsOf(const QByteArray& request, QString* lotId);
    Outcome judge(const Event& event);
    void releaseFullNote(const Event& event);
    QByteArray written(
        const QList<Event>& events, const QList<Outcome>& outcomes, const QString& lotId) const;

    StandInDistribution& m_documents;
    std::function<QDateTime()> m_clock;
    QHash<QString, std::pair<int, QString>> m_rejections;
    QHash<QString, QByteArray> m_fullNotes;
    QSet<QString> m_registered; // key, type and sequence
    QSet<QString> m_released; // recipient and key whose full note was added
    qint64 m_protocols = 0;
};
