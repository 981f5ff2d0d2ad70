// The counting relay: one thread polls the listener and every client and server socket.
#include "RoundTripCounter.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// One relayed connection: the accepted client socket and the socket opened to the server for it.
// clientSpokeLast records which side last had bytes passed, so that several client packets in a
// row count as one round trip.
struct Pair {
    int client = -1;
    int server = -1;
    bool clientSpokeLast = false;
};

// Resolves host and port with getaddrinfo and tries each address in turn. Returns the first
// descriptor that connects, or -1 when resolution fails or no address connects.
int connectTo(const QString& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    // The loop ends at the first address that connects, because fd is then non-negative; a failed
    // socket is closed and reset to -1 so the next address is tried.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    if (fd >= 0) {
        const int on = 1;
        // Turning off Nagle's delay sends small requests to the server at once, so the relay adds
        // no wait to each round trip.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

// Passes what `from` has to `to`: the number of bytes, 0 or less when either side is gone.
ssize_t pass(int from, int to)
{
    // One read of at most 64 KiB per call; anything left in the socket is picked up on a later
    // poll.
    char buffer[65536];
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n <= 0)
        return n;
    // write may take fewer bytes than asked, so the loop keeps writing the rest until all n bytes
    // are passed. A zero or failed write is treated as the other side being gone.
    for (ssize_t done = 0; done < n;) {
        const ssize_t w = write(to, buffer + done, size_t(n - done));
        if (w <= 0)
            return -1;
        done += w;
    }
    return n;
}

} // namespace

// Listens on a loopback port that the kernel picks and starts the relay thread. If socket, bind,
// listen or getsockname fails, m_port stays 0 and no thread is started.
RoundTripCounter::RoundTripCounter(const QString& serverHost, int serverPort)
    : m_serverHost(serverHost), m_serverPort(serverPort)
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        return;
    const int on = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for any free port; getsockname then reads back the one it chose into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 8) != 0
        || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(m_listener);
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    // The thread starts last, once m_listener and m_port are set, because serve polls m_listener.
    m_thread = std::thread([this] { serve(); });
}

RoundTripCounter::~RoundTripCounter()
{
    // serve tests m_stop on each pass and poll waits at most 50 ms, so join returns after the
    // loop's current pass.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        close(m_listener);
}

void RoundTripCounter::serve()
{
    std::vector<Pair> pairs;
    while (!m_stop) {
        // The poll list is rebuilt on each pass: the listener first, then the client and server of
        // each pair, so pair i sits at 1+2i and 2+2i.
        std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
        for (const Pair& p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        // A short timeout lets the destructor stop the loop.
        if (poll(fds.data(), fds.size(), 50) <= 0)
            continue;
        // Each accepted client gets its own server connection. If that connection fails, the
        // client is closed at once, so it sees its connection end.
        if (fds[0].revents & POLLIN) {
            const int client = accept(m_listener, nullptr, nullptr);
            if (client >= 0) {
                const int server = connectTo(m_serverHost, m_serverPort);
                if (server < 0) {
                    close(client);
                } else {
                    const int on = 1;
                    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                    pairs.push_back({client, server, false});
                }
            }
        }
        std::vector<Pair> open;
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair p = pairs[i];
            const short fromClient = fds[1 + 2 * i].revents;
            const short fromServer = fds[2 + 2 * i].revents;
            bool alive = true;
            // Hang-up and error events also go to pass, whose read then returns 0 or less and
            // marks the pair as closed.
            if (fromClient & (POLLIN | POLLHUP | POLLERR)) {
                alive = pass(p.client, p.server) > 0;
                // Worked example: the client sends a query (count 1, clientSpokeLast true), sends
                // a second packet before any reply (no count), the server answers (false), and the
                // client's next query makes count 2.
                if (alive && !p.clientSpokeLast)
                    ++m_roundTrips;
                p.clientSpokeLast = true;
            }
            // The server side is skipped once the client side has closed the pair.
            if (alive && (fromServer & (POLLIN | POLLHUP | POLLERR))) {
                alive = pass(p.server, p.client) > 0;
                p.clientSpokeLast = false;
            }
            // Open pairs are copied into open and swapped in; closed pairs have both sockets
            // closed and are dropped.
            if (alive) {
                open.push_back(p);
            } else {
                close(p.client);
                close(p.server);
            }
        }
        pairs.swap(open);
    }
    // After stopping, the loop closes whatever pairs were still open.
    for (const Pair& p : pairs) {
        close(p.client);
        close(p.server);
    }
}
