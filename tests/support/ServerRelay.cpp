/*
 * A background thread owns the connections and moves their bytes in a poll loop, while start()
 * sets up the listener and a wake pipe before launching it. Bytes read from one side wait in the
 * Link's buffer for the other side until poll says that side can take them. count() takes a
 * ticket, wakes the thread through the pipe and waits; the thread first takes in what its sockets
 * already hold, then publishes the tickets it has answered. The mutex guards the counts and ticket
 * numbers, and the links are touched by the thread alone. The destructor uses the same pipe to
 * tell the thread to quit.
 */
#include "ServerRelay.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

// One connection of the program and the relay's own to the server for it, with the bytes each side has
// sent that the other has not taken yet.
struct ServerRelay::Link
{
    int client = -1;
    int server = -1; // -1 once the server's side has ended
    std::string toClient;
    std::string toServer;
    bool clientEnded = false; // the program will send nothing more
    bool clientShut = false;
    bool serverShut = false;
    // Starts false, so the first bytes on a connection count as a request even if the server has
    // said nothing yet.
    bool clientSpokeLast = false;
    bool dead = false;

    ~Link()
    {
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
    }

    // Bytes still queued for the server are dropped, but toClient is kept, so what the server sent
    // before it ended still reaches the program.
    void endServer()
    {
        ::close(server);
        // poll skips a negative descriptor, and the destructor will not close it a second time.
        server = -1;
        toServer.clear();
    }

    // Each side learns that the other has ended once everything that side sent has been passed on; the
    // link goes when both have ended.
    void settle()
    {
        // Only the sending direction is shut: the server may still answer after the program has
        // finished speaking, so the link stays until the server ends too.
        if (clientEnded && server >= 0 && toServer.empty() && !serverShut) {
            ::shutdown(server, SHUT_WR);
            serverShut = true;
        }
        if (server < 0 && toClient.empty() && !clientShut) {
            ::shutdown(client, SHUT_WR);
            clientShut = true;
        }
        if (clientEnded && server < 0 && toClient.empty())
            dead = true;
    }
};

namespace {

constexpr char wakeToCount = 'c';
constexpr char wakeToQuit = 'q';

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
    // An interrupted call counts as "not now" as well: the bytes stay where they are and the next
    // poll reports the socket again.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

// A connection to a port where nothing listens is refused; this one was already taken, so it is reset.
void reset(int fd)
{
    // Lingering switched on with a time of zero makes close() send a reset instead of an orderly
    // end.
    const linger now { 1, 0 };
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(fd);
}

// The connect blocks, so a refusal is known on return and the caller can reset the program's side;
// the socket becomes non-blocking only afterwards, for the poll loop.
int connectToServer(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    setNonBlocking(fd);
    return fd;
}

bool wake(int fd, char why)
{
    ssize_t written = 0;
    do
        written = ::write(fd, &why, 1);
    while (written < 0 && errno == EINTR);
    return written == 1;
}

// Sends what waits for fd; false when that side has gone.
bool flush(int fd, std::string& pending)
{
    // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE that would end the
    // process. A partial send is normal: of 100 bytes with 60 sent, the last 40 stay pending.
    const ssize_t sent = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0)
        return wouldBlock();
    pending.erase(0, size_t(sent));
    return true;
}

}

ServerRelay::ServerRelay() = default;

ServerRelay::~ServerRelay()
{
    if (m_thread.joinable() && wake(m_wakeWrite, wakeToQuit))
        m_thread.join();
    else if (m_thread.joinable())
        m_thread.detach();
    for (const int fd : { m_listener, m_wakeRead, m_wakeWrite }) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool ServerRelay::start(int serverPort)
{
    m_serverPort = serverPort;
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0)
        return false;
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Port 0 lets the kernel pick a free port, which getsockname() then reads back for port().
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0
        || ::listen(m_listener, 64) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    // Started last, because run() reads the descriptors and the server's port without a lock.
    m_thread = std::thread([this] { run(); });
    return true;
}

ServerRelay::Count ServerRelay::count()
{
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable())
        return m_count;
    const unsigned ticket = ++m_asked;
    // Released for the write: the thread needs this mutex to count, so holding it while a full
    // pipe blocks would stall both.
    lock.unlock();
    const bool woken = wake(m_wakeWrite, wakeToCount);
    lock.lock();
    if (!woken)
        return m_count;
    // One answer can release several callers: if tickets 4 and 5 were taken before the thread
    // looked, it publishes 5 and both waits end.
    m_answered.wait(lock, [&] { return m_answeredUpTo >= ticket; });
    return m_count;
}

