// SPDX-License-Identifier: GPL-3.0-or-later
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
  int exit_code = -1;  // -1: crashed, or still running after the time allowed
  std::string out;
  std::string err;
};

// Runs `program` with `args` and no display; with `locale`, LC_ALL set to it.
// A program still running after `timeout_ms` is killed.
inline ProcessResult run_without_display(const QString& program, const QStringList& args,
                                         const char* locale = nullptr, int timeout_ms = 60000) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (locale) env.insert("LC_ALL", locale);
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  p.setProcessEnvironment(env);
  p.start(program, args);
  ProcessResult r;
  if (!p.waitForFinished(timeout_ms)) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

}  // namespace k2::testing
