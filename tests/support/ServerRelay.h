#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A TCP relay on 127.0.0.1 between the program and a server, passing bytes both ways unchanged, that counts
// the round trips the program starts: each connection it opens, and each time it speaks again after the
// server has answered (a statement, a login step). A server that hangs or dies cannot count what a
// program sends it; the relay still can. When the server has gone, the relay ends the program's side the
// way the server's end would: a connection whose server closes is closed in turn, one made while nothing
// listens is reset.
class ServerRelay
{
public:
    struct Count
    {
        int connections = 0;
        int requests = 0;
        int roundTrips() const { return connections + requests; }
    };

    ServerRelay();
    ~ServerRelay();
    ServerRelay(const ServerRelay&) = delete;
    ServerRelay& operator=(const ServerRelay&) = delete;

    // Listens on a free port and relays each connection to the server's port.
    bool start(int serverPort);
    int port() const { return m_port; }

    // Everything the program has sent so far, counted: what is already on its way to the relay (the program
    // runs on this host) is taken in before the count is read.
    Count count();

private:
    struct Link;
    void run();
    // Waits up to timeoutMs (-1: for as long as it takes) and does what there is to do; false when there was
    // nothing. woken is what the test asked for when it woke the relay.
    bool serve(std::vector<std::unique_ptr<Link>>& links, int timeoutMs, char& woken);

    int m_serverPort = 0;
    int m_port = 0;
    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::thread m_thread;

    std::mutex m_mutex;
    std::condition_variable m_answered;
    unsigned m_asked = 0;
    unsigned m_answeredUpTo = 0;
    Count m_count;
};
