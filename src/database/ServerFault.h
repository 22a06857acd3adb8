#pragma once

// What a server's or the client library's error number says about where a statement may go next.
class ServerFault
{
public:
    // The session broke: the server went away or the line to it was cut.
    static bool lostSession(unsigned int code);
    // The server answers but cannot serve this statement: a cluster node not yet synced, or a read-only
    // server asked to write. Nothing was done; another server may do it.
    static bool refusedByThisServer(unsigned int code);
    // The server gave up the transaction as a conflict with another one; it was rolled back whole.
    static bool deadlock(unsigned int code);
};
