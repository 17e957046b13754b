/*
 * Runs a TCP proxy for tests that sits between a client and a database server on loopback. It
 * counts connections and bytes, groups traffic into turns, and can hold each turn back by a delay.
 * The constructor binds a listener to a free loopback port and starts one relay thread running
 * State::run. That thread polls a wake pipe, the listener and both sockets of each Link; the
 * destructor writes to the pipe and joins it. Only the relay thread touches the links, while the
 * mutex guards counts, turns and delay, which the public accessors copy out under it. A turn
 * starts when the client sends after the server has answered, and records its byte count and its
 * first 32-bit word in host order.
 */
#include "CountingProxy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorlu::testing {
namespace {

using Clock = std::chrono::steady_clock;

// One socket, closed with its owner.
class Socket {
public:
    Socket() = default;
    // Takes ownership of fd; a failed call's -1 gives a socket that tests false.
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { reset(); }
    // A move leaves the source at -1, so only one object ever closes the descriptor.
    Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Socket& operator=(Socket&& other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Must be called right after the failing call, since the message reads errno.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error("counting proxy: " + what + ": " + std::strerror(errno));
}

// Link sockets are non-blocking so a slow side cannot stall the single relay loop.
void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Disables Nagle's algorithm so small protocol messages go out at once and turn timing reflects
// the configured delay.
void setNoDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A client's connection and the proxy's own connection to the server for it.
struct Link {
    Socket client;
    Socket server;
    bool serverAnswered = true; // so the client's first send starts a turn
    // Bytes read from the client and not yet sent to the server; they wait here until releaseAt.
    std::string toServer;
    std::string toClient;
    // Set to now plus delay when a turn starts; toServer is not sent before it.
    Clock::time_point releaseAt{};
    // Set when either side ends or errs; the link is drained and erased at the end of that round.
    bool closing = false;
};

} // namespace

struct CountingProxy::State {
    std::string host;
    int serverPort = 0;
    Socket listener;
    int port = 0;
    // The destructor writes to wake[1]; run polls wake[0] and returns on any event there.
    int wake[2] = {-1, -1};
    std::thread relay;

    mutable std::mutex mutex;
    Counts counts;
    std::vector<Turn> turns;
    std::chrono::milliseconds delay{0};

    // The listener closes itself through Socket; the pipe ends are closed here.
    ~State()
    {
        if (wake[0] >= 0)
            ::close(wake[0]);
        if (wake[1] >= 0)
            ::close(wake[1]);
    }

