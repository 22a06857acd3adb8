/*
 * Begins on construction and clears m_open only after the session's commit has returned, so a
 * commit that throws still ends in rollback.
 */
#include "received/ReceivedStoreTransaction.h"

#include "received/ReceivedStoreSession.h"

ReceivedStoreTransaction::ReceivedStoreTransaction(ReceivedStoreSession& session)
    : m_session(session)
{
    m_session.begin();
}

ReceivedStoreTransaction::~ReceivedStoreTransaction()
{
    if (m_open)
        m_session.rollback();
}

void ReceivedStoreTransaction::commit()
{
    m_session.commit();
    m_open = false;
}
