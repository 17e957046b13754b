// The counting relay, against a plain TCP peer of the test's own and against the loopback
// Firebird server: a turn is a client's send after the server has answered, however many sends
// and segments make it; bytes are counted each way; the delay holds every turn back.

#include "CountingProxy.h"

#include "TestDatabase.h"
#include "data/Connection.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

using vorlu::testing::CountingProxy;

namespace {

using Clock = std::chrono::steady_clock;

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

int listenOnLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 4);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void sendAll(int fd, const std::string& data) { ASSERT_EQ(::send(fd, data.data(), data.size(), 0), ssize_t(data.size())); }

// Reads exactly `count` bytes.
std::string receive(int fd, std::size_t count)
{
    std::string data(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::recv(fd, data.data() + done, count - done, 0);
        if (n <= 0)
            return data.substr(0, done);
        done += static_cast<std::size_t>(n);
    }
    return data;
}

// The client's side of a conversation through the proxy with a peer that answers each request.
struct Conversation {
    int peerPort = 0;
    Fd peerListener{listenOnLoopback(peerPort)};
    CountingProxy proxy{"127.0.0.1", peerPort};
    Fd client{connectTo(proxy.port())};
    Fd peer{::accept(peerListener.get(), nullptr, nullptr)};
};

TEST(CountingProxy, countsTurnsNotSends)
{
    Conversation c;
    ASSERT_GE(c.client.get(), 0);
    ASSERT_GE(c.peer.get(), 0);

    // One turn of two sends: the server answers only after both.
    sendAll(c.client.get(), std::string("\0\0\0\x13" "abcd", 8));
    sendAll(c.client.get(), "efgh");
    EXPECT_EQ(receive(c.peer.get(), 12), std::string("\0\0\0\x13" "abcdefgh", 12));
    sendAll(c.peer.get(), "ok");
    EXPECT_EQ(receive(c.client.get(), 2), "ok");

    // The second turn, answered in two pieces.
    sendAll(c.client.get(), std::string("\0\0\0\x41", 4));
    EXPECT_EQ(receive(c.peer.get(), 4).size(), 4u);
    sendAll(c.peer.get(), "row1");
    sendAll(c.peer.get(), "row2");
    EXPECT_EQ(receive(c.client.get(), 8), "row1row2");

    const CountingProxy::Counts counts = c.proxy.counts();
    EXPECT_EQ(counts.turns, 2u);
    EXPECT_EQ(counts.bytesToServer, 16u);
    EXPECT_EQ(counts.bytesToClient, 10u);
    EXPECT_EQ(counts.connections, 1u);
    EXPECT_EQ(counts.openConnections, 1u);
    const auto turns = c.proxy.turns();
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0].firstWord, 0x13u);
    EXPECT_EQ(turns[0].bytes, 12u);
    EXPECT_EQ(turns[1].firstWord, 0x41u);
    EXPECT_EQ(turns[1].bytes, 4u);

    c.proxy.reset();
    EXPECT_EQ(c.proxy.counts().turns, 0u);
    EXPECT_TRUE(c.proxy.turns().empty());
}

TEST(CountingProxy, delaysEveryTurn)
{
    Conversation c;
    constexpr auto kDelay = std::chrono::milliseconds(40);
    c.proxy.setDelay(kDelay);
    const auto start = Clock::now();
    for (int turn = 0; turn < 3; ++turn) {
        sendAll(c.client.get(), "ping");
        ASSERT_EQ(receive(c.peer.get(), 4), "ping");
        sendAll(c.peer.get(), "pong");
        ASSERT_EQ(receive(c.client.get(), 4), "pong");
    }
    EXPECT_GE(Clock::now() - start, 3 * kDelay);
    EXPECT_EQ(c.proxy.counts().turns, 3u);
}

TEST(CountingProxy, closesWithEitherSide)
{
    Conversation c;
    sendAll(c.client.get(), "last");
    ASSERT_EQ(receive(c.peer.get(), 4), "last");
    sendAll(c.peer.get(), "bye");
    ::shutdown(c.peer.get(), SHUT_RDWR);
    // What the server said before it left still arrives; then the end.
    EXPECT_EQ(receive(c.client.get(), 3), "bye");
    char byte = 0;
    EXPECT_EQ(::recv(c.client.get(), &byte, 1, 0), 0);
    EXPECT_TRUE(c.proxy.waitUntilClosed(std::chrono::seconds(10)));
}

// A real client library through the proxy: an attach is a fixed number of turns. The client sends
// some requests without waiting for their answers; a small delay keeps the loopback answer from
// coming back before the client's next send, as on any real network.
TEST(CountingProxy, relaysTheDatabaseServer)
{
    VORLU_REQUIRE_TEST_SERVER();
    const vorlu::testing::ServerDatabase database;
    const std::string address = vorlu::testing::TestServer::address(); // host/port
    const auto slash = address.find('/');
    CountingProxy proxy(address.substr(0, slash), std::stoi(address.substr(slash + 1)));
    proxy.setDelay(std::chrono::milliseconds(5));
    const std::string path = database.location().substr(database.location().find(':') + 1);
    const std::string throughProxy = address.substr(0, slash) + "/" + std::to_string(proxy.port()) + ":" + path;

    std::uint64_t turns[2] = {};
    for (auto& count : turns) {
        proxy.reset();
        vorlu::data::Connection connection;
        connection.setDatabaseName(throughProxy);
        connection.open();
        connection.close();
        ASSERT_TRUE(proxy.waitUntilClosed(std::chrono::seconds(10)));
        count = proxy.counts().turns;
    }
    EXPECT_GT(turns[0], 2u);
    EXPECT_EQ(turns[0], turns[1]);
    EXPECT_EQ(proxy.counts().connections, 2u);
}

} // namespace
