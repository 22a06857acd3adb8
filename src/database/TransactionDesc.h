#pragma once

#include <QtGlobal>

// DirtyRead is READ UNCOMMITTED. Custom leaves the session's level as the server has it.
enum class IsolationLevel { ReadCommitted, RepeatableRead, DirtyRead, Custom };

// Describes a transaction to Connection::startTransaction/commit/rollback. The server keeps one transaction
// per session, so transactionId and globalId only identify it to the caller.
struct TransactionDesc
{
    int transactionId = 1;
    IsolationLevel isolationLevel = IsolationLevel::ReadCommitted;
    quint32 globalId = 0;
    quint32 customIsolation = 0;
};
