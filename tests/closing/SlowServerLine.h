#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A TCP relay on 127.0.0.1 to the test server that stands for the line to a distant portal: the server's
// bytes reach the program no faster than the given pace, so a month of documents takes seconds to arrive
// however fast this machine is, and the line can break, ending every connection made over it at once, as a
// dropped link does. What the program sends goes on unpaced.
class SlowServerLine
{
public:
    SlowServerLine(int serverPort, long long bytesPerSecond);
    ~SlowServerLine();
    SlowServerLine(const SlowServerLine&) = delete;
    SlowServerLine& operator=(const SlowServerLine&) = delete;

    // Listens on a free port; false when it cannot.
    bool start();
    int port() const { return m_port; }

    // Every connection made so far is reset on both ends; later ones pass again.
    void breakLine();

    // The server's bytes passed on to the program so far, over every connection.
    long long bytesToProgram() const { return m_bytesToProgram; }

private:
    struct Link;
    void run();
    void serve(std::vector<std::unique_ptr<Link>>& links);

    int m_serverPort;
    long long m_bytesPerSecond;
    int m_port = 0;
    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::atomic<bool> m_quit { false };
    std::atomic<bool> m_break { false };
    std::atomic<long long> m_bytesToProgram { 0 };
    // The pace, kept by the relay's thread alone: the bytes it may pass on now.
    std::chrono::steady_clock::time_point m_lastRefill;
    double m_allowance = 0;
    std::thread m_thread;
};
