#pragma once

class ReceivedStoreSession;

// The store's tables, created on first use on either engine (only the definitions differ: the types of
// bytes and counters, MariaDB's table options), and the version row that says which layout the data has.
namespace ReceivedStoreSchema {
inline constexpr int version = 1;
// Creates what is missing; throws Failure when the store was made by a newer program.
void prepare(ReceivedStoreSession& session);
}
