#include "apps/common/program.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

#include "core/fields.h"
#include "core/numtext.h"
#include "core/session.h"

namespace k2::app {

namespace {

std::string local8(const QString& s) { return s.toLocal8Bit().toStdString(); }

void print_err(const std::string& s) {
  std::fputs(s.c_str(), stderr);
  std::fputc('\n', stderr);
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

bool ends_with_kss(const QString& path) { return path.endsWith(".kss", Qt::CaseInsensitive); }

// Prints what the record view would show, until the window takes over.
void print_summary(const Session& s) {
  const TelemetryProfile& p = s.profile();
  std::printf("%s: %d records, record %d on show\n", std::string(p.program_name).c_str(),
              s.store().count(), s.scroll_position());
  std::printf("RX Time: %s\n", s.rx_time_text().c_str());
  if (p.shows_obc_time) std::printf("OBC Time: %s\n", s.obc_time_text().c_str());
  for (int i = 0; i < p.channel_count(); ++i) {
    const ChannelDef& ch = p.channels[static_cast<std::size_t>(i)];
    std::printf("%2d %-22.*s %12s %.*s\n", i, static_cast<int>(ch.caption.size()),
                ch.caption.data(), s.value_texts()[static_cast<std::size_t>(i)].c_str(),
                static_cast<int>(ch.unit.size()), ch.unit.data());
  }
}

}  // namespace

int run(int argc, char** argv, const TelemetryProfile& profile) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QString::fromLatin1(profile.program_name.data(),
                                                           static_cast<int>(profile.program_name.size())));
  QCoreApplication::setApplicationVersion(
      QString::fromLatin1(profile.version.data(), static_cast<int>(profile.version.size())));

  const bool has_kiss = profile.offers(InputKind::Kiss);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QString::fromLatin1(profile.window_title.data(), static_cast<int>(profile.window_title.size())));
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
  parser.addPositionalArgument("FILE", "Input files, loaded as one batch.", "FILE...");

  auto usage_error = [&](const QString& why) {
    print_err(local8(QCoreApplication::applicationName() + ": " + why));
    std::fputs(local8(parser.helpText()).c_str(), stderr);
    return 2;
  };

  if (!parser.parse(QCoreApplication::arguments())) return usage_error(parser.errorText());
  if (parser.isSet("help")) {
    std::fputs(local8(parser.helpText()).c_str(), stdout);
    return 0;
  }
  if (parser.isSet("version")) {
    std::printf("%s %s\n", std::string(profile.program_name).c_str(),
                std::string(profile.version).c_str());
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
  if (files.isEmpty()) {
    return usage_error("no input file given (the window is not available in this build)");
  }

  Session s(profile);
  s.set_decimal(locale_decimal());
  set_message_hook([](std::string_view text) { print_err(std::string(text)); });

  std::vector<BatchEntry> entries;
  for (const QString& f : files) {
    InputKind kind = InputKind::Text;
    if (format == "kiss" || (format == "auto" && has_kiss && ends_with_kss(f))) {
      kind = InputKind::Kiss;
    }
    entries.push_back({local8(f), kind});
  }

  s.begin_open();
  const BatchResult result = s.load_batch(entries);
  for (const std::string& blank : result.blank_files) {
    print_err(blank + " could not be read; passed over as blank text");
  }
  if (!result.completed) {
    print_err(result.failed_path + " could not be read");
    return 1;
  }
  if (result.frames_not_stored > 0) {
    print_err(std::to_string(result.frames_not_stored) + " frames not stored: the store holds " +
              std::to_string(s.store().capacity()) + " records");
  }
  if (record_set) s.scroll_to(record);

  const bool csv = parser.isSet(csv_opt);
  const bool tlm = parser.isSet(tlm_opt);
  if (!csv && !tlm) {
    print_summary(s);
    return 0;
  }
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
