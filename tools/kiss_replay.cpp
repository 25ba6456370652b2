// SPDX-License-Identifier: GPL-3.0-or-later
// kiss-replay: serves a KISS capture file as a KISS TCP server on 127.0.0.1,
// for demonstrations and tests of live decoding.
//
//   kiss-replay [--port N] [--speed N | --burst] [--once] FILE
//
// Every client that connects gets the file from its start. Frames go out at
// the pace of the file's timestamp frames (both the 28-byte kind with a
// "YYYY-MM-DD HH:MM:SS" time and the 9-byte kind with milliseconds), each
// timestamp frame together with the frames after it; --speed N plays N times
// as fast, --burst sends everything at once. The connection stays open after
// the last frame, as a modem's does between passes; with --once the program
// closes it and ends once the first client has had the whole file.
// The port actually used (see --port 0) is printed on stdout.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// A piece of the file and when it goes out, in milliseconds after the first
// timestamp frame.
struct Piece {
  qsizetype begin;
  qsizetype end;
  qint64 due_ms;
};

// The reception time of a timestamp frame, unescaped with its type byte.
std::optional<qint64> stamp_ms(const QByteArray& frame) {
  if (frame.isEmpty() || static_cast<unsigned char>(frame[0]) != 9) return std::nullopt;
  if (frame.size() == 28) {
    const QString text = QString::fromLatin1(frame.mid(1, 19));
    const QDate date = QDate::fromString(text.left(10), "yyyy-MM-dd");
    const QTime time = QTime::fromString(text.mid(11), "HH:mm:ss");
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
  }
  if (frame.size() == 9) {
    quint64 ms = 0;
    for (int i = 1; i < 9; ++i) ms = (ms << 8) | static_cast<unsigned char>(frame[i]);
    if (ms > 253402300799999ULL) return std::nullopt;
    return static_cast<qint64>(ms);
  }
  return std::nullopt;
}

// Cuts the file at its timestamp frames: each piece starts with one (the
// first piece with the file's start) and is due at its time.
std::vector<Piece> schedule(const QByteArray& file) {
  std::vector<Piece> pieces{{0, 0, 0}};
  std::optional<qint64> first;
  qsizetype i = 0;
  const qsizetype n = file.size();
  while (i < n) {
    if (static_cast<unsigned char>(file[i]) != 0xC0) {
      ++i;
      continue;
    }
    const qsizetype open = i;
    qsizetype close = file.indexOf('\xC0', open + 1);
    if (close < 0) close = n;
    QByteArray frame;
    for (qsizetype k = open + 1; k < close; ++k) {
      const auto b = static_cast<unsigned char>(file[k]);
      if (b == 0xDB && k + 1 < close) {
        const auto c = static_cast<unsigned char>(file[k + 1]);
        if (c == 0xDC || c == 0xDD) {
          frame += static_cast<char>(c == 0xDC ? 0xC0 : 0xDB);
          ++k;
          continue;
        }
      }
      frame += static_cast<char>(b);
    }
    if (const std::optional<qint64> t = stamp_ms(frame)) {
      if (!first) first = *t;
      pieces.back().end = open;
      pieces.push_back({open, open, std::max<qint64>(pieces.back().due_ms, *t - *first)});
    }
    i = close + 1;
  }
  pieces.back().end = n;
  return pieces;
}

class Replay : public QObject {
 public:
  Replay(QTcpSocket* client, const QByteArray& file, const std::vector<Piece>& pieces, double speed,
         bool burst, bool once)
      : client_(client), file_(file), pieces_(pieces), speed_(speed), burst_(burst), once_(once) {
    clock_.start();
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { step(); });
    connect(client, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
    step();
  }

 private:
  void step() {
    if (!client_) return;
    const double now = static_cast<double>(clock_.elapsed()) * speed_;
    while (next_ < pieces_.size() && (burst_ || pieces_[next_].due_ms <= now)) {
      const Piece& p = pieces_[next_++];
      client_->write(file_.constData() + p.begin, p.end - p.begin);
    }
    if (next_ < pieces_.size()) {
      const double wait = (static_cast<double>(pieces_[next_].due_ms) - now) / speed_;
      timer_.start(static_cast<int>(std::max(1.0, std::min(wait, 1e9))));
      return;
    }
    std::fprintf(stderr, "kiss-replay: %lld bytes sent\n", static_cast<long long>(file_.size()));
    if (once_) {
      client_->disconnectFromHost();
      QObject::connect(client_, &QTcpSocket::disconnected, qApp, &QCoreApplication::quit);
      if (client_->state() == QAbstractSocket::UnconnectedState) QCoreApplication::quit();
    }
  }

  QPointer<QTcpSocket> client_;
  const QByteArray& file_;
  const std::vector<Piece>& pieces_;
  double speed_;
  bool burst_;
  bool once_;
  QElapsedTimer clock_;
  QTimer timer_;
  std::size_t next_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("kiss-replay");
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Serves a KISS capture file as a KISS TCP server on 127.0.0.1, at the pace of its "
      "timestamp frames.");
  parser.addHelpOption();
  const QCommandLineOption port_opt("port", "TCP port (default 8001; 0: any free port).", "N",
                                    "8001");
  const QCommandLineOption speed_opt("speed", "Play N times as fast.", "N", "1");
  const QCommandLineOption burst_opt("burst", "Send the whole file at once.");
  const QCommandLineOption once_opt("once", "End after the first client has had the whole file.");
  parser.addOptions({port_opt, speed_opt, burst_opt, once_opt});
  parser.addPositionalArgument("FILE", "The KISS capture file (.kss).");
  parser.process(app);
  const QStringList args = parser.positionalArguments();
  bool port_ok = false, speed_ok = false;
  const uint port = parser.value(port_opt).toUInt(&port_ok);
  const double speed = parser.value(speed_opt).toDouble(&speed_ok);
  if (args.size() != 1 || !port_ok || port > 65535 || !speed_ok || speed <= 0) {
    std::fputs(qPrintable(parser.helpText()), stderr);
    return 2;
  }
  QFile f(args[0]);
  if (!f.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "kiss-replay: %s could not be read\n", qPrintable(args[0]));
    return 1;
  }
  const QByteArray file = f.readAll();
  const std::vector<Piece> pieces = schedule(file);

  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
    std::fprintf(stderr, "kiss-replay: port %u: %s\n", port, qPrintable(server.errorString()));
    return 1;
  }
  std::printf("%u\n", server.serverPort());
  std::fflush(stdout);
  std::fprintf(stderr, "kiss-replay: serving %s on 127.0.0.1:%u\n", qPrintable(args[0]),
               server.serverPort());
  const bool burst = parser.isSet(burst_opt);
  const bool once = parser.isSet(once_opt);
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* client = server.nextPendingConnection()) {
      new Replay(client, file, pieces, speed, burst, once);
    }
  });
  return app.exec();
}
