// SPDX-License-Identifier: GPL-3.0-or-later
// The four programs run as processes on files in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <vector>

#include "core/version.h"
#include "tests/support/frames.h"
#include "tests/support/process.h"
#include "tests/support/qt_text.h"
#include "tests/support/tempdir.h"

namespace k2 {
namespace {

using testing::ProcessResult;
using testing::q;
using testing::read_file;
using testing::TempDir;

// Runs a built program from K2_BIN_DIR through testing::run_without_display, with the given locale
// and a timeout in milliseconds that defaults to one minute.
ProcessResult run(const std::string& program, const QStringList& args,
                  const char* locale = "C.UTF-8", int timeout_ms = 60000) {
  return testing::run_without_display(q(std::string(K2_BIN_DIR) + "/" + program), args, locale,
                                      timeout_ms);
}

// Runs a program with arguments of any bytes: a QProcess would pass them
// through a text conversion first.
ProcessResult run_bytes(const std::string& program, const std::vector<std::string>& args,
                        const std::string& scratch) {
  // The path is also argv[0]. Every pointer in argv points into path or args, which stay unchanged
  // until the function returns, so the pointers stay valid for posix_spawn.
  const std::string path = std::string(K2_BIN_DIR) + "/" + program;
  // The const_cast is only there because posix_spawn takes char* const arrays; nothing is written
  // through these pointers.
  std::vector<char*> argv = {const_cast<char*>(path.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // posix_spawn needs both argv and env to end with a null pointer.
  argv.push_back(nullptr);
  // LC_ALL comes first and any inherited LC_ALL is dropped, so the child runs under C.UTF-8.
  // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are dropped too, so the child finds no display.
  std::vector<std::string> env_text = {"LC_ALL=C.UTF-8"};
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    if (!v.starts_with("LC_ALL=") && !v.starts_with("DISPLAY=") &&
        !v.starts_with("WAYLAND_DISPLAY=") && !v.starts_with("QT_QPA_PLATFORM=")) {
      // The entry is copied into an owned string, because the string_view only points into
      // environ.
      env_text.emplace_back(v);
    }
  }
  // env points into env_text, so env_text must not grow after this point or the pointers would
  // dangle.
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  // The child's stdout and stderr go to two scratch files next to `scratch`. They are created or
  // truncated with owner-only permissions and read back after the child ends.
  const std::string out = scratch + ".out", err = scratch + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ProcessResult r;
  // The path is used as it is, with no PATH search. The file actions are destroyed straight after
  // the call, whether or not the spawn succeeded.
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // If the spawn or the wait fails, the default ProcessResult comes back and the scratch files are
  // not removed.
  if (rc != 0 || waitpid(pid, &status, 0) != pid) return r;
  // A child ended by a signal reports -1 rather than a status.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_file(out);
  r.err = read_file(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}

// Gives the path of a checked-in sample.
std::string sample(const std::string& name) {
  return std::string(K2_SAMPLES_DIR) + "/" + name;
}
// Gives the path of the expected outputs, kept in tests/golden next to the samples folder.
std::string golden(const std::string& name) {
  return std::string(K2_SAMPLES_DIR) + "/../tests/golden/" + name;
}

// One program run on one sample. The golden base name is also used as the input's name in the
// temporary folder, so that the outputs come out named like the golden files.
struct GoldenCase {
  const char* program;
  const char* sample;
  const char* golden;  // base name of the expected .csv and .tlm
};

// Each sample, exported as an Open command and the two write commands would,
// matches the files checked in when its values were reviewed.
TEST(Headless, SamplesMatchTheGoldenFiles) {
  // The input takes the golden base name plus the sample's extension. For example, obcb_pass.kss
  // is copied as obcb_kiss.kss, so the program writes obcb_kiss.csv and obcb_kiss.tlm.
  const GoldenCase cases[] = {
      {"obcb_decoder", "obcb_pass.txt", "obcb_text"},
      {"obcb_decoder", "obcb_pass.kss", "obcb_kiss"},
      {"obca_decoder", "obca_pass.txt", "obca_text"},
      {"coma_decoder", "coma_pass.txt", "coma_text"},
      {"comb_decoder", "comb_pass.txt", "comb_text"},
      {"comb_decoder", "comb_pass.kss", "comb_kiss"},
  };
  TempDir dir;
  for (const GoldenCase& c : cases) {
    const std::string ext = std::filesystem::path(c.sample).extension().string();
    const std::string input = dir.write(std::string(c.golden) + ext, read_file(sample(c.sample)));
    // --record 7 picks which stored record the .tlm lists.
    const ProcessResult r = run(c.program, {"--csv", "--tlm", "--record", "7", q(input)});
    ASSERT_EQ(r.exit_code, 0) << c.program << " " << r.err;
    const std::string base = dir.file(c.golden);
    // The program prints one line per written file, the .csv before the .tlm.
    EXPECT_EQ(r.out, base + ".csv has been written\n" + base + ".tlm has been written\n");
    EXPECT_EQ(read_file(base + ".csv"), read_file(golden(std::string(c.golden) + ".csv")))
        << c.golden;
    EXPECT_EQ(read_file(base + ".tlm"), read_file(golden(std::string(c.golden) + ".tlm")))
        << c.golden;
  }
}

// Both runs write the same pass.csv, so each result is read right after its run. Once every comma
// of the German file is replaced, it must equal the English one. So commas appear only as decimal
// separators, and the locale changes nothing else.
TEST(Headless, DecimalSeparatorFollowsTheLocale) {
  TempDir dir;
  const std::string input = dir.write("pass.txt", read_file(sample("comb_pass.txt")));
  ASSERT_EQ(run("comb_decoder", {"--csv", q(input)}, "de_DE.UTF-8").exit_code, 0);
  const std::string de = read_file(dir.file("pass.csv"));
  ASSERT_EQ(run("comb_decoder", {"--csv", q(input)}, "en_US.UTF-8").exit_code, 0);
  const std::string en = read_file(dir.file("pass.csv"));
  EXPECT_NE(de.find("\r\n42,40;"), std::string::npos);
  EXPECT_NE(en.find("\r\n42.40;"), std::string::npos);
  std::string de_as_en = de;
  std::replace(de_as_en.begin(), de_as_en.end(), ',', '.');
  EXPECT_EQ(de_as_en, en);
}

TEST(Headless, BatchOfSeveralFilesIsNamedAfterTheLast) {
  TempDir dir;
  // The folder name holds a dot. jo.csv must not appear, which shows the output name is cut at a
  // dot in the file name, not in the path.
  std::filesystem::create_directory(dir.file("jo.doe"));
  const std::string a = dir.write("jo.doe/first.txt", read_file(sample("obcb_pass.txt")));
  const std::string b = dir.write("jo.doe/second.pass.kss", read_file(sample("obcb_pass.kss")));
  // The output is named after the last file up to its first dot: second.pass.kss gives second.csv,
  // not second.pass.csv.
  const ProcessResult r = run("obcb_decoder", {"--csv", q(a), q(b)});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, dir.file("jo.doe/second.csv") + " has been written\n");
  const std::string csv = read_file(dir.file("jo.doe/second.csv"));
  // One header line, plus 50 records from each of the two files. Lines are counted by their '\n'.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 50 + 50);
  EXPECT_FALSE(std::filesystem::exists(dir.file("jo.csv")));
  // --format text reads the capture as text: no records from it.
  const ProcessResult t = run("obcb_decoder", {"--csv", "--format", "text", q(a), q(b)});
  ASSERT_EQ(t.exit_code, 0);
  const std::string csv2 = read_file(dir.file("jo.doe/second.csv"));
  // The header plus the text file's 50 records.
  EXPECT_EQ(std::count(csv2.begin(), csv2.end(), '\n'), 1 + 50);
}

// --record is clamped into the store. 99999 gives the same .tlm as 55, so both reach the last
// record. -4 gives the same .tlm as no --record at all, so both reach the first record. The last
// check makes sure the two ends really differ.
TEST(Headless, RecordIsKeptWithinTheStore) {
  TempDir dir;
  const std::string input = dir.write("p.txt", read_file(sample("coma_pass.txt")));
  ASSERT_EQ(run("coma_decoder", {"--tlm", "--record", "99999", q(input)}).exit_code, 0);
  const std::string last = read_file(dir.file("p.tlm"));
  ASSERT_EQ(run("coma_decoder", {"--tlm", "--record", "55", q(input)}).exit_code, 0);
  EXPECT_EQ(read_file(dir.file("p.tlm")), last);
  ASSERT_EQ(run("coma_decoder", {"--tlm", "--record", "-4", q(input)}).exit_code, 0);
  const std::string first = read_file(dir.file("p.tlm"));
  ASSERT_EQ(run("coma_decoder", {"--tlm", q(input)}).exit_code, 0);
  EXPECT_EQ(read_file(dir.file("p.tlm")), first);
  EXPECT_NE(first, last);
}

// An empty file still writes both files. The CSV holds only its header line. The .tlm shows the
// zero readings of a store slot that was never filled, matched by their exact column layout.
TEST(Headless, FileWithoutRecordsListsSlotOneOfAFreshProcess) {
  TempDir dir;
  const std::string input = dir.write("empty.txt", "");
  ASSERT_EQ(run("comb_decoder", {"--csv", "--tlm", q(input)}).exit_code, 0);
  const std::string tlm = read_file(dir.file("empty.tlm"));
  EXPECT_NE(tlm.find("0.00      mA"), std::string::npos);
  EXPECT_NE(tlm.find("True                            0.00      C"), std::string::npos);
  const std::string csv = read_file(dir.file("empty.csv"));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1);
}

// The second input does not exist. The run exits 1 with a message on stderr. Neither file's CSV is
// written, so a failing file stops the batch before any output, even for files read before it.
TEST(Headless, UnreadableFileEndsTheBatchAndWritesNothing) {
  TempDir dir;
  const std::string a = dir.write("a.txt", read_file(sample("obca_pass.txt")));
  const ProcessResult r = run("obca_decoder", {"--csv", "--tlm", q(a), q(dir.file("gone.txt"))});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find(dir.file("gone.txt") + " could not be read"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.file("gone.csv")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.csv")));
}

// A folder named a.csv blocks the CSV. The .tlm is still written and reported, but the exit status
// is 1.
TEST(Headless, UnwritableOutputIsAnError) {
  TempDir dir;
  const std::string a = dir.write("a.txt", read_file(sample("obca_pass.txt")));
  std::filesystem::create_directory(dir.file("a.csv"));
  const ProcessResult r = run("obca_decoder", {"--csv", "--tlm", q(a)});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find(dir.file("a.csv") + " could not be written"), std::string::npos);
  EXPECT_EQ(r.out, dir.file("a.tlm") + " has been written\n");
}

// Every case exits 2 with the usage text on stderr. The cases are: the kiss format for
// coma_decoder, the unknown format hex, an unknown option, no file, and a record that is no
// number.
TEST(Headless, UsageErrors) {
  struct Case {
    const char* program;
    QStringList args;
  };
  const Case cases[] = {
      {"coma_decoder", {"--format", "kiss", "--csv", "x.txt"}},
      {"obcb_decoder", {"--format", "hex", "--csv", "x.txt"}},
      {"obcb_decoder", {"--bogus", "x.txt"}},
      {"obcb_decoder", {"--csv"}},
      {"obcb_decoder", {"--csv", "--record", "abc", "x.txt"}},
  };
  for (const Case& c : cases) {
    const ProcessResult r = run(c.program, c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args.join(' ').toStdString();
    EXPECT_NE(r.err.find("Usage:"), std::string::npos);
  }
  // Each help spelling exits 0 and prints the options, --csv among them, on stdout.
  for (const char* help : {"--help", "--help-all", "-h"}) {
    const ProcessResult h = run("obca_decoder", {help});
    EXPECT_EQ(h.exit_code, 0) << help;
    EXPECT_NE(h.out.find("--csv"), std::string::npos) << help;
  }
  const ProcessResult v = run("comb_decoder", {"--version"});
  EXPECT_EQ(v.exit_code, 0);
  // The project version, not the historic release line of the about box.
  EXPECT_EQ(v.out, std::string("comb_decoder ") + k2::kProgramVersion + "\n");
}

TEST(Headless, HelpNamesTheProgram) {
  // The usage line opens the help on stdout and also appears in the error text for a bad option,
  // each time naming the program that runs.
  for (const char* program : {"obcb_decoder", "obca_decoder", "coma_decoder", "comb_decoder"}) {
    const ProcessResult h = run(program, {"--help"});
    EXPECT_EQ(h.exit_code, 0) << program;
    EXPECT_TRUE(h.out.starts_with(std::string("Usage: ") + program + " [options] FILE...\n"))
        << h.out;
    const ProcessResult e = run(program, {"--bogus"});
    EXPECT_NE(e.err.find(std::string("Usage: ") + program + " [options] FILE..."),
              std::string::npos)
        << e.err;
  }
}

// Without --csv or --tlm the window opens, which needs a display.
TEST(Headless, WindowWithoutADisplaySaysSoAndEnds) {
  // The whole stderr must be exactly the program's name, a colon and this text. The same sample is
  // used for every program.
  const std::string text = "no display: use --csv or --tlm to run without a window";
  for (const char* program : {"obcb_decoder", "obca_decoder", "coma_decoder", "comb_decoder"}) {
    const ProcessResult r = run(program, {q(sample("obca_pass.txt"))});
    EXPECT_EQ(r.exit_code, 2) << program;
    EXPECT_EQ(r.err, std::string(program) + ": " + text + "\n");
  }
  // A display that is named but cannot be reached (no server on it).
  QProcess p;
  // The inherited environment is kept, but the Wayland and platform variables are removed and
  // DISPLAY names a display number with no server. The program must end normally, not crash, with
  // exit code 2 and the same message.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  env.insert("DISPLAY", ":987");
  p.setProcessEnvironment(env);
  p.start(q(std::string(K2_BIN_DIR) + "/comb_decoder"), QStringList());
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 2);
  EXPECT_EQ(p.readAllStandardError().toStdString(), "comb_decoder: " + text + "\n");
}

// K2_GEN_SAMPLES writes 10003 frames into a capture. The store holds 10000, so 3 frames are
// reported as not stored. The CSV then has 10000 rows plus the header, 10001 lines.
TEST(Headless, GeneratedPassOfTenThousandFrames) {
  TempDir dir;
  const std::string input = dir.file("big.kss");
  QProcess gen;
  gen.start(K2_GEN_SAMPLES,
            {"--program", "obcb", "--format", "kiss", "--frames", "10003", "--out", q(input)});
  ASSERT_TRUE(gen.waitForFinished(60000));
  ASSERT_EQ(gen.exitCode(), 0);
  const ProcessResult r = run("obcb_decoder", {"--csv", q(input)});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("3 frames not stored: the store holds 10000 records"), std::string::npos);
  const std::string csv = read_file(dir.file("big.csv"));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 10001);
}

