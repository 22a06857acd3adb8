#pragma once

#include "taxes/MonthTaxAnalysis.h"

#include <QDate>
#include <QString>

#include <functional>

struct ConnectionParams;

// What the window "Apuração do Mês" asks of an analysis, and the one it runs unless given another: the
// month's taxes read on a session of their own, so the data module's session stays free for the main
// window's account watch while the window breathes between the notes.
class MonthTaxRun
{
public:
    struct Request
    {
        QString companyKey;
        QDate month; // its first day
        MonthTaxAnalysis::Source source = MonthTaxAnalysis::Source::Issued;
    };
    // Called after every note read; false stops the reading after that note.
    using Progress = std::function<bool(int notesRead)>;
    // Runs an analysis; a failure (the server, the received notes' store) is thrown as Failure.
    using Analysis = std::function<MonthTaxes(const Request&, const Progress&)>;

    // MonthTaxAnalysis on a new session with the server's parameters, and with the store of received notes
    // the settings name when the request wants received notes.
    static MonthTaxes onOwnSession(
        const ConnectionParams& server, const Request& request, const Progress& progress);
};
