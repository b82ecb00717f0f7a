/*
 * Serves canned HTTP/1.1 replies on a loopback port the system picks. The constructor starts
 * listening and passes each new connection to Serve. Serve buffers that socket's bytes until a
 * blank line ends the request headers, records the path in Paths, and calls Respond, which picks
 * the reply by path. Url builds addresses on the chosen port. Accepting and reading only happen
 * while the test's Qt event loop runs.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for the download tests (any free port).

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// Answers GET requests by path: "/orders.json" the body, "/moved" a redirect to it, "/missing"
// 404, "/cut" a body shorter than announced, "/stall" headers and then nothing.
class TTestHttpServer {
 public:
  explicit TTestHttpServer(QByteArray body) : FBody(std::move(body)) {
    FServer.listen(QHostAddress::LocalHost, 0);
    // One newConnection signal can stand for several queued sockets, so all pending ones are
    // taken.
    QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = FServer.nextPendingConnection()) Serve(socket);
    });
  }
  QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(path); }
  QStringList Paths;

 private:
  void Serve(QTcpSocket* socket) {
    // The buffer is on the heap because both lambdas share it, and the disconnect handler frees
    // it.
    auto* request = new QByteArray;
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, request] {
      delete request;
      socket->deleteLater();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
      request->append(socket->readAll());
      if (!request->contains("\r\n\r\n")) return;
      // The path is the second space-separated word of the request line, so "GET /moved HTTP/1.1"
      // gives "/moved". Without a space, value(1) is empty and the reply is 404.
      const QByteArray path = request->split(' ').value(1);
      // Cleared so that a later request on the same socket starts with an empty buffer.
      request->clear();
      Paths.append(QString::fromLatin1(path));
      Respond(socket, path);
    });
  }
  void Respond(QTcpSocket* socket, const QByteArray& path) {
    if (path == "/orders.json") {
      socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(FBody.size()) + "\r\n\r\n" + FBody);
    } else if (path == "/moved") {
      socket->write("HTTP/1.1 302 Found\r\nLocation: /orders.json\r\nContent-Length: 0\r\n\r\n");
    } else if (path == "/cut") {
      // Announces 100000 bytes but sends 10 and closes the connection, so the client gets a
      // truncated body.
      socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + FBody.left(10));
      socket->flush();
      socket->disconnectFromHost();
    } else if (path == "/stall") {
      socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + FBody.left(10));
    } else {
      socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }
  }

  QTcpServer FServer;
  QByteArray FBody;
};
