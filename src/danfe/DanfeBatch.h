#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The DANFE of many notes in one PDF, note after note, straight into the file: one note's pages are held at
// a time, whatever the number of notes. Only authorised notes go in; a cancelled note, one without XML or one
// whose XML cannot be read is left out and listed with the reason. The file appears whole at the end, or not
// at all when nothing went in or the run was cancelled.
class DanfeBatch
{
public:
    struct Note
    {
        QString key;
        QByteArray xml; // empty: none stored
        bool cancelled = false;
    };
    struct Skipped
    {
        QString key;
        QString reason;
    };
    struct Result
    {
        int written = 0;
        QList<Skipped> skipped;
        bool cancelled = false; // by goOn
    };

    // noteAt(i) gives note i of count; goOn(done) is asked before each note and after the last, and stops
    // the run when it says false. Throws Failure (the system's text) when the file cannot be written.
    static Result write(const QString& path, int count, const std::function<Note(int)>& noteAt,
        const std::function<bool(int done)>& goOn);
};