    // Connects blocking and only then makes the socket non-blocking. A failed connect returns an
    // empty socket so the caller drops the client, while an unresolvable host throws.
    Socket connectToServer() const
    {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.c_str(), std::to_string(serverPort).c_str(), &hints, &found) != 0 || !found)
            fail("cannot resolve " + host);
        Socket socket(::socket(found->ai_family, found->ai_socktype, found->ai_protocol));
        const int connected = socket ? ::connect(socket.get(), found->ai_addr, found->ai_addrlen) : -1;
        ::freeaddrinfo(found);
        if (connected != 0)
            return {};
        setNoDelay(socket.get());
        setNonBlocking(socket.get());
        return socket;
    }

    // Repeats a non-blocking recv or send while it moves bytes (handed to `moved`) or is
    // interrupted, until `done`. True when the socket has nothing more to do for now, false at
    // its end or on an error.
    template <typename Io, typename Moved, typename Done>
    static bool repeatIo(Io io, Moved moved, Done done)
    {
        // A positive count is handed on and repeated, and EINTR is retried. End of stream (0) or
        // another error returns false, and EAGAIN returns true.
        while (!done()) {
            const ssize_t n = io();
            if (n > 0) {
                moved(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
        return true;
    }

    // Reads what the socket has; false at its end or on an error.
    static bool readInto(int fd, std::string& out, std::size_t& count)
    {
        char buffer[65536];
        // count restarts at zero so the caller sees only this call's bytes; done never holds, so
        // reading stops only when the socket is empty.
        count = 0;
        return repeatIo([&] { return ::recv(fd, buffer, sizeof buffer, 0); },
                        [&](std::size_t n) {
                            out.append(buffer, n);
                            count += n;
                        },
                        [] { return false; });
    }

    // Sends what it can of `data`, dropping what went; false on an error.
    static bool writeFrom(int fd, std::string& data)
    {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; erasing what went leaves data
        // holding only what is still unsent.
        return repeatIo([&] { return ::send(fd, data.data(), data.size(), MSG_NOSIGNAL); },
                        [&](std::size_t n) { data.erase(0, n); }, [&] { return data.empty(); });
    }

    // offset is where this read's bytes begin in toServer, so the first word taken belongs to the
    // new turn even when earlier bytes still wait there.
    void clientSent(Link& link, std::size_t offset, std::size_t bytes)
    {
        std::lock_guard lock(mutex);
        counts.bytesToServer += bytes;
        // While the server has not answered, further client bytes are added to the latest turn
        // instead of starting one.
        if (!link.serverAnswered) {
            if (!turns.empty())
                turns.back().bytes += bytes;
            return;
        }
        // A new turn: the server has answered since the client last sent.
        link.serverAnswered = false;
        // The delay is read once per turn, so setDelay affects only turns started after it.
        link.releaseAt = Clock::now() + delay;
        ++counts.turns;
        Turn turn;
        turn.bytes = bytes;
        const std::string& sent = link.toServer;
        // A first read shorter than four bytes leaves firstWord at its default; otherwise bytes 00
        // 00 00 34 give 52.
        if (sent.size() >= offset + 4) {
            std::uint32_t word = 0;
            std::memcpy(&word, sent.data() + offset, 4);
            turn.firstWord = ntohl(word);
        }
        turns.push_back(turn);
    }

    void run()
    {
        std::vector<std::unique_ptr<Link>> links;
        for (;;) {
            // Rebuilt each round: index 0 is the wake pipe, 1 the listener, then each link's
            // client and server at 2+2i and 3+2i.
            std::vector<pollfd> fds;
            fds.push_back({wake[0], POLLIN, 0});
            fds.push_back({listener.get(), POLLIN, 0});
            const Clock::time_point now = Clock::now();
            // -1 waits indefinitely. A held-back turn sets the timeout to the milliseconds until
            // the earliest releaseAt, rounded up so poll never wakes early: 2.3 ms away gives 3.
            int timeout = -1;
            for (const auto& link : links) {
                short toServerEvents = POLLIN;
                if (!link->toServer.empty()) {
                    if (link->releaseAt <= now) {
                        // POLLOUT is asked for only once the turn is released; otherwise a
                        // writable socket would wake poll at once on every round.
                        toServerEvents |= POLLOUT;
                    } else {
                        const auto wait =
                            std::chrono::ceil<std::chrono::milliseconds>(link->releaseAt - now).count();
                        timeout = timeout < 0 ? int(wait) : std::min(timeout, int(wait));
                    }
                }
                // The client is polled for writing only while data for it is pending.
                fds.push_back({link->client.get(), short(POLLIN | (link->toClient.empty() ? 0 : POLLOUT)), 0});
                fds.push_back({link->server.get(), toServerEvents, 0});
            }
            // EINTR retries the round; any other poll error ends the relay thread.
            if (::poll(fds.data(), fds.size(), timeout) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[0].revents)
                return; // stopping
            // A link accepted below was not polled: its turn comes in the next round.
            const std::size_t polled = links.size();
            if (fds[1].revents & POLLIN) {
                Socket client(::accept(listener.get(), nullptr, nullptr));
                if (client) {
                    // When the server connection fails, the accepted client is closed as its
                    // Socket leaves scope and is never counted.
                    Socket server = connectToServer();
                    if (server) {
                        setNoDelay(client.get());
                        setNonBlocking(client.get());
                        auto link = std::make_unique<Link>();
                        link->client = std::move(client);
                        link->server = std::move(server);
                        links.push_back(std::move(link));
                        std::lock_guard lock(mutex);
                        ++counts.connections;
                        ++counts.openConnections;
                    }
                }
            }
            // Only the links that existed before the accept have entries in fds.
            for (std::size_t i = 0; i < polled; ++i) {
                Link& link = *links[i];
                const pollfd& client = fds[2 + 2 * i];
                const pollfd& server = fds[3 + 2 * i];
                std::size_t bytes = 0;
                // POLLHUP and POLLERR also trigger a read, so the end of stream or the error is
                // seen through recv.
                if (client.revents & (POLLIN | POLLHUP | POLLERR)) {
                    const std::size_t offset = link.toServer.size();
                    const bool open = readInto(link.client.get(), link.toServer, bytes);
                    if (bytes > 0)
                        clientSent(link, offset, bytes);
                    if (!open)
                        link.closing = true;
                }
                if (server.revents & (POLLIN | POLLHUP | POLLERR)) {
                    const bool open = readInto(link.server.get(), link.toClient, bytes);
                    if (bytes > 0) {
                        std::lock_guard lock(mutex);
                        counts.bytesToClient += bytes;
                        // Any bytes from the server mark the turn answered, so the client's next
                        // send begins a new turn.
                        link.serverAnswered = true;
                    }
                    if (!open)
                        link.closing = true;
                }
                // Only traffic to the server waits for releaseAt; traffic to the client is passed
                // on at once.
                if (!link.toServer.empty() && link.releaseAt <= Clock::now() &&
                    !writeFrom(link.server.get(), link.toServer))
                    link.closing = true;
                if (!link.toClient.empty() && !writeFrom(link.client.get(), link.toClient))
                    link.closing = true;
            }
            // A side that closed ends the link, once what it sent has been passed on.
            for (auto& link : links) {
                if (!link->closing)
                    continue;
                // Both sockets are made blocking so that what is still buffered is sent in full
                // before the link is erased; a failed send is ignored as the link goes anyway.
                for (auto [socket, data] : {std::pair{&link->client, &link->toClient}, std::pair{&link->server, &link->toServer}}) {
                    ::fcntl(socket->get(), F_SETFL, ::fcntl(socket->get(), F_GETFL) & ~O_NONBLOCK);
                    writeFrom(socket->get(), *data);
                }
            }
            // Erasing a link closes both its sockets; openConnections drops by the number erased.
            const auto closed = std::erase_if(links, [](const std::unique_ptr<Link>& link) { return link->closing; });
            if (closed > 0) {
                std::lock_guard lock(mutex);
                counts.openConnections -= closed;
            }
        }
    }
};

// The listener binds to port 0 on loopback so the system picks a free port, which getsockname then
// reads back.
CountingProxy::CountingProxy(const std::string& serverHost, int serverPort) : state_(std::make_unique<State>())
{
    state_->host = serverHost;
    state_->serverPort = serverPort;
    if (::pipe(state_->wake) != 0)
        fail("pipe");
    state_->listener = Socket(::socket(AF_INET, SOCK_STREAM, 0));
    if (!state_->listener)
        fail("socket");
    const int on = 1;
    ::setsockopt(state_->listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(state_->listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        fail("bind");
    if (::listen(state_->listener.get(), 16) != 0)
        fail("listen");
    socklen_t length = sizeof address;
    ::getsockname(state_->listener.get(), reinterpret_cast<sockaddr*>(&address), &length);
    state_->port = ntohs(address.sin_port);
    // The thread holds a raw State pointer; the destructor joins it before state_ is destroyed.
    state_->relay = std::thread([state = state_.get()] { state->run(); });
}

CountingProxy::~CountingProxy()
{
    const char stop = 1;
    // Any byte on the pipe makes run return; the write's result is ignored and the join waits for
    // the thread to finish.
    [[maybe_unused]] const ssize_t written = ::write(state_->wake[1], &stop, 1);
    state_->relay.join();
}

int CountingProxy::port() const { return state_->port; }

void CountingProxy::setDelay(std::chrono::milliseconds perTurn)
{
    std::lock_guard lock(state_->mutex);
    state_->delay = perTurn;
}

CountingProxy::Counts CountingProxy::counts() const
{
    std::lock_guard lock(state_->mutex);
    return state_->counts;
}

// Polls the counts each millisecond; true once no proxied link is open, false if the timeout
// passes first.
bool CountingProxy::waitUntilClosed(std::chrono::milliseconds timeout) const
{
    const auto until = Clock::now() + timeout;
    while (counts().openConnections > 0) {
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<CountingProxy::Turn> CountingProxy::turns() const
{
    std::lock_guard lock(state_->mutex);
    return state_->turns;
}

// Clears byte and turn counts and recorded turns but keeps connection counts, since the links they
// describe still exist.
void CountingProxy::reset()
{
    std::lock_guard lock(state_->mutex);
    const Counts kept = state_->counts;
    state_->counts = {};
    state_->counts.connections = kept.connections;
    state_->counts.openConnections = kept.openConnections;
    state_->turns.clear();
}

} // namespace vorlu::testing
