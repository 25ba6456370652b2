// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' live mode without a window, run as processes against a KISS
// server on 127.0.0.1 (a test server, and tools/kiss-replay).
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <regex>

#include "tests/live/test_server.h"
#include "tests/support/kiss_stream.h"
#include "tests/support/tempdir.h"

namespace k2 {
namespace {

using testing::kiss_frame;
using testing::kiss_timestamp;
using testing::read_file;
using testing::TempDir;
using testing::TestServer;
using testing::varied_frame;
using testing::wait_until;

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// A program run with its own settings folder, whose conf.ini sends capture
// files to `captures`.
struct Program {
  Program(const std::string& name, const QStringList& args) {
    const std::string config = dir.file("config/" + name);
    std::filesystem::create_directories(config);
    // The settings folder must exist before conf.ini is written into it. Its CAPTURE_PATH makes
    // capture_file() look in a known place.
    dir.write("config/" + name + "/conf.ini", "CAPTURE_PATH=" + captures() + "\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed UTF-8 C locale keeps the program's text and number output the same on every machine.
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("XDG_CONFIG_HOME", q(dir.file("config")));
    env.insert("HOME", q(dir.file("home")));
    // With the display variables removed, the run has no display to open a window on.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.start(q(std::string(K2_BIN_DIR) + "/" + name), args);
    process.waitForStarted();
  }
  ~Program() {
    // A test that fails early leaves the child running, so it is killed and reaped here before the
    // TempDir it writes into goes away.
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
    }
  }
  std::string captures() const { return dir.file("captures"); }
  // Waits for the end (events handled meanwhile): the exit code, or -1.
  int finish(int ms = 20000) {
    // The result is -1 on timeout and also on a crash or a death by signal, since those are not a
    // NormalExit. The output is read after the end and appended to what wait_for_lines already
    // gathered.
    if (!wait_until([&] { return process.state() == QProcess::NotRunning; }, ms)) return -1;
    out += process.readAllStandardOutput().toStdString();
    err += process.readAllStandardError().toStdString();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }
  // Waits until standard output holds `lines` lines.
  bool wait_for_lines(int lines, int ms = 10000) {
    return wait_until(
        [&] {
          out += process.readAllStandardOutput().toStdString();
          // Newlines are counted over all the output gathered since the start, not just the latest
          // read.
          return std::count(out.begin(), out.end(), '\n') >= lines;
        },
        ms);
  }
  std::string capture_file() const {
    // The first .kss file in the captures folder, or an empty string when there is none.
    for (const auto& e : std::filesystem::directory_iterator(captures())) {
      if (e.path().extension() == ".kss") return e.path().string();
    }
    return {};
  }

