// SPDX-License-Identifier: GPL-3.0-or-later
#include "apps/common/program.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/common/archive_commands.h"
#include "core/kiss_server.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/version.h"
#include "live/headless_live.h"
#include "live/window_link.h"
#include "ui/dialogs.h"
#include "ui/latin1.h"
#include "ui/main_window.h"

namespace k2::app {

namespace {

std::string local8(const QString& s) {
  return s.toLocal8Bit().toStdString();
}

void print_err(const std::string& s) {
  std::fputs(s.c_str(), stderr);
  std::fputc('\n', stderr);
}

// The command line as texts that give their bytes back unchanged: Latin-1
// maps each byte to one character. A file name is whatever bytes it is, text
// in the locale's encoding or not; the options are ASCII and read the same.
QStringList byte_arguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLatin1(argv[i]);
  return arguments;
}

std::string argument_bytes(const QString& argument) {
  return argument.toLatin1().toStdString();
}

// A run that stored no frame of the program's kind writes its files all the
// same; this tells a script that it found nothing.
void report_empty_batch(const Session& s) {
  if (s.store().count() > 0) return;
  print_err("no " + std::string(s.profile().record_kind_label) + " frames in the batch");
}

// --- help and the window system ---------------------------------------------

// The parser's help with the program's own name: the parser would take the
// name from an application object, which does not exist yet.
std::string help_text(const QCommandLineParser& parser, const QString& name) {
  QString text = parser.helpText();
  const QString usage = QStringLiteral("Usage: ");
  const qsizetype options = text.indexOf(QStringLiteral(" [options]"));
  if (text.startsWith(usage) && options > usage.size()) {
    text.replace(usage.size(), options - usage.size(), name);
  }
  return local8(text);
}

constexpr const char* kNoDisplay = "no display: use --csv or --tlm to run without a window";

// Whether the window system the toolkit will use can be reached, as far as
// the environment tells: X11 needs DISPLAY, Wayland WAYLAND_DISPLAY; other
// platforms (offscreen, vnc, ...) need neither.
bool display_named() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (platform.isEmpty()) return x11 || wayland;
  if (platform.startsWith(QStringLiteral("xcb"))) return x11;
  if (platform.startsWith(QStringLiteral("wayland"))) return wayland;
#endif
  return true;
}

// While the application object is made, the toolkit's messages are held: a
// display that is named but cannot be reached ends the program with the same
// words as one that is not named, and exit code 2, instead of an abort.
QString g_program_name;
QtMessageHandler g_previous_handler = nullptr;
std::vector<std::pair<QtMsgType, QString>> g_held_messages;

void starting_handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) {
    print_err(local8(g_program_name) + ": " + kNoDisplay);
    std::_Exit(2);
  }
  g_held_messages.emplace_back(type, text);
}

void end_start_up() {
  qInstallMessageHandler(g_previous_handler);
  const QMessageLogContext none;
  for (const auto& [type, text] : g_held_messages) {
    if (g_previous_handler) {
      g_previous_handler(type, none, text);
    } else {
      std::fputs((local8(text) + "\n").c_str(), stderr);
    }
  }
  g_held_messages.clear();
}

// The user's decimal separator; the files written are ASCII, so a separator
// outside ASCII falls back to ".".
char locale_decimal() {
  const QString dp = QLocale::system().decimalPoint();
  if (dp.size() == 1 && dp.at(0).unicode() > 32 && dp.at(0).unicode() < 127) {
    return static_cast<char>(dp.at(0).unicode());
  }
  return '.';
}

// Where capture files go when conf.ini names no CAPTURE_PATH: the user's
// documents folder.
std::string default_capture_folder() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (dir.isEmpty()) dir = QDir::homePath();
  return local8(dir);
}

}  // namespace

SettingsPlaces settings_places() {
  SettingsPlaces p;
  p.program_dir = QCoreApplication::applicationDirPath();
  p.program_dir_writable = can_create_files_in(p.program_dir);
  p.config_dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  p.pictures_dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return p;
}

bool can_create_files_in(const QString& dir) {
  if (dir.isEmpty() || !QFileInfo(dir).isDir()) return false;
  QTemporaryFile probe(dir + "/.k2-write-test-XXXXXX");
  return probe.open();  // removed again when `probe` goes
}

QString settings_file(const SettingsPlaces& places) {
  const QString beside = places.program_dir + "/conf.ini";
  if (QFileInfo(beside).isFile() || places.config_dir.isEmpty()) return beside;
  return places.config_dir + "/conf.ini";
}

