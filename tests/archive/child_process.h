// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a program as a child process with a limit or another user, and
// collects its exit code and output.
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace k2::testing {

struct ChildOptions {
  std::optional<rlim_t> file_size_limit;  // RLIMIT_FSIZE, with SIGXFSZ ignored
  std::optional<uid_t> uid;               // run as this user (needs root)
  std::optional<gid_t> gid;
  std::vector<std::string> env;  // NAME=VALUE set in the child
};

struct ChildResult {
  int exit_code = -1;  // -1: killed by a signal or not started
  std::string out;     // standard output and standard error together
};

// The unprivileged user of the PostgreSQL package, or nobody.
inline std::optional<std::pair<uid_t, gid_t>> unprivileged_user(const char* name) {
  if (const passwd* pw = getpwnam(name)) return std::pair(pw->pw_uid, pw->pw_gid);
  return std::nullopt;
}

inline ChildResult run_child(const std::vector<std::string>& argv, const ChildOptions& opt = {}) {
  ChildResult result;
  char out_name[] = "/tmp/k2child-XXXXXX";
  const int out_fd = mkstemp(out_name);
  if (out_fd < 0) return result;
  unlink(out_name);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out_fd, 1);
    dup2(out_fd, 2);
    for (const std::string& e : opt.env) putenv(const_cast<char*>(e.c_str()));
    if (opt.file_size_limit) {
      // A write beyond the limit fails with EFBIG instead of ending the process.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit lim{*opt.file_size_limit, *opt.file_size_limit};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    if (opt.gid && setgid(*opt.gid) != 0) _exit(126);
    if (opt.uid && setuid(*opt.uid) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  if (pid < 0) {
    close(out_fd);
    return result;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  lseek(out_fd, 0, SEEK_SET);
  char buf[4096];
  ssize_t n;
  while ((n = read(out_fd, buf, sizeof buf)) > 0) result.out.append(buf, static_cast<size_t>(n));
  close(out_fd);
  return result;
}

}  // namespace k2::testing
