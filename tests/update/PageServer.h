#pragma once
// A tiny HTTP server on 127.0.0.1 for the update check's tests. It answers
// every request the same way: with a page, not at all, or with a body that
// never seems to end. It runs on the thread that made it.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>

namespace kelmora::test {

class PageServer {
public:
    enum class Mode {
        Answer,   // status and body, then close
        Hang,     // read the request, never answer
        Trickle,  // headers, then one byte of body every 100 ms, forever
        Endless,  // headers announcing endlessBytes, then as fast as the client reads
        // Header lines as fast as the client reads, until headerBytes of them
        // are sent or headerMs have passed; then the end of the head and body.
        EndlessHeaders,
        // Headers announcing dripAnnounced bytes of body (the body's size when
        // negative), then the body dripBytes at a time every 20 ms; after
        // the last piece the connection closes when dripThenClose, else it
        // stays open with nothing more coming.
        Drip,
    };

    Mode mode = Mode::Answer;
    QByteArray status = "200 OK";
    QByteArray body;
    QByteArray reply;  // Answer: when set, sent as it is instead of status and body
    qint64 endlessBytes = 64 * 1024 * 1024;
    qint64 headerBytes = 32 * 1024 * 1024;
    int headerMs = 4000;
    qint64 dripAnnounced = -1;
    int dripBytes = 16;
    bool dripThenClose = true;

    QList<QByteArray> requests;       // the head of every request, as received
    std::function<void()> onRequest;  // runs when a request head is complete
    qint64 bodyBytesSent = 0;         // Endless and Trickle: body bytes handed to the socket
    qint64 headerBytesSent = 0;       // EndlessHeaders: header bytes handed to the socket
    int clientsGone = 0;              // connections the client closed or aborted

    PageServer() {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) serve(s);
        });
    }

    bool listen() { return server_.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return server_.serverPort(); }
    QByteArray address(const QByteArray& path = "/ruanjian/qivantu.html") const {
        return "http://127.0.0.1:" + QByteArray::number(port()) + path;
    }

    // An address on 127.0.0.1 where nobody listens.
    static QByteArray refusedAddress() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return "http://127.0.0.1:" + QByteArray::number(port) + "/ruanjian/qivantu.html";
    }

private:
    void serve(QTcpSocket* s) {
        auto head = std::make_shared<QByteArray>();
        QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
            ++clientsGone;
            s->deleteLater();
        });
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, head] {
            if (head->endsWith("\r\n\r\n")) {
                s->readAll();
                return;
            }
            *head += s->readAll();
            if (!head->contains("\r\n\r\n")) return;
            requests.append(*head);
            if (onRequest) onRequest();
            answer(s);
        });
    }

    void answer(QTcpSocket* s) {
        switch (mode) {
        case Mode::Answer:
            if (!reply.isEmpty()) {
                s->write(reply);
                s->disconnectFromHost();
                break;
            }
            s->write("HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            s->disconnectFromHost();
            break;
        case Mode::Hang: break;
        case Mode::Trickle: {
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
            auto* timer = new QTimer(s);
            QObject::connect(timer, &QTimer::timeout, s, [this, s] {
                s->write("x");
                ++bodyBytesSent;
            });
            timer->start(100);
            break;
        }
        case Mode::Endless: {
            s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(endlessBytes) + "\r\n\r\n");
            auto more = [this, s] {
                const QByteArray chunk(64 * 1024, 'x');
                while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 256 * 1024 &&
                       bodyBytesSent < endlessBytes) {
                    const qint64 n = qMin<qint64>(chunk.size(), endlessBytes - bodyBytesSent);
                    s->write(chunk.constData(), n);
                    bodyBytesSent += n;
                }
            };
            QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
            more();
            break;
        }
        case Mode::Drip: {
            const qint64 announced = dripAnnounced < 0 ? body.size() : dripAnnounced;
            s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(announced) + "\r\n\r\n");
            auto* timer = new QTimer(s);
            QObject::connect(timer, &QTimer::timeout, s, [this, s, timer] {
                if (bodyBytesSent < body.size()) {
                    const QByteArray piece = body.mid(bodyBytesSent, dripBytes);
                    s->write(piece);
                    bodyBytesSent += piece.size();
                    return;
                }
                timer->stop();
                if (dripThenClose) s->disconnectFromHost();
            });
            timer->start(20);
            break;
        }
        case Mode::EndlessHeaders: {
            s->write("HTTP/1.1 200 OK\r\n");
            auto started = std::make_shared<QElapsedTimer>();
            started->start();
            auto more = [this, s, started] {
                const QByteArray line = "X-Filler: " + QByteArray(100, 'h') + "\r\n";
                QByteArray lines;
                for (int i = 0; i < 512; ++i) lines += line;
                while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 256 * 1024 &&
                       headerBytesSent < headerBytes) {
                    if (started->elapsed() >= headerMs) headerBytesSent = headerBytes;
                    s->write(lines);
                    headerBytesSent += lines.size();
                    if (headerBytesSent >= headerBytes) {
                        s->write("Content-Length: " + QByteArray::number(body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + body);
                        s->disconnectFromHost();
                    }
                }
            };
            QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
            more();
            break;
        }
        }
    }

    QTcpServer server_;
};

}  // namespace kelmora::test
