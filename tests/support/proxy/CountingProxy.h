#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorlu::testing {

// A TCP relay on the loopback interface between a database client and its server, to measure
// what a conversation costs over a network. It counts the client's turns (a send after the server
// has answered, that is one round trip each) and the bytes each way, and can hold every turn back
// by a fixed delay, as a slow network does. It relays on a thread of its own; its methods may be
// called from any thread.
class CountingProxy {
public:
    struct Counts {
        std::uint64_t turns = 0;
        std::uint64_t bytesToServer = 0;
        std::uint64_t bytesToClient = 0;
        std::uint64_t connections = 0;     // made since the relay started
        std::uint64_t openConnections = 0; // not yet closed by either side
    };
    // One turn of the client: the first 32-bit word it sent (the operation, in a wire protocol
    // whose packets start with one) and the bytes of the turn.
    struct Turn {
        std::uint32_t firstWord = 0;
        std::size_t bytes = 0;
    };

    // Relays every connection made to port() to serverHost:serverPort.
    CountingProxy(const std::string& serverHost, int serverPort);
    ~CountingProxy();
    CountingProxy(const CountingProxy&) = delete;
    CountingProxy& operator=(const CountingProxy&) = delete;

    // The loopback port clients connect to.
    int port() const;
    // Added before each turn reaches the server; zero by default.
    void setDelay(std::chrono::milliseconds perTurn);

    Counts counts() const;
    // Waits until every connection has been closed and relayed to its end (what a client sends
    // as it leaves is counted by then); false when that takes longer than `timeout`.
    bool waitUntilClosed(std::chrono::milliseconds timeout) const;
    // The turns since the last reset, oldest first.
    std::vector<Turn> turns() const;
    void reset();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vorlu::testing
