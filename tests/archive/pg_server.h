// SPDX-License-Identifier: GPL-3.0-or-later
// A PostgreSQL server of the test's own: a cluster in a temporary folder,
// listening on 127.0.0.1 on a free port, stopped and removed at the end.
// PostgreSQL refuses to run as root, so as root the cluster belongs to the
// unprivileged user the server package creates ("postgres").
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "archive/archive_location.h"
#include "tests/archive/child_process.h"

namespace k2::testing {

class PgServer {
 public:
  // The folder of initdb and pg_ctl, highest version first; nothing when the
  // server is not installed.
  static std::optional<std::filesystem::path> bin_dir() {
    std::optional<std::filesystem::path> best;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
      const auto bin = e.path() / "bin";
      if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "pg_ctl") &&
          (!best || bin > *best)) {
        best = bin;
      }
    }
    return best;
  }

  // Starts the server; false with `error` set when it cannot.
  bool start() {
    const auto bin = bin_dir();
    if (!bin) {
      error = "PostgreSQL server binaries not found under /usr/lib/postgresql";
      return false;
    }
    char tmpl[] = "/tmp/k2pg-XXXXXX";
    if (!mkdtemp(tmpl)) {
      error = "no temporary folder";
      return false;
    }
    dir_ = tmpl;
    if (geteuid() == 0) {
      const auto user = unprivileged_user("postgres");
      if (!user) {
        error = "running as root and no user \"postgres\" to run the server as";
        return false;
      }
      as_.uid = user->first;
      as_.gid = user->second;
      if (chown(dir_.c_str(), user->first, user->second) != 0) {
        error = "cannot hand the temporary folder to postgres";
        return false;
      }
    }
    port = free_port();
    const std::string data = dir_ + "/data";
    ChildResult r = run_child({(*bin / "initdb").string(), "-D", data, "-U", "k2", "-A", "trust",
                               "-E", "UTF8", "--no-sync", "--no-locale"},
                              as_);
    if (r.exit_code != 0) {
      error = "initdb failed: " + r.out;
      return false;
    }
    pg_ctl_ = (*bin / "pg_ctl").string();
    r = run_child({pg_ctl_, "-D", data, "-l", dir_ + "/server.log", "-w", "-t", "60", "-o",
                   "-c listen_addresses=127.0.0.1 -p " + std::to_string(port) + " -k " + dir_ +
                       " -c fsync=off -c synchronous_commit=off -c full_page_writes=off",
                   "start"},
                  as_);
    if (r.exit_code != 0) {
      error = "pg_ctl start failed: " + r.out;
      return false;
    }
    running_ = true;
    return true;
  }

  ~PgServer() {
    if (running_) run_child({pg_ctl_, "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"}, as_);
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }

  // The cluster's own database, as the superuser k2 the cluster was made with.
  archive::ArchiveLocation location(const QString& password = QString()) const {
    archive::ArchiveLocation loc;
    loc.kind = archive::ArchiveLocation::Kind::PostgreSQL;
    loc.host = "127.0.0.1";
    loc.port = port;
    loc.user = "k2";
    loc.password = password;
    loc.database = "postgres";
    return loc;
  }
  QString url() const { return QString("postgresql://k2@127.0.0.1:%1/postgres").arg(port); }

  int port = 0;
  std::string error;

 private:
  static int free_port() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
  }

  std::string dir_;
  std::string pg_ctl_;
  ChildOptions as_;
  bool running_ = false;
};

// One server for the whole test program, started on first use; nullptr
// with the reason in `why` when it cannot run.
inline PgServer* shared_pg_server(std::string* why) {
  static std::unique_ptr<PgServer> server;
  static std::string error;
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto s = std::make_unique<PgServer>();
    if (s->start()) {
      server = std::move(s);
    } else {
      error = s->error;
    }
  }
  if (why) *why = error;
  return server.get();
}

}  // namespace k2::testing
