#pragma once

#include <QByteArray>
#include <mutex>
#include <thread>

namespace dorvik::test {

// A database server on 127.0.0.1 that only greets: it sends the protocol's handshake naming
// `plugin` as its authentication method (offering TLS or not), optionally answers the client's
// login with a switch to `switchTo`, and keeps every byte the client sends. For showing what a
// client gives away to a server that asks for more than it should.
class FakeDbServer {
public:
    FakeDbServer(const QByteArray& plugin, bool offersTls, const QByteArray& switchTo = {});
    ~FakeDbServer();
    FakeDbServer(const FakeDbServer&) = delete;
    FakeDbServer& operator=(const FakeDbServer&) = delete;

    int port() const { return port_; }
    // Everything the client sent so far.
    QByteArray received() const;

private:
    void run();

    QByteArray plugin_, switchTo_;
    bool offersTls_;
    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    QByteArray received_;
    std::thread thread_;
};

} // namespace dorvik::test
