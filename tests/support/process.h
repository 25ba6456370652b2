// Programs run as processes by the tests, without a display: what they do
// there must not need one.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

namespace k2::testing {

struct ProcessResult {
  int exit_code = -1;  // -1: crashed, or still running after a minute
  std::string out;
  std::string err;
};

// Runs `program` with `args` and no display; with `locale`, LC_ALL set to it.
inline ProcessResult run_without_display(const QString& program, const QStringList& args,
                                         const char* locale = nullptr) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (locale) env.insert("LC_ALL", locale);
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  p.setProcessEnvironment(env);
  p.start(program, args);
  ProcessResult r;
  if (!p.waitForFinished(60000)) return r;
  r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

}  // namespace k2::testing
