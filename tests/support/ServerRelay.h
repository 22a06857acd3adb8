#pragma once

#include <atomic>
#include <chrono>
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
//
// It can also stand for the line to a distant portal: paced, the server's bytes reach the program no faster
// than the pace, so a month of documents takes seconds to arrive however fast this machine is; and the line
// can break, ending every connection made over it at once, as a dropped link does. What the program sends
// goes on unpaced.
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

    // The server's bytes reach the program at no more than bytesPerSecond from now on; 0 lifts the pace.
    void setPace(long long bytesPerSecond);

    // Every connection made so far is reset on both ends before this returns; later ones pass again.
    void breakLine();

    // The server's bytes passed on to the program so far, over every connection.
    long long bytesToProgram() const { return m_bytesToProgram; }

private:
    struct Link;
    using Links = std::vector<std::unique_ptr<Link>>;
    void run();
    void answerCount(Links& links);
    void breakIfAsked(Links& links);
    // Waits up to timeoutMs (-1: for as long as it takes) and does what there is to do; false when there was
    // nothing.
    bool serve(Links& links, int timeoutMs);
    void pass(Link& link, short clientReady, short serverReady);
    void refillPace();
    bool paced() const { return m_pace > 0; }

    int m_serverPort = 0;
    int m_port = 0;
    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::thread m_thread;
    std::atomic<bool> m_quit { false };
    std::atomic<long long> m_pace { 0 };
    std::atomic<long long> m_bytesToProgram { 0 };

    // The pace, kept by the relay's thread alone: the bytes it may pass on to the program now.
    std::chrono::steady_clock::time_point m_lastRefill;
    double m_allowance = 0;

    std::mutex m_mutex;
    std::condition_variable m_answered;
    unsigned m_asked = 0;
    unsigned m_answeredUpTo = 0;
    unsigned m_breaksAsked = 0;
    unsigned m_breaksDone = 0;
    Count m_count;
};