void ServerRelay::run()
{
    std::vector<std::unique_ptr<Link>> links;
    for (;;) {
        char woken = 0;
        serve(links, -1, woken);
        if (woken == wakeToQuit)
            return;
        if (woken == wakeToCount) {
            std::unique_lock lock(m_mutex);
            // Read before the draining starts, so a ticket taken during it is not marked answered;
            // its own wake byte stays in the pipe for the next round.
            const unsigned asked = m_asked;
            lock.unlock();
            // Whatever is already waiting on a socket was sent before the question was asked.
            while (serve(links, 0, woken)) { }
            lock.lock();
            m_answeredUpTo = asked;
            m_answered.notify_all();
        }
    }
}

bool ServerRelay::serve(std::vector<std::unique_ptr<Link>>& links, int timeoutMs, char& woken)
{
    // With a time-out of 0 the relay only takes in what is there: it is not woken by another question then.
    const bool listenToWake = timeoutMs != 0;
    // Entry 0 is the pipe, entry 1 the listener, and link i has its client at 2 + 2i and its
    // server at 3 + 2i.
    std::vector<pollfd> fds;
    fds.push_back({ listenToWake ? m_wakeRead : -1, POLLIN, 0 });
    fds.push_back({ m_listener, POLLIN, 0 });
    for (const std::unique_ptr<Link>& link : links) {
        const short clientEvents
            = short((link->clientEnded ? 0 : POLLIN) | (link->toClient.empty() ? 0 : POLLOUT));
        const short serverEvents = short(POLLIN | (link->toServer.empty() ? 0 : POLLOUT));
        // poll reports a hang-up even when no events are asked for, so an ended client with
        // nothing left to receive is hidden, or the loop would spin.
        fds.push_back({ clientEvents ? link->client : -1, clientEvents, 0 });
        fds.push_back({ link->server, serverEvents, 0 });
    }
    const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    if (ready <= 0)
        return false;

    woken = 0;
    if (fds[0].revents & POLLIN) {
        char wakes[64];
        const ssize_t got = ::read(m_wakeRead, wakes, sizeof wakes);
        // Several wakes may be read at once, and quitting wins over counting whatever their order.
        for (ssize_t i = 0; i < got; ++i)
            woken = woken == wakeToQuit ? woken : wakes[i];
    }

    char buffer[64 * 1024];
    for (size_t i = 0; i < links.size(); ++i) {
        Link& link = *links[i];
        const short clientReady = fds[2 + 2 * i].revents;
        const short serverReady = fds[3 + 2 * i].revents;
        // The server is read before the client: when an answer and the program's next statement
        // are both waiting, the answer clears clientSpokeLast first and the statement is counted.
        if (serverReady & (POLLIN | POLLHUP | POLLERR) && link.server >= 0) {
            const ssize_t got = ::recv(link.server, buffer, sizeof buffer, 0);
            if (got > 0) {
                link.clientSpokeLast = false;
                link.toClient.append(buffer, size_t(got));
            } else if (got == 0 || !wouldBlock()) {
                link.endServer();
            }
        }
        if (serverReady & POLLOUT && link.server >= 0 && !flush(link.server, link.toServer))
            link.endServer();
        if (clientReady & (POLLIN | POLLHUP | POLLERR) && !link.clientEnded) {
            const ssize_t got = ::recv(link.client, buffer, sizeof buffer, 0);
            if (got > 0) {
                std::lock_guard lock(m_mutex);
                // A statement that arrives in three reads with no answer between them is one
                // request.
                if (!link.clientSpokeLast)
                    ++m_count.requests;
                link.clientSpokeLast = true;
                // Once the server has gone the bytes go nowhere, but they were sent all the same.
                if (link.server >= 0)
                    link.toServer.append(buffer, size_t(got));
            } else if (got == 0) {
                link.clientEnded = true;
            } else if (!wouldBlock()) {
                link.dead = true;
            }
        }
        if (clientReady & (POLLOUT | POLLHUP | POLLERR) && !link.toClient.empty()
            && !flush(link.client, link.toClient))
            link.dead = true;
        if (!link.dead)
            link.settle();
    }
    std::erase_if(links, [](const std::unique_ptr<Link>& link) { return link->dead; });

    // New links are added after the loop above, whose indexes must match fds. One connection is
    // accepted per pass; the rest keep the listener readable for the next.
    if (fds[1].revents & POLLIN) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client >= 0) {
            {
                std::lock_guard lock(m_mutex);
                ++m_count.connections;
            }
            const int server = connectToServer(m_serverPort);
            if (server < 0) {
                reset(client);
            } else {
                auto link = std::make_unique<Link>();
                link->client = client;
                link->server = server;
                links.push_back(std::move(link));
            }
        }
    }
    return true;
}
