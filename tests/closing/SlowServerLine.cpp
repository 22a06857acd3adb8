/*
 * Relays TCP connections between a program and a server on the loopback address, letting the
 * server's answers through at a limited number of bytes per second. start() opens the listener and
 * a wake-up pipe and launches one thread, which repeats serve() until told to quit. Each pass
 * refills the allowance, waits in poll(), moves bytes through the two buffers of each Link and
 * accepts a newcomer. All connections share that one allowance. breakLine() and the destructor act
 * from outside by setting a flag and then writing to the pipe, since the thread may be asleep
 * without a time limit.
 */
#include "SlowServerLine.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

// What the line holds of the server's answer before it stops reading from the server: the server then waits,
// as it would for a slow line.
constexpr size_t heldAtMost = 256 * 1024;
// What the pace may save up while the line is idle: an answer after a pause does not arrive at once.
constexpr double burstAtMost = 16 * 1024;

sockaddr_in loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

bool wouldBlock()
{
    // Reads errno, so it must directly follow the failed call. An interrupted call counts as "try
    // again later", not as a broken connection.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

// Closed with a reset, as a broken line ends a connection: no orderly end reaches the other side.
void reset(int fd)
{
    // Linger switched on with zero seconds makes close() discard unsent bytes and send the reset.
    const linger now { 1, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(fd);
}

int connectToServer(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The connect is made while the socket still blocks, so its result is final. On a non-blocking
    // socket it could report "in progress", which the test below would take for a failure.
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    setNonBlocking(fd);
    return fd;
}

// Reads what fd has into the end of buffer; false when that side has ended or failed.
bool takeIn(int fd, std::string& buffer, size_t atMost)
{
    char chunk[16 * 1024];
    // One call takes at most 16 KiB. What remains stays in the socket, and the next poll() reports
    // it again.
    const ssize_t got = ::recv(fd, chunk, std::min(sizeof chunk, atMost), MSG_DONTWAIT);
    if (got > 0) {
        buffer.append(chunk, size_t(got));
        return true;
    }
    // Zero means an orderly end and gives false, like a real error. Only a read that had nothing
    // to fetch yet keeps the connection.
    return got < 0 && wouldBlock();
}

// Sends up to atMost bytes of pending; the bytes sent, or -1 when that side has gone.
ssize_t passOn(int fd, std::string& pending, size_t atMost)
{
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and could end the
    // whole test process.
    const ssize_t sent
        = ::send(fd, pending.data(), std::min(pending.size(), atMost), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0)
        return wouldBlock() ? 0 : -1;
    pending.erase(0, size_t(sent));
    return sent;
}

}

// One connection of the program paired with its own connection to the server. The buffers hold
// what was read from one side and not yet sent to the other, and -1 marks a descriptor that is not
// open.
struct SlowServerLine::Link
{
    int program = -1;
    int server = -1;
    std::string toProgram;
    std::string toServer;
    bool serverEnded = false;
    bool dead = false;

    ~Link()
    {
        if (program >= 0)
            ::close(program);
        if (server >= 0)
            ::close(server);
    }

    void cut()
    {
        // Setting both descriptors to -1 keeps the destructor from closing numbers that may since
        // belong to other files. The link stays in the list, marked dead, until the next pass
        // removes it.
        for (int* fd : { &program, &server }) {
            if (*fd >= 0)
                reset(*fd);
            *fd = -1;
        }
        dead = true;
    }
};

SlowServerLine::SlowServerLine(int serverPort, long long bytesPerSecond)
    : m_serverPort(serverPort)
    , m_bytesPerSecond(bytesPerSecond)
{
}

SlowServerLine::~SlowServerLine()
{
    // The flag is set before the byte is written, so the thread finds it when it wakes. After the
    // join nobody polls the descriptors and they can be closed. If start() never launched the
    // thread, only the closing remains.
    m_quit = true;
    if (m_thread.joinable()) {
        const char why = 'q';
        if (::write(m_wakeWrite, &why, 1) == 1)
            m_thread.join();
        else
            m_thread.detach();
    }
    for (const int fd : { m_listener, m_wakeRead, m_wakeWrite }) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool SlowServerLine::start()
{
    int wake[2];
    // Both ends are non-blocking: the loop that drains the pipe must stop when it is empty, and a
    // writer must not hang when it is full.
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Port 0 lets the system pick a free port, and getsockname() then tells which one. On failure,
    // what was opened stays in the members for the destructor to close.
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    // Set before the thread starts, so the first refill counts only the time since then.
    m_lastRefill = std::chrono::steady_clock::now();
    m_thread = std::thread([this] { run(); });
    return true;
}

void SlowServerLine::breakLine()
{
    // The cut happens on the thread's next pass and may not have happened yet when this returns.
    // Connections accepted after that pass are relayed as usual.
    m_break = true;
    const char why = 'b';
    // The result may be ignored: a full pipe refuses the byte, but the bytes already in it wake
    // the thread just as well.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeWrite, &why, 1);
}

void SlowServerLine::run()
{
    // The list belongs to this thread alone and needs no lock. Links still open when the loop ends
    // are closed by their destructors.
    std::vector<std::unique_ptr<Link>> links;
    while (!m_quit)
        serve(links);
}

void SlowServerLine::serve(std::vector<std::unique_ptr<Link>>& links)
{
    const auto now = std::chrono::steady_clock::now();
    double& allowance = m_allowance;
    // At 100000 bytes per second, 10 ms add 1000 bytes, while a whole idle second is capped at
    // 16384. Fractions are kept: at 500 per second a millisecond adds half a byte, which counts
    // towards the next.
    allowance = std::min(burstAtMost,
        allowance + std::chrono::duration<double>(now - m_lastRefill).count() * double(m_bytesPerSecond));
    m_lastRefill = now;

    if (m_break.exchange(false)) {
        for (auto& link : links)
            link->cut();
    }
    // Dead links go before the poll list is built, because afterwards link i is found by position,
    // at 2 + 2i and 3 + 2i. The list must not change again until the loop over the links is done.
    links.erase(
        std::remove_if(links.begin(), links.end(), [](const auto& link) { return link->dead; }), links.end());

    std::vector<pollfd> polled { { m_listener, POLLIN, 0 }, { m_wakeRead, POLLIN, 0 } };
    bool waitingForPace = false;
    for (const auto& link : links) {
        short programEvents = POLLIN;
        if (!link->toProgram.empty()) {
            // Writability is asked for only when at least one byte may be sent. Otherwise a ready
            // socket would end poll() at once, again and again, with nothing to send.
            if (allowance >= 1)
                programEvents |= POLLOUT;
            else
                waitingForPace = true;
        }
        short serverEvents = 0;
        // A full buffer stops the reading, and it resumes once the program has taken some bytes.
        if (!link->serverEnded && link->toProgram.size() < heldAtMost)
            serverEvents |= POLLIN;
        if (!link->toServer.empty())
            serverEvents |= POLLOUT;
        polled.push_back({ link->program, programEvents, 0 });
        // poll() skips negative descriptors. An ended server would otherwise report its hang-up on
        // every pass while the rest of its answer is still being paced out.
        polled.push_back({ link->serverEnded ? -1 : link->server, serverEvents, 0 });
    }
    // The pace is kept by waking up when it allows the next bytes: a millisecond's worth at a time.
    if (::poll(polled.data(), nfds_t(polled.size()), waitingForPace ? 1 : -1) < 0)
        return;

    if (polled[1].revents & POLLIN) {
        char drained[16];
        while (::read(m_wakeRead, drained, sizeof drained) > 0) { }
    }
    for (size_t i = 0; i < links.size(); ++i) {
        Link& link = *links[i];
        const pollfd& program = polled[2 + 2 * i];
        const pollfd& server = polled[3 + 2 * i];
        if ((program.revents & (POLLIN | POLLHUP | POLLERR))
            && !takeIn(link.program, link.toServer, 1 << 20)) {
            // When the program's side ends, nobody is left to receive the answer, so both sides
            // are cut at once.
            link.cut();
            continue;
        }
        if ((server.revents & (POLLIN | POLLHUP | POLLERR))
            && !takeIn(link.server, link.toProgram, heldAtMost - link.toProgram.size()))
            link.serverEnded = true;
        if ((server.revents & POLLOUT) && passOn(link.server, link.toServer, link.toServer.size()) < 0)
            link.serverEnded = true;
        if (program.revents & POLLOUT) {
            // An earlier link may have used up the allowance in this same pass; then zero bytes
            // are sent and the link waits. No more than the whole part is ever sent, so the
            // allowance cannot fall below zero.
            const ssize_t sent = passOn(link.program, link.toProgram, size_t(allowance));
            if (sent < 0) {
                link.cut();
                continue;
            }
            allowance -= double(sent);
            m_bytesToProgram += sent;
        }
        // An ended server does not cut the link until the program has received the bytes still
        // held.
        if (link.serverEnded && link.toProgram.empty())
            link.cut();
    }

    if (polled[0].revents & POLLIN) {
        // One connection is accepted per pass, after the loop, so positions in the poll list stay
        // valid. Others wait in the backlog and end the next poll() at once.
        const int accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (accepted >= 0) {
            auto link = std::make_unique<Link>();
            link->program = accepted;
            link->server = connectToServer(m_serverPort);
            // If the server cannot be reached, the program sees its connection accepted and then
            // reset.
            if (link->server < 0)
                link->cut();
            links.push_back(std::move(link));
        }
    }
}
