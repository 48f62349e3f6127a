/*
 * Plays the server side of one login exchange on a loopback port, from a background thread. The
 * constructor binds a free port and starts run, which waits up to 10 s for a single client, sends
 * the greeting, optionally answers the client's first packet with a method switch, and appends
 * every received byte to received_ under mutex_. It stops when the client closes or stays quiet
 * for 5 s. received() copies that buffer for the test's thread, and the destructor shuts the
 * listener down before joining.
 */
#include "support/fakedbserver.h"

#include "support/loopbackproxy.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dorvik::test {
namespace {

// A frame is a 3-byte little-endian length, the sequence byte, then the payload: a 5-byte payload
// with sequence 0 gets the header 05 00 00 00.
QByteArray packet(const QByteArray& payload, char sequence) {
    QByteArray p;
    p.append(char(payload.size() & 0xff)).append(char((payload.size() >> 8) & 0xff)).append(char((payload.size() >> 16) & 0xff));
    p.append(sequence);
    return p + payload;
}

// Little-endian in `bytes` bytes: le(0x1234, 2) gives 34 12. Higher bytes are dropped.
QByteArray le(quint32 value, int bytes) {
    QByteArray out;
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xff));
    return out;
}

// Protocol 10 greeting: version, thread id, scramble, capabilities, plugin name.
QByteArray greeting(const QByteArray& plugin, bool offersTls) {
    // The capability word goes out in two halves: the low 16 bits follow the first scramble part,
    // and the high 16 bits come after the two-byte field below.
    quint32 caps = 0x1 | 0x4 | 0x8 | 0x200 | 0x2000 | 0x8000 | 0x10000 | 0x20000 | 0x80000;
    if (offersTls) caps |= 0x800;
    QByteArray p;
    p.append(char(10)).append("10.11.0-fake").append('\0');
    p.append(le(7, 4));
    p.append("abcdefgh").append('\0');
    p.append(le(caps & 0xffff, 2));
    p.append(char(0x21));
    p.append(le(0x0002, 2));
    p.append(le(caps >> 16, 2));
    p.append(char(21));
    p.append(QByteArray(10, '\0'));
    p.append("ijklmnopqrst").append('\0');
    p.append(plugin).append('\0');
    return packet(p, 0);
}

} // namespace

FakeDbServer::FakeDbServer(const QByteArray& plugin, bool offersTls, const QByteArray& switchTo)
    : plugin_(plugin), switchTo_(switchTo), offersTls_(offersTls) {
    listener_ = listenOnLoopback(port_);
    thread_ = std::thread([this] { run(); });
}

FakeDbServer::~FakeDbServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
}

QByteArray FakeDbServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void FakeDbServer::run() {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 10000) <= 0) return;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    const QByteArray hello = greeting(plugin_, offersTls_);
    ::send(client, hello.constData(), size_t(hello.size()), MSG_NOSIGNAL);
    // With no switchTo, the loop only records what the client sends.
    bool switched = switchTo_.isEmpty();
    for (;;) {
        pollfd link{client, POLLIN, 0};
        if (::poll(&link, 1, 5000) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        {
            std::lock_guard lock(mutex_);
            received_.append(buffer, n);
        }
        // The switch is sent once, after the first read, whatever that read held.
        if (!switched) {
            // "Use this method instead", as a server that wants the password in clear says.
            switched = true;
            // Sequence 2 follows the greeting's 0 and the client's reply at 1.
            const QByteArray request = packet(QByteArray(1, char(0xfe)) + switchTo_ + '\0' + "ijklmnopqrstabcdefgh" + '\0', 2);
            ::send(client, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        }
    }
    ::close(client);
}

} // namespace dorvik::test