QString default_image_path(const SettingsPlaces& places) {
  const QString& dir = places.program_dir_writable || places.pictures_dir.isEmpty()
                           ? places.program_dir
                           : places.pictures_dir;
  return QDir::toNativeSeparators(dir + "/");
}

Settings load_settings(const SettingsPlaces& places) {
  return read_settings(local8(settings_file(places)), local8(default_image_path(places)));
}

void report_settings_problems(Session& session, const SettingsPlaces& places,
                              const Settings& settings) {
  const std::string text =
      settings_problems_text(QFile::encodeName(settings_file(places)).toStdString(), settings);
  if (text.empty()) return;
  print_err(text);
  session.set_status(text);
}

int run(int argc, char** argv, const TelemetryProfile& profile, WindowSetup setup) {
  const QString name = ui::latin1(profile.program_name);
  QCoreApplication::setApplicationName(name);
  QCoreApplication::setApplicationVersion(QString::fromLatin1(kProgramVersion));
  const QStringList arguments = byte_arguments(argc, argv);

  const bool has_kiss = profile.offers(InputKind::Kiss);
  QCommandLineParser parser;
  parser.setApplicationDescription(ui::latin1(profile.window_title));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption format_opt(
      "format",
      has_kiss ? "Reader for the files: auto (.kss files as KISS captures, others as text), "
                 "text or kiss."
               : "Reader for the files: auto or text (debug-print text files).",
      has_kiss ? "auto|text|kiss" : "auto|text", "auto");
  const QCommandLineOption csv_opt("csv", "Write the CSV file (named after the last file).");
  const QCommandLineOption tlm_opt("tlm", "Write the TLM file (named after the last file).");
  const QCommandLineOption record_opt("record", "The record on show for the TLM file (default 1).",
                                      "N");
  parser.addOptions({format_opt, csv_opt, tlm_opt, record_opt});
  parser.addOptions(archive_options());
  // Live decoding, in the programs that read KISS.
  const QCommandLineOption kiss_opt(
      "kiss-server",
      "Decode live from the KISS TCP server HOST:PORT (the window opens connected; with --csv, "
      "--tlm or --duration it runs without a window until SIGINT or SIGTERM).",
      "HOST:PORT");
  const QCommandLineOption duration_opt(
      "duration", "With --kiss-server: end after SECONDS and write the files.", "SECONDS");
  if (has_kiss) parser.addOptions({kiss_opt, duration_opt});
  parser.addPositionalArgument("FILE", "Input files, loaded as one batch.", "FILE...");

  auto usage_error = [&](const QString& why) {
    print_err(local8(name) + ": " + argument_bytes(why));
    std::fputs(help_text(parser, name).c_str(), stderr);
    return 2;
  };

  // The command line is read before any application object exists: with
  // --csv or --tlm the program runs without a window and loads no GUI
  // platform plugin, so it needs no display.
  if (!parser.parse(arguments)) return usage_error(parser.errorText());
  // --help-all would add the toolkit's options, which this parser does not take.
  if (parser.isSet("help") || parser.isSet("help-all")) {
    std::fputs(help_text(parser, name).c_str(), stdout);
    return 0;
  }
  if (parser.isSet("version")) {
    std::printf("%s %s\n", std::string(profile.program_name).c_str(), kProgramVersion);
    return 0;
  }

  const QString format = parser.value(format_opt);
  if (format != "auto" && format != "text" && format != "kiss") {
    return usage_error("unknown --format value \"" + format + "\"");
  }
  if (format == "kiss" && !has_kiss) return usage_error("this program reads no KISS files");
  int record = 1;
  const bool record_set = parser.isSet(record_opt);
  if (record_set) {
    bool ok = false;
    record = parser.value(record_opt).toInt(&ok);
    if (!ok) return usage_error("--record needs a whole number");
  }
  const QStringList files = parser.positionalArguments();
  const bool csv = parser.isSet(csv_opt);
  const bool tlm = parser.isSet(tlm_opt);
  std::optional<ServerAddress> kiss_server;
  std::optional<double> duration;
  if (has_kiss && parser.isSet(kiss_opt)) {
    kiss_server = parse_server(local8(parser.value(kiss_opt)));
    if (!kiss_server) return usage_error("--kiss-server needs HOST:PORT");
    if (!files.isEmpty()) return usage_error("--kiss-server reads no input files");
  }
  if (has_kiss && parser.isSet(duration_opt)) {
    bool ok = false;
    duration = parser.value(duration_opt).toDouble(&ok);
    if (!ok || *duration <= 0) return usage_error("--duration needs a number of seconds");
    if (!kiss_server) return usage_error("--duration goes with --kiss-server");
  }
  // One batch, each file with the reader --format or its name picks.
  std::vector<BatchEntry> entries;
  for (const QString& f : files) {
    const std::string path = argument_bytes(f);
    const InputKind kind = format == "auto"   ? input_kind_for(profile, path)
                           : format == "kiss" ? InputKind::Kiss
                                              : InputKind::Text;
    entries.push_back({path, kind});
  }

  if (kiss_server && (csv || tlm || duration)) {
    QCoreApplication app(argc, argv);
    Session s(profile);
    s.set_decimal(locale_decimal());
    const Settings settings = load_settings(settings_places());
    live::HeadlessLiveOptions o;
    o.server = *kiss_server;
    o.duration_s = duration;
    o.csv = csv;
    o.tlm = tlm;
    if (record_set) o.record = record;
    o.capture_folder =
        settings.capture_path.empty() ? default_capture_folder() : settings.capture_path;
    return live::run_headless_live(s, o);
  }
  const bool archive_command = archive_requested(parser);
  if (archive_command && (csv || tlm))
    return usage_error("--csv and --tlm go without --archive and --table");
  if (archive_command) {
    QCoreApplication app(argc, argv);
    return run_archive_commands(parser, profile, entries, locale_decimal());
  }

  if (!csv && !tlm) {
    if (!display_named()) {
      print_err(local8(name) + ": " + kNoDisplay);
      return 2;
    }
    g_program_name = name;
    g_previous_handler = qInstallMessageHandler(starting_handler);
    QApplication app(argc, argv);
    end_start_up();
    // Lets Wayland desktops match the window to its menu entry.
    QGuiApplication::setDesktopFileName("org.example.korvella2." + name);
    Session session(profile);
    session.set_decimal(locale_decimal());
    ui::DesktopDialogs dialogs;
    ui::MainWindow window(session, dialogs);
    // conf.ini beside the program, else in the user's configuration folder;
    // screenshots go beside the program, or where it cannot write to the
    // user's Pictures folder, unless the file says otherwise.
    const SettingsPlaces places = settings_places();
    const Settings settings = load_settings(places);
    if (!places.program_dir_writable && settings.image_path == local8(default_image_path(places))) {
      QDir().mkpath(places.pictures_dir);  // a new account may not have it yet
    }
    window.apply_settings(settings);
    if (setup) setup(window, settings);
    live::WindowLink* link = nullptr;
    if (has_kiss) {
      link = new live::WindowLink(  // owned by the window
          window, {settings, local8(settings_file(places)), default_capture_folder()});
    }
    window.show();
    report_settings_problems(session, places, settings);
    if (link && kiss_server) {
      QTimer::singleShot(0, &window, [link, &kiss_server] { link->connect_to(*kiss_server); });
    }
    if (!entries.empty()) {
      QTimer::singleShot(0, &window, [&] {
        window.load_entries(entries);
        if (record_set) session.scroll_to(record);
      });
    }
    return app.exec();
  }

  if (files.isEmpty()) return usage_error("no input file given");

  QCoreApplication app(argc, argv);
  Session s(profile);
  s.set_decimal(locale_decimal());

  s.begin_open();
  const BatchResult result = s.load_batch(entries);
  for (const std::string& blank : result.blank_files) {
    print_err(blank + " could not be read; passed over as blank text");
  }
  if (!result.completed) {
    print_err(s.status_text());  // "<path> could not be read"
    return 1;
  }
  if (result.frames_not_stored > 0) {
    print_err(frames_not_stored_text(result.frames_not_stored, s.store().capacity()));
  }
  report_empty_batch(s);
  if (record_set) s.scroll_to(record);

  int rc = 0;
  for (const bool write_csv : {true, false}) {
    if (write_csv ? !csv : !tlm) continue;
    const bool ok = write_csv ? s.write_csv() : s.write_tlm();
    if (ok) {
      std::printf("%s\n", s.status_text().c_str());
    } else {
      print_err(s.status_text());
      rc = 1;
    }
  }
  return rc;
}

}  // namespace k2::app
