#pragma once

#include "database/ConnectionParams.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// What the window fault tests share: the portal's rows on the private server, the program's settings file
// pointing at it, and ways to act from inside a running handler.
namespace FaultFixtures {

struct Note
{
    QString key;
    QString tipo;
    QDate date;
    QString time;
};

inline const QString login = QStringLiteral("MARIA");
inline const QString password = QStringLiteral("SEGREDO");
inline const QString company = QStringLiteral("Padaria São José");
inline const QDate rangeFrom(2024, 12, 25);
inline const QDate rangeTo(2025, 1, 8);

// The company's notes within the range, newest first, as a search over every status lists them.
QList<Note> notesInRange();
// The stored XML of a note: bytes that only a byte-for-byte copy keeps.
QByteArray xmlOf(const QString& key);
// Statements that fill the empty portal: one active account linked to one company, its notes above and one
// outside the range.
QString portalRows();

// Writes the program's settings file for the server: its address and account, read and connect time-outs
// of readTimeoutSeconds, the echo service and the portal at a closed local port, and the XML walk's pause.
QString writeSettings(
    const QString& folder, const ConnectionParams& server, int readTimeoutSeconds, int xmlPauseMs);

// Every file and empty folder beneath the folder, hidden ones included, as sorted relative paths.
QStringList tree(const QString& folder);
QByteArray readAll(const QString& path);

// Runs action once, from the program's own processing of pending messages, as soon as condition holds.
void onceWhen(QObject* context, std::function<bool()> condition, std::function<void()> action);

// Runs the application's message loop, as the program's entry routine does, with start queued as its first
// work; returns the loop's exit code, or -99 when the loop had not ended after watchdogMs.
int runApplicationLoop(const std::function<void()>& start, int watchdogMs);

}