// An output named like a file of the batch is refused and the file stays:
// the input whose own output name is itself, and the first file of a batch
// whose last file names the output.
TEST(Headless, OutputNeverReplacesAnInput) {
  // Each case gives options, the input files in order, and the output that must be refused.
  // pass.csv under --csv would name its own output pass.csv. In b.tlm b.txt under --tlm, the last
  // file b.txt names the output b.tlm, which is the first input.
  struct Case {
    QStringList options;
    std::vector<const char*> inputs;
    const char* refused;
  };
  const Case cases[] = {
      {{"--csv"}, {"pass.csv"}, "pass.csv"},
      {{"--tlm"}, {"b.tlm", "b.txt"}, "b.tlm"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string content = read_file(sample("obcb_pass.txt"));
    QStringList args = c.options;
    for (const char* name : c.inputs) args << q(dir.write(name, content));
    const ProcessResult r = run("obcb_decoder", args);
    EXPECT_EQ(r.exit_code, 1) << c.refused;
    EXPECT_EQ(r.err, dir.file(c.refused) + " could not be written: it is an input file\n");
    // Every input keeps its content byte for byte.
    for (const char* name : c.inputs) EXPECT_EQ(read_file(dir.file(name)), content) << name;
  }
}

// Only regular files are read, and a read error is not the end of a file:
// each "could not be read" at once, exit status 1, nothing written. A FIFO
// or a device would otherwise keep the program waiting for ever; the
// program's own memory, read from its start, fails at the first read.
TEST(Headless, FilesThatCannotBeReadEndTheRun) {
  // The cases are a FIFO and /dev/zero under both formats, plus a link to the process's own memory
  // read as a capture.
  TempDir dir;
  const std::string fifo = dir.file("fifo.kss");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink("/proc/self/mem", dir.file("failing.kss"));
  struct Case {
    std::string path;
    const char* format;
  };
  const Case cases[] = {{fifo, "kiss"},
                        {fifo, "text"},
                        {"/dev/zero", "kiss"},
                        {"/dev/zero", "text"},
                        {dir.file("failing.kss"), "kiss"}};
  for (const Case& c : cases) {
    // Each run gets a 10 s timeout and must end within 9 s. A program that kept waiting on the
    // FIFO, or kept reading /dev/zero, would fail here.
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r =
        run("obcb_decoder", {"--csv", "--format", c.format, q(c.path)}, "C.UTF-8", 10000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9)) << c.path;
    EXPECT_EQ(r.exit_code, 1) << c.path;
    EXPECT_EQ(r.err, c.path + " could not be read\n") << c.path;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("fifo.csv")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("failing.csv")));
}