  TempDir dir;
  QProcess process;
  std::string out;
  std::string err;
};

// The CSV and TLM files of the capture file, written by the batch mode.
std::pair<std::string, std::string> batch_exports(const std::string& capture) {
  TempDir d;
  // The copy sits in its own folder, so the batch run writes copy.csv and copy.tlm there and never
  // beside the capture under test.
  const std::string copy = d.file("copy.kss");
  std::filesystem::copy_file(capture, copy);
  QProcess p;
  p.start(q(std::string(K2_BIN_DIR) + "/obcb_decoder"), {"--csv", "--tlm", q(copy)});
  p.waitForFinished(20000);
  // Files the batch run failed to write read back as whatever read_file returns for them, and the
  // comparisons then fail.
  return {read_file(d.file("copy.csv")), read_file(d.file("copy.tlm"))};
}

// The signal is sent to the child, and the name becomes the test case's suffix.
struct SignalCase {
  int signal;
  const char* name;
};

class HeadlessLive : public ::testing::TestWithParam<SignalCase> {};

// Lines for every record as it arrives; the signal writes the files named
// after the capture file, which give what the capture file gives when opened.
TEST_P(HeadlessLive, RunsUntilTheSignalAndWritesTheFiles) {
  TestServer server;
  Program p("obcb_decoder",
            {"--kiss-server", QString("127.0.0.1:%1").arg(server.port()), "--csv", "--tlm"});
  ASSERT_TRUE(server.accept(10000));
  // One timestamp, then three frames. The middle frame has signature 0, 0 and is not stored, so
  // frames 1 and 3 become the lines #1 and #2, both bearing the timestamp's time.
  server.send(kiss_timestamp("2016-09-21 10:14:02") + kiss_frame(varied_frame(0xBB, 0xA1, 1)) +
              kiss_frame(varied_frame(0, 0, 2)) + kiss_frame(varied_frame(0xBB, 0xA1, 3)));
  ASSERT_TRUE(p.wait_for_lines(2));
  EXPECT_EQ(p.out, "#1 2016-09-21 10:14:02\n#2 2016-09-21 10:14:02\n");
  server.send(kiss_frame(varied_frame(0xBB, 0xA1, 4)).substr(0, 40));  // cut off by the end
  // The short wait lets the cut piece arrive. Then the signal goes straight to the child's pid,
  // and with either SIGTERM or SIGINT the program must write its files and exit with code 0.
  QTest::qWait(200);
  ::kill(static_cast<pid_t>(p.process.processId()), GetParam().signal);
  ASSERT_EQ(p.finish(), 0) << p.err;
  const std::string capture = p.capture_file();
  ASSERT_FALSE(capture.empty());
  // The capture is named after the program, followed by 8 and 6 digits, the start date and time in
  // the form capture_file_name gives.
  EXPECT_TRUE(std::regex_match(std::filesystem::path(capture).filename().string(),
                               std::regex(R"(obcb_decoder-\d{8}-\d{6}\.kss)")));
  // base drops ".kss", and both exports share the capture's name.
  const std::string base = capture.substr(0, capture.size() - 4);
  // The piece of frame 4 is stored as the last record, #3, and its line comes before the two
  // messages, CSV first.
  EXPECT_NE(p.out.find("#3 2016-09-21 10:14:02\n" + base + ".csv has been written\n" + base +
                       ".tlm has been written\n"),
            std::string::npos)
      << p.out;
  EXPECT_NE(p.err.find("capture file " + capture), std::string::npos) << p.err;
  EXPECT_NE(p.err.find("Connected"), std::string::npos) << p.err;
  // The live exports must match what batch mode writes from the same capture file.
  const auto [csv, tlm] = batch_exports(capture);
  EXPECT_EQ(read_file(base + ".csv"), csv);
  EXPECT_EQ(read_file(base + ".tlm"), tlm);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);  // selection and 3 records
}

INSTANTIATE_TEST_SUITE_P(Signals, HeadlessLive,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"},
                                           SignalCase{SIGINT, "SIGINT"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HeadlessLiveDuration, EndsAfterTheDurationWithoutAnyFrame) {
  TestServer server;
  Program p("comb_decoder", {"--kiss-server", QString("127.0.0.1:%1").arg(server.port()),
                             "--duration", "0.5", "--csv"});
  // With --duration 0.5 the program ends on its own with code 0, leaving an empty capture file and
  // a CSV holding only its first line.
  ASSERT_TRUE(server.accept(10000));  // a server that never sends
  ASSERT_EQ(p.finish(), 0) << p.err;
  const std::string capture = p.capture_file();
  ASSERT_FALSE(capture.empty());
  EXPECT_EQ(read_file(capture), "");
  const std::string csv = read_file(capture.substr(0, capture.size() - 4) + ".csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1);
}

TEST(HeadlessLiveDuration, NobodyListeningIsReportedAndRetried) {
  quint16 port;
  {
    TestServer gone;
    // The server is destroyed at the end of the block, so nothing listens on the port it used.
    port = gone.port();
  }
  Program p("obcb_decoder",
            {"--kiss-server", QString("127.0.0.1:%1").arg(port), "--duration", "1", "--csv"});
  ASSERT_EQ(p.finish(), 0) << p.err;
  // The refusal names host and port and the 5 s wait before the next try, and --duration 1 still
  // ends the run normally.
  EXPECT_NE(
      p.err.find(
          QString("Connection refused by 127.0.0.1:%1; reconnect in 5 s").arg(port).toStdString()),
      std::string::npos)
      << p.err;
}

TEST(HeadlessLiveUsage, BadCommandLines) {
  struct Case {
    const char* program;
    QStringList args;
  };
  // Each must exit with code 2: a host without a port, port 0, an input file given together with
  // --kiss-server, --duration without --kiss-server, a duration that is no number, and programs
  // that cannot take a KISS server.
  const Case cases[] = {
      {"obcb_decoder", {"--kiss-server", "nohost", "--csv"}},
      {"obcb_decoder", {"--kiss-server", "127.0.0.1:0", "--csv"}},
      {"obcb_decoder", {"--kiss-server", "127.0.0.1:8001", "--csv", "a.kss"}},
      {"comb_decoder", {"--duration", "5", "--csv", "a.kss"}},
      {"comb_decoder", {"--kiss-server", "127.0.0.1:8001", "--duration", "soon"}},
      {"coma_decoder", {"--kiss-server", "127.0.0.1:8001", "--csv"}},  // reads no KISS
      {"obca_decoder", {"--kiss-server", "127.0.0.1:8001", "--csv"}},
  };
  for (const Case& c : cases) {
    Program p(c.program, c.args);
    EXPECT_EQ(p.finish(), 2) << c.program << " " << c.args.join(' ').toStdString();
  }
}

// tools/kiss-replay serves a capture file; decoded live, it gives the
// records of the file itself.
TEST(KissReplay, ServesTheFileAtItsPace) {
  TempDir d;
  // Two timestamps 10 s apart, played 20 times as fast: half a second.
  const std::string file =
      kiss_timestamp("2016-09-21 10:14:02") + kiss_frame(varied_frame(0xBB, 0xA1, 1)) +
      kiss_timestamp("2016-09-21 10:14:12") + kiss_frame(varied_frame(0xBB, 0xA1, 2));
  const std::string path = d.write("pass.kss", file);
  QProcess replay;
  // With --port 0 the tool picks a free port and prints it as its first output line, which is read
  // below.
  replay.start(q(std::string(K2_BIN_DIR) + "/kiss-replay"),
               {"--port", "0", "--speed", "20", "--once", q(path)});
  ASSERT_TRUE(replay.waitForReadyRead(10000));
  const quint16 port = static_cast<quint16>(replay.readLine().trimmed().toUInt());
  ASSERT_GT(port, 0);
  QTcpSocket client;
  client.connectToHost("127.0.0.1", port);
  QByteArray got;
  QElapsedTimer t;
  // The times of the first and last arrival, kept at -1 until data comes.
  qint64 first_at = -1, last_at = -1;
  t.start();
  ASSERT_TRUE(wait_until(
      [&] {
        const QByteArray piece = client.readAll();
        if (!piece.isEmpty()) {
          if (first_at < 0) first_at = t.elapsed();
          last_at = t.elapsed();
          got += piece;
        }
        // Done when every byte of the file has arrived, in however many pieces the socket delivers
        // them.
        return got.size() == static_cast<qsizetype>(file.size());
      },
      10000));
  EXPECT_EQ(got.toStdString(), file);
  // The timestamps are 10 s apart, which is 500 ms at speed 20, so a gap of at least 300 ms leaves
  // room for timer slack.
  EXPECT_GE(last_at - first_at, 300);  // the second frame waited for its time
  // --once: it ends after the first client.
  EXPECT_TRUE(replay.state() == QProcess::NotRunning || replay.waitForFinished(10000));
  EXPECT_EQ(replay.exitCode(), 0);
}

TEST(KissReplay, BurstIntoTheHeadlessDecoderGivesTheSampleRecords) {
  const std::string sample = std::string(K2_SAMPLES_DIR) + "/obcb_pass.kss";
  QProcess replay;
  replay.start(q(std::string(K2_BIN_DIR) + "/kiss-replay"),
               {"--port", "0", "--burst", "--once", q(sample)});
  ASSERT_TRUE(replay.waitForReadyRead(10000));
  const QString port = QString::fromLatin1(replay.readLine().trimmed());
  Program p("obcb_decoder", {"--kiss-server", "127.0.0.1:" + port, "--duration", "3", "--csv"});
  ASSERT_EQ(p.finish(), 0) << p.err;
  // Each record prints one line beginning with "#", so the sample pass must give 50 records.
  EXPECT_EQ(std::count(p.out.begin(), p.out.end(), '#'), 50);
  const std::string capture = p.capture_file();
  // batch_exports runs each file from a copy of its own, so the comparison covers the records and
  // not the file names.
  EXPECT_EQ(batch_exports(capture).first, batch_exports(sample).first);
  replay.waitForFinished(5000);
}

}  // namespace
}  // namespace k2
