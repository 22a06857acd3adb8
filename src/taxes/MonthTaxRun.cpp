/*
 * Runs one analysis on a database session that lives only for the call, turning the caller's
 * yes-or-no progress answer into a cancellation.
 */
#include "taxes/MonthTaxRun.h"

#include "components/core/Failure.h"
#include "database/Connection.h"
#include "database/ConnectionParams.h"
#include "received/ReceivedStore.h"
#include "taxes/ApuracaoMessages.h"

#include <memory>

MonthTaxes MonthTaxRun::onOwnSession(
    const ConnectionParams& server, const Request& request, const Progress& progress)
{
    Connection session;
    session.setParams(server);
    // The received notes are read from their own store, opened only when asked for.
    std::unique_ptr<ReceivedStore> received;
    if (request.source != MonthTaxAnalysis::Source::Issued) {
        try {
            received = std::make_unique<ReceivedStore>(ReceivedStore::Location::fromSettings());
        } catch (const Failure& failure) {
            // The store's own message is kept inside the sentence shown to the user, and nothing
            // has been read yet.
            throw Failure(ApuracaoMessages::semNotasRecebidas.arg(failure.message()));
        }
    }
    // The analysis keeps a reference to the session and a plain pointer to the store, so both must
    // outlive it.
    MonthTaxAnalysis analysis(session, received.get());
    analysis.setProgress([&analysis, &progress](int notesRead) {
        if (!progress(notesRead))
            analysis.cancel();
    });
    return analysis.run(request.companyKey, request.month, request.source);
}
