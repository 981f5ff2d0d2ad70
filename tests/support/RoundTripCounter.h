// A loopback relay to a database server that counts the client's round trips.
#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

// Connections made to port() are passed on to the server unchanged. Each time a client speaks
// after the server has answered it (or speaks first) counts as one round trip, however many
// packets either side needs: the count is what a slower network multiplies.
class RoundTripCounter {
public:
    RoundTripCounter(const QString& serverHost, int serverPort);
    ~RoundTripCounter();
    RoundTripCounter(const RoundTripCounter&) = delete;
    RoundTripCounter& operator=(const RoundTripCounter&) = delete;

    // The relay's loopback port, 0 when it could not listen.
    int port() const { return m_port; }
    // Round trips of every connection so far.
    long roundTrips() const { return m_roundTrips.load(); }

private:
    void serve();

    QString m_serverHost;
    int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_roundTrips{0};
    std::thread m_thread;
};
