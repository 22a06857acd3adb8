#pragma once

class ReceivedStoreSession;

// A transaction on the store's session for the life of this object: commit() keeps what was written, and
// leaving without it (a failure thrown halfway) rolls everything back.
class ReceivedStoreTransaction
{
public:
    explicit ReceivedStoreTransaction(ReceivedStoreSession& session);
    ~ReceivedStoreTransaction();
    ReceivedStoreTransaction(const ReceivedStoreTransaction&) = delete;
    ReceivedStoreTransaction& operator=(const ReceivedStoreTransaction&) = delete;

    void commit();

private:
    ReceivedStoreSession& m_session;
    bool m_open = true;
};
