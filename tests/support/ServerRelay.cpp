#include "ServerRelay.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What wakes the relay's thread to look at what the test asked: the question itself is in the relay's
// fields.
constexpr char wakeUp = 'w';
// Paced, what the relay holds of the server's answer before it stops reading from the server: the server
// then waits, as it would for a slow line.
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
    // An interrupted call counts as "not now" as well: the bytes stay where they are and the next
    // poll reports the socket again.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

// A connection to a port where nothing listens is refused; this one was already taken, so it is reset.
// A broken line ends its connections the same way.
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

// Sends up to atMost bytes of what waits for fd; the bytes sent, or -1 when that side has gone.
ssize_t passOn(int fd, std::string& pending, size_t atMost)
{
    const ssize_t sent
        = ::send(fd, pending.data(), std::min(pending.size(), atMost), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0)
        return wouldBlock() ? 0 : -1;
    pending.erase(0, size_t(sent));
    return sent;
}

}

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

    // Both ends reset at once, as a broken line ends a connection: no orderly end reaches either side.
    void cut()
    {
        for (int* fd : { &client, &server }) {
            if (*fd >= 0)
                reset(*fd);
            *fd = -1;
        }
        dead = true;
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

ServerRelay::ServerRelay() = default;

ServerRelay::~ServerRelay()
{
    m_quit = true;
    if (m_thread.joinable() && wake(m_wakeWrite, wakeUp))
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
    sockaddr_in address = loopback(0);
    socklen_t size = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0
        || ::listen(m_listener, 64) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    m_lastRefill = std::chrono::steady_clock::now();
    m_thread = std::thread([this] { run(); });
    return true;
}

ServerRelay::Count ServerRelay::count()
{
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable())
        return m_count;
    const unsigned ticket = ++m_asked;
    lock.unlock();
    const bool woken = wake(m_wakeWrite, wakeUp);
    lock.lock();
    if (!woken)
        return m_count;
    m_answered.wait(lock, [&] { return m_answeredUpTo >= ticket; });
    return m_count;
}

void ServerRelay::setPace(long long bytesPerSecond)
{
    m_pace = bytesPerSecond;
    // A relay waiting for its next bytes under the old pace looks again.
    if (m_thread.joinable())
        wake(m_wakeWrite, wakeUp);
}

void ServerRelay::breakLine()
{
    std::unique_lock lock(m_mutex);
    if (!m_thread.joinable())
        return;
    const unsigned ticket = ++m_breaksAsked;
    lock.unlock();
    const bool woken = wake(m_wakeWrite, wakeUp);
    lock.lock();
    if (woken)
        m_answered.wait(lock, [&] { return m_breaksDone >= ticket; });
}

void ServerRelay::run()
{
    Links links;
    while (!m_quit) {
        serve(links, -1);
        answerCount(links);
    }
}

void ServerRelay::answerCount(Links& links)
{
    std::unique_lock lock(m_mutex);
    const unsigned asked = m_asked;
    if (asked == m_answeredUpTo)
        return;
    lock.unlock();
    // Whatever is already waiting on a socket was sent before the question was asked.
    while (serve(links, 0)) { }
    lock.lock();
    m_answeredUpTo = asked;
    m_answered.notify_all();
}

// The links cut here go with the dead ones at the end of the pass that cut them.
void ServerRelay::breakIfAsked(Links& links)
{
    std::lock_guard lock(m_mutex);
    if (m_breaksDone == m_breaksAsked)
        return;
    for (const std::unique_ptr<Link>& link : links)
        link->cut();
    m_breaksDone = m_breaksAsked;
    m_answered.notify_all();
}

void ServerRelay::refillPace()
{
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - m_lastRefill).count();
    m_lastRefill = now;
    m_allowance = paced() ? std::min(burstAtMost, m_allowance + elapsed * double(m_pace)) : 0;
}

bool ServerRelay::serve(Links& links, int timeoutMs)
{
    breakIfAsked(links);
    refillPace();
    // With a time-out of 0 the relay only takes in what is there: it is not woken by another question then.
    const bool listenToWake = timeoutMs != 0;
    std::vector<pollfd> fds;
    fds.push_back({ listenToWake ? m_wakeRead : -1, POLLIN, 0 });
    fds.push_back({ m_listener, POLLIN, 0 });
    bool waitingForPace = false;
    for (const std::unique_ptr<Link>& link : links) {
        const bool mayPassOn = !link->toClient.empty() && (!paced() || m_allowance >= 1);
        waitingForPace = waitingForPace || (!link->toClient.empty() && !mayPassOn);
        const bool roomForServer = !paced() || link->toClient.size() < heldAtMost;
        const short clientEvents = short((link->clientEnded ? 0 : POLLIN) | (mayPassOn ? POLLOUT : 0));
        const short serverEvents
            = short((roomForServer ? POLLIN : 0) | (link->toServer.empty() ? 0 : POLLOUT));
        fds.push_back({ clientEvents ? link->client : -1, clientEvents, 0 });
        fds.push_back({ serverEvents ? link->server : -1, serverEvents, 0 });
    }
    // The pace is kept by waking up when it allows the next bytes: a millisecond's worth at a time.
    const int ready = ::poll(fds.data(), fds.size(), waitingForPace && timeoutMs < 0 ? 1 : timeoutMs);
    if (ready <= 0)
        return false;

    if (fds[0].revents & POLLIN) {
        char wakes[64];
        [[maybe_unused]] const ssize_t got = ::read(m_wakeRead, wakes, sizeof wakes);
        // Bytes still on their way when the line breaks never arrive.
        breakIfAsked(links);
    }
    for (size_t i = 0; i < links.size(); ++i) {
        if (!links[i]->dead)
            pass(*links[i], fds[2 + 2 * i].revents, fds[3 + 2 * i].revents);
    }
    std::erase_if(links, [](const std::unique_ptr<Link>& link) { return link->dead; });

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

void ServerRelay::pass(Link& link, short clientReady, short serverReady)
{
    char buffer[64 * 1024];
    if (serverReady & (POLLIN | POLLHUP | POLLERR) && link.server >= 0) {
        const size_t room = paced() ? heldAtMost - std::min(heldAtMost, link.toClient.size()) : sizeof buffer;
        const ssize_t got = room ? ::recv(link.server, buffer, std::min(room, sizeof buffer), 0) : -2;
        if (got > 0) {
            link.clientSpokeLast = false;
            link.toClient.append(buffer, size_t(got));
        } else if (got == 0 || (got == -1 && !wouldBlock())) {
            link.endServer();
        }
    }
    if (serverReady & POLLOUT && link.server >= 0
        && passOn(link.server, link.toServer, link.toServer.size()) < 0)
        link.endServer();
    if (clientReady & (POLLIN | POLLHUP | POLLERR) && !link.clientEnded) {
        const ssize_t got = ::recv(link.client, buffer, sizeof buffer, 0);
        if (got > 0) {
            std::lock_guard lock(m_mutex);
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
    if (clientReady & (POLLOUT | POLLHUP | POLLERR) && !link.toClient.empty()) {
        const ssize_t sent
            = passOn(link.client, link.toClient, paced() ? size_t(m_allowance) : link.toClient.size());
        if (sent < 0)
            link.dead = true;
        m_allowance -= double(std::max<ssize_t>(sent, 0));
        m_bytesToProgram += std::max<ssize_t>(sent, 0);
    }
    if (!link.dead)
        link.settle();
}