// A file name is the bytes on the command line, whether or not they are
// text in the locale's encoding (a Latin-1 "é" under UTF-8).
TEST(Headless, FileNameBytesAreKept) {
  // The name holds a byte that is not UTF-8 under C.UTF-8. run_bytes hands it to the program
  // unchanged, and the output name must keep the same byte. The CSV must still equal the golden
  // one for the same sample.
  TempDir dir;
  const std::string input = dir.write("pass\xE9.txt", read_file(sample("comb_pass.txt")));
  const ProcessResult r = run_bytes("comb_decoder", {"--csv", input}, dir.file("run"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, dir.file("pass\xE9.csv") + " has been written\n");
  EXPECT_EQ(read_file(dir.file("pass\xE9.csv")), read_file(golden("comb_text.csv")));
}

// A run that found no frame of the program's kind writes its files as usual
// but says so, so that a script notices.
TEST(Headless, BatchWithoutOwnFramesSaysSo) {
  // comb_decoder gets an empty file and an OBC A pass. It exits 0 and says on stderr that none of
  // its frames were found. It still writes other.csv, whose only line break is the one ending the
  // header.
  TempDir dir;
  const std::string empty = dir.write("empty.txt", "");
  const std::string other = dir.write("other.txt", read_file(sample("obca_pass.txt")));
  const ProcessResult r = run("comb_decoder", {"--csv", q(empty), q(other)});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "no COM B (FSK Transceiver) frames in the batch\n");
  EXPECT_EQ(r.out, dir.file("other.csv") + " has been written\n");
  EXPECT_EQ(read_file(dir.file("other.csv")).find("\r\n"),
            read_file(dir.file("other.csv")).size() - 2);
  // obca_decoder finds its own frames in the same batch and writes nothing to stderr.
  const ProcessResult own = run("obca_decoder", {"--csv", q(empty), q(other)});
  EXPECT_EQ(own.exit_code, 0);
  EXPECT_EQ(own.err, "");
}

}  // namespace
}  // namespace k2
