#pragma once

#include "received/ReceivedStore.h"

#include <QList>
#include <QString>

// Every complete received note of a list into month folders under one folder: <pasta>/<MMAAAA>/<chave>.xml,
// the month of the note's issue, the whole nfeProc as the store keeps it. A summary has no XML to save and is
// counted apart; a key that cannot stand as a file name is refused alone and counted, the others written.
class ReceivedXmlFolder
{
public:
    struct Result
    {
        int written = 0;
        int summaries = 0; // only the summary is stored
        QStringList refusedKeys;
    };

    // Throws Failure (the system's text) when a file cannot be written; what was written stays.
    static Result save(const ReceivedStore& store, const QString& recipientCnpj,
        const QList<ReceivedStore::NoteRow>& notes, const QString& folder);
};
