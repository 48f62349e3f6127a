/*
 * Serves canned HTTP or HTTPS responses on the loopback, driven by Qt's event loop in the thread
 * that owns the WebServer, and makes throwaway TLS identities with the openssl command. Each
 * connection gathers its bytes in a buffer shared with its readyRead handler until the header
 * ends. answer then looks the path up in responses_, sends the response whole or one body byte per
 * timer tick, and disconnects. serverIdentity and strangerIdentity build their certificates on the
 * first call only. TrustedAuthority swaps Qt's default SSL configuration for one that also trusts
 * an authority, and restores the earlier one when it goes.
 */
#include "support/webserver.h"

#include <QFile>
#include <QProcess>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <stdexcept>

namespace dorvik::test {
namespace {

// Throws instead of returning empty bytes, so a missing certificate file fails the identity build
// at once.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

// A non-zero exit or a process that does not finish within waitForFinished's default 30 s throws,
// with openssl's error output in the message.
void openssl(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("openssl"), arguments);
    if (!p.waitForFinished() || p.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + p.readAllStandardError().toStdString());
}

// An authority and a server certificate for 127.0.0.1 signed by it, on elliptic-curve keys
// (quick to make).
TlsIdentity makeIdentity(const QString& name) {
    // The directory and its files are removed when this function returns, so each file is read
    // into memory before the return.
    QTemporaryDir dir;
    const QString ca = dir.filePath(QStringLiteral("ca")), server = dir.filePath(QStringLiteral("server"));
    const QStringList newKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                                QStringLiteral("-days"), QStringLiteral("30")};
    openssl(QStringList{"req", "-x509"} + newKey
            + QStringList{"-keyout", ca + ".key", "-out", ca + ".crt", "-subj", "/CN=" + name + " authority"});
    openssl(QStringList{"req", "-x509"} + newKey
            + QStringList{"-keyout", server + ".key", "-out", server + ".crt", "-subj", "/CN=127.0.0.1", "-CA",
                          ca + ".crt", "-CAkey", ca + ".key", "-addext", "subjectAltName=IP:127.0.0.1", "-addext",
                          "basicConstraints=critical,CA:FALSE"});
    return {QSslCertificate(fileBytes(server + ".crt")), QSslKey(fileBytes(server + ".key"), QSsl::Ec),
            QSslCertificate(fileBytes(ca + ".crt"))};
}

// Content-Length is taken from the body, and "Connection: close" matches the disconnect that
// follows each answer.
QByteArray response(const QByteArray& status, const QByteArray& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/octet-stream\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

const TlsIdentity& serverIdentity() {
    static const TlsIdentity identity = makeIdentity(QStringLiteral("Test"));
    return identity;
}

const TlsIdentity& strangerIdentity() {
    static const TlsIdentity identity = makeIdentity(QStringLiteral("Stranger"));
    return identity;
}

// previous_ is taken before the change, so nested instances restore correctly only when destroyed
// in reverse order.
TrustedAuthority::TrustedAuthority(const TlsIdentity& identity) : previous_(QSslConfiguration::defaultConfiguration()) {
    QSslConfiguration trusting = previous_;
    trusting.addCaCertificate(identity.authority);
    QSslConfiguration::setDefaultConfiguration(trusting);
}

TrustedAuthority::~TrustedAuthority() {
    QSslConfiguration::setDefaultConfiguration(previous_);
}

WebServer::WebServer(const TlsIdentity* identity) : https_(identity != nullptr) {
    if (identity) {
        // QSslServer derives from QTcpServer, so both kinds are held and used through the same
        // pointer.
        auto* tls = new QSslServer;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(identity->certificate);
        config.setPrivateKey(identity->key);
        // VerifyNone keeps the server from asking the client for a certificate.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->setSslConfiguration(config);
        server_.reset(tls);
    } else {
        server_ = std::make_unique<QTcpServer>();
    }
    // The port is chosen by the system; url reads it back with serverPort().
    if (!server_->listen(QHostAddress::LocalHost)) throw std::runtime_error("cannot listen on the loopback");
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(), [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            // Each socket deletes itself after its peer disconnects, and its handlers and any drip
            // timer go with it.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // The buffer is shared with the readyRead handler and lives as long as that handler;
            // bytes from several reads are joined in it.
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                *request += socket->readAll();
                // Only the end of the headers is awaited, so a request body is not waited for. A
                // silent server keeps appending and never answers.
                if (!request->contains("\r\n\r\n") || silent_) return;
                answer(socket, *request);
                request->clear();
            });
        }
    });
}

WebServer::~WebServer() = default;

void WebServer::serve(const QString& path, const QByteArray& body, const QByteArray& status) {
    serveRaw(path, response(status, body));
}

void WebServer::serveDripping(const QString& path, const QByteArray& body, int intervalMs) {
    // A dripped path is stored like a served one with "200 OK"; only the interval marks it for
    // byte-by-byte sending.
    serve(path, body);
    dripIntervals_[path] = intervalMs;
}

QString WebServer::url(const QString& path) const {
    return QStringLiteral("%1://127.0.0.1:%2%3").arg(https_ ? "https" : "http").arg(server_->serverPort()).arg(path);
}

void WebServer::answer(QTcpSocket* socket, const QByteArray& request) {
    lastRequest_ = request;
    // The path is the second space-separated token: "GET /a.pdf HTTP/1.1" gives "/a.pdf", any
    // query string included.
    const QString path = QString::fromUtf8(request.split(' ').value(1));
    requested_ << path;
    const QByteArray whole = responses_.value(path, response("404 Not Found", "<html><body>404 Not Found</body></html>"));
    if (!dripIntervals_.contains(path)) {
        socket->write(whole);
        socket->disconnectFromHost();
        return;
    }
    // +4 skips the blank line, so `whole.left(bodyStart)` is the full header block.
    const qsizetype bodyStart = whole.indexOf("\r\n\r\n") + 4;
    socket->write(whole.left(bodyStart));
    // The timer is parented to the socket, so it is deleted along with the socket.
    auto* drip = new QTimer(socket);
    // `rest` is copied into the handler and shrinks by one byte each tick: a 3-byte body at 100 ms
    // sends its last byte at 300 ms and disconnects on the tick at 400 ms.
    QObject::connect(drip, &QTimer::timeout, socket, [socket, drip, rest = whole.mid(bodyStart)]() mutable {
        if (rest.isEmpty()) {
            drip->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(rest.left(1));
        rest.remove(0, 1);
    });
    drip->start(dripIntervals_.value(path));
}

} // namespace dorvik::test
