#pragma once

#include "received/Manifestation.h"
#include "received/ReceivedServices.h"

#include <QList>
#include <QString>
#include <QStringList>

class ReceivedStore;

// One manifestation over the notes the user selected: sent through the services, each answer kept in the
// store, and told back as a line and one detail line per key ("key — cStat xMotivo").
class ManifestationRun
{
public:
    struct Outcome
    {
        QList<Manifestation::Answer> answers;
        int registered = 0;
        QString text;
        QString detail;
    };

    ManifestationRun(ReceivedServices& services, ReceivedStore& store);

    // A key asked twice is sent once. Throws Failure when the services refuse the whole request: nothing
    // is kept then.
    Outcome run(const ReceivedServices::Recipient& recipient, Manifestation::Type type,
        const QStringList& keys, const QString& justification);

private:
    ReceivedServices& m_services;
    ReceivedStore& m_store;
};
