/*
 * Relays TCP connections on the loopback to an upstream port from one background thread, and lets
 * a test break them: lose the answer to a chosen statement, hold answers back, or close links.
 * Each accepted client gets a Link with its own upstream socket, and run polls all of them, plus
 * the listener and a wake pipe, in one loop. Calls from the test set atomics or the mutex-guarded
 * watched statement, then write a byte to the pipe so poll returns at once rather than after its
 * 200 ms timeout. cutAll and cutClientSides then wait until run has done the cut and reset cut_ to
 * 0.
 */
#include "support/loopbackproxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace dorvik::test {
namespace {

struct Link {
    int client = -1;
    int server = -1;         // -1: a silent server, or the server side kept after a client cut
    bool losing = false;     // the watched statement went out; its answer is not passed on
};

// Resetting to -1 makes a second close of the same end harmless, and lets the erase_if in run see
// which sides are gone.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Returns -1 when nothing listens on the port. The caller keeps that as a Link with no server
// side.
int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send may take fewer bytes than asked, so this loops on the rest. It returns false on an error or
// a zero-byte send.
bool sendAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

// The address has port 0, so the kernel picks a free port, and getsockname reads the chosen one
// back into `port`.
int listenOnLoopback(int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 16) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        throw std::runtime_error("cannot listen on the loopback");
    port = ntohs(a.sin_port);
    return listener;
}

LoopbackProxy::LoopbackProxy(int upstreamPort) : upstream_(upstreamPort) {
    listener_ = listenOnLoopback(port_);
    int pipe[2];
    // The pipe exists only to wake run's poll: wake writes one byte and run reads it away.
    if (::pipe(pipe) != 0) throw std::runtime_error("the loopback proxy cannot make its pipe");
    wakeRead_ = pipe[0];
    wakeWrite_ = pipe[1];
    thread_ = std::thread([this] { run(); });
}

LoopbackProxy::~LoopbackProxy() {
    // stop_ is set before the wake, so the loop sees it on the pass the wake starts.
    stop_ = true;
    wake();
    thread_.join();
    closeFd(listener_);
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
}

void LoopbackProxy::wake() {
    const char c = 0;
    (void)!::write(wakeWrite_, &c, 1);
}

void LoopbackProxy::loseAnswerTo(const QByteArray& head, bool deliver) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A query goes out as the command byte 3 followed by its text.
    watched_ = '\x03' + head;
    deliverWatched_ = deliver;
}

void LoopbackProxy::stall(bool on) {
    stalled_ = on;
    wake();
}

// Busy-waits in 5 ms steps until run has closed the links and reset cut_, so on return every link
// is already closed.
void LoopbackProxy::cutAll() {
    cut_ = 1;
    wake();
    while (cut_ != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void LoopbackProxy::cutClientSides() {
    cut_ = 2;
    wake();
    while (cut_ != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void LoopbackProxy::run() {
    std::vector<Link> links;
    char buffer[65536];
    while (!stop_) {
        // Cuts are done at the top of the loop, before the poll set is built, so no closed
        // descriptor is polled. Cut 2 keeps the server end open, and its session stays alive
        // upstream.
        if (const int cut = cut_.load()) {
            for (Link& l : links) {
                closeFd(l.client);
                if (cut == 1) closeFd(l.server);
            }
            cut_ = 0;
        }
        // The poll set is laid out as: index 0 the wake pipe, 1 the listener, then for link i the
        // client at 2+2i and the server at 3+2i (link 1 at 4 and 5). Closed ends stay in the set
        // as -1, which poll skips, so the indexes keep matching links.
        std::vector<pollfd> fds{{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Link& l : links) {
            fds.push_back({l.client, short(l.client >= 0 ? POLLIN : 0), 0});
            // A stalled server's answers wait in the socket; a kept server side is only watched for its end.
            fds.push_back({l.server, short(l.server >= 0 && (!stalled_ || l.client < 0) ? POLLIN : 0), 0});
        }
        if (::poll(fds.data(), nfds_t(fds.size()), 200) < 0) continue;
        // The pipe is drained in full so that several wakes do not keep poll returning.
        if (fds[0].revents) (void)!::read(wakeRead_, buffer, sizeof buffer);
        if (fds[1].revents & POLLIN) {
            Link l;
            l.client = ::accept(listener_, nullptr, nullptr);
            // With no upstream, server stays -1 and the link only swallows what the client sends.
            if (upstream_ > 0) l.server = connectTo(upstream_);
            if (l.client >= 0) links.push_back(l);
        }
        // A link accepted on this pass has no poll entries yet; the size check leaves it for the
        // next pass.
        for (size_t i = 0; i < links.size() && 2 + 2 * i + 1 < fds.size(); ++i) {
            Link& l = links[i];
            const short fromClient = fds[2 + 2 * i].revents, fromServer = fds[2 + 2 * i + 1].revents;
            if (l.client >= 0 && fromClient) {
                const ssize_t n = ::recv(l.client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    closeFd(l.client);
                    closeFd(l.server);
                    continue;
                }
                bool deliver = true;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // The match is looked for within one received chunk only, and it is cleared
                    // once found, so only one statement is watched for each loseAnswerTo call.
                    if (!watched_.isEmpty() && QByteArray(buffer, n).contains(watched_)) {
                        l.losing = true;
                        deliver = deliverWatched_;
                        watched_.clear();
                    }
                }
                if (upstream_ <= 0) continue; // a silent server reads and says nothing
                if (!deliver) {
                    closeFd(l.client);
                    closeFd(l.server);
                    continue;
                }
                if (l.server < 0 || !sendAll(l.server, buffer, n)) closeFd(l.client);
            }
            if (l.server >= 0 && fromServer) {
                const ssize_t n = ::recv(l.server, buffer, sizeof buffer, 0);
                // Once a link has sent the watched statement, any answer or close from the server
                // closes both ends, so the client sees the link drop instead of the answer.
                if (n <= 0 || l.losing) {
                    closeFd(l.client);
                    closeFd(l.server);
                    continue;
                }
                // The client side was cut: server bytes are read and dropped until the server
                // closes, which then closes the link.
                if (l.client < 0) continue;
                if (!sendAll(l.client, buffer, n)) closeFd(l.client);
            }
        }
        // A link is dropped only when both of its ends are closed.
        std::erase_if(links, [](const Link& l) { return l.client < 0 && l.server < 0; });
    }
    // On stop, every remaining end is closed before the thread ends.
    for (Link& l : links) {
        closeFd(l.client);
        closeFd(l.server);
    }
}

} // namespace dorvik::test
