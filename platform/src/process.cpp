// Processes: a program stored in the sandbox under its Windows name (a host
// executable) is started with the sandbox root and current folder handed on.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/src/sync_object.h"

// Starts sandbox programs as host child processes and lets callers wait for them, read their exit
// code or kill them through Windows handles. CreateProcessW splits the command line, finds the
// program file, spawns it and wraps the pid in a ProcessObject, which the other calls get back
// from the handle. That object reaps the child exactly once and keeps its status, so later waits
// and queries are answered from memory.
extern char** environ;

namespace kelpwin {
namespace {

// State of one child, shared by the handles made for it. The mutex m guards done and status; once
// done is set, the pid has been given back to the host and must not be waited for or signalled
// again.
struct ProcessObject : Waitable {
  pid_t pid = 0;
  std::mutex m;
  bool done = false;
  int status = 0;

  // Reaps the child if it has ended and returns whether it is done; with block set it waits for
  // the end. The early return matters because the host hands out an exit status only once, and a
  // second waitpid would fail.
  bool Poll(bool block) {
    std::lock_guard<std::mutex> lock(m);
    if (done) return true;
    int st = 0;
    pid_t r = ::waitpid(pid, &st, block ? 0 : WNOHANG);
    if (r == pid) {
      done = true;
      // A normal exit keeps its own code; a death by signal becomes 128 plus the signal number, so
      // SIGKILL (9) gives 137.
      status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    } else if (r < 0) {
      done = true;
      status = -1;
    }
    return done;
  }

  DWORD Wait(DWORD ms) override {
    if (ms == INFINITE) {
      Poll(true);
      return WAIT_OBJECT_0;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The child is polled before the deadline is checked, so a wait of 0 ms still sees a child
    // that has already ended.
    while (!Poll(false)) {
      if (std::chrono::steady_clock::now() >= until) return WAIT_TIMEOUT;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WAIT_OBJECT_0;
  }
};

// The command line split as the C run time splits it: blanks separate
// arguments, double quotes group them.
std::vector<std::u16string> SplitCommandLine(const std::u16string& s) {
  std::vector<std::u16string> args;
  std::u16string cur;
  // any records that an argument has begun even if cur is still empty, so a pair of quotes with
  // nothing between them yields an empty argument, while a run of blanks yields none.
  bool quoted = false, any = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    // Backslashes are special only in front of a double quote: each pair gives one backslash, and
    // an odd one left over makes the quote literal. Three before a quote give one backslash and a
    // plain quote; two give one backslash and switch quoting. Elsewhere they are kept as they are.
    if (c == u'\\') {
      size_t n = 0;
      while (i < s.size() && s[i] == u'\\') ++n, ++i;
      if (i < s.size() && s[i] == u'"') {
        cur.append(n / 2, u'\\');
        if (n % 2) {
          cur += u'"';
        } else {
          quoted = !quoted;
        }
        any = true;
      } else {
        cur.append(n, u'\\');
        // The inner loop stopped on the first character after the backslashes; stepping back lets
        // the for loop's increment land on it.
        --i;
      }
      any = true;
    } else if (c == u'"') {
      quoted = !quoted;
      any = true;
    } else if ((c == u' ' || c == u'\t') && !quoted) {
      if (any) args.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) args.push_back(cur);
  return args;
}

}  // namespace
}  // namespace kelpwin

using namespace kelpwin;

// Returns once the child is spawned, without waiting for it to end. On success pi receives two
// handles, and the caller closes both.
BOOL WINAPI CreateProcessW(LPCWSTR app, LPWSTR cmdline, LPSECURITY_ATTRIBUTES psa, LPSECURITY_ATTRIBUTES tsa,
                           BOOL inherit, DWORD flags, LPVOID env, LPCWSTR curdir, LPSTARTUPINFOW si,
                           LPPROCESS_INFORMATION pi) {
  if ((!app && !cmdline) || !si || !pi) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (Injected("CreateProcessW")) return FALSE;
  // A new process finds the stores written.
  SettleStores();
  std::vector<std::u16string> args = SplitCommandLine(cmdline ? std::u16string(cmdline) : std::u16string());
  std::u16string program = app ? std::u16string(app) : (args.empty() ? u"" : args[0]);
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (args.empty()) args.push_back(program);
  std::u16string dir = curdir ? std::u16string(curdir) : CurrentDirectory();
  Resolved cwd;
  if (!ResolvePath(dir, cwd) || !cwd.is_dir) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  std::u16string file = program.substr(
      program.find_last_of(u"\\/") == std::u16string::npos ? 0 : program.find_last_of(u"\\/") + 1);
  std::vector<std::u16string> candidates;
  // The extension is added only when the file part has no dot: "tool" becomes "tool.exe",
  // "tool.bin" stays.
  auto with_ext = [&](std::u16string p) { return file.find(u'.') == std::u16string::npos ? p + u".exe" : p; };
  // Only a bare name taken from the command line is searched for, first in the child's starting
  // folder, then in the two system folders; the first existing file wins. A name given in app is
  // used exactly as it stands.
  if (file.size() == program.size() && !app) {
    for (const std::u16string& d :
         {dir, std::u16string(u"C:\\Windows\\system32"), std::u16string(u"C:\\Windows")})
      candidates.push_back(with_ext(d + u"\\" + program));
  } else {
    candidates.push_back(app ? program : with_ext(program));
  }
  Resolved exe;
  bool found = false;
  for (const auto& c : candidates)
    if (ResolvePath(c, exe) && exe.exists && !exe.is_dir) {
      found = true;
      break;
    }
  if (!found) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  ::chmod(exe.host.c_str(), 0755);  // every program file of the machine may run
  std::vector<std::string> argv_s;
  argv_s.push_back(exe.host);
  // Starts at 1 because the host path of the program has taken the place of the first command-line
  // word.
  for (size_t i = 1; i < args.size(); ++i) argv_s.push_back(ToUtf8(args[i]));
  std::vector<char*> argv;
  // The pointers are taken only after argv_s is complete, since a growing vector would move its
  // strings and leave them dangling. The same holds for env_s below.
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  // Inherited values of the two sandbox variables are left out so that the child sees just the
  // ones added below.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "KELP_SANDBOX_ROOT=", 18) != 0 && std::strncmp(*e, "KELP_WIN_CWD=", 13) != 0)
      env_s.push_back(*e);
  env_s.push_back("KELP_SANDBOX_ROOT=" + RootDir());
  env_s.push_back("KELP_WIN_CWD=" + ToUtf8(cwd.full));
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.host.c_str());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, exe.host.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so rc is translated and not errno.
  if (rc != 0) {
    SetLastError(rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT : ErrorFromErrno(rc));
    return FALSE;
  }
  auto proc = std::make_shared<ProcessObject>();
  proc->pid = pid;
  pi->hProcess = AddHandle(proc);
  // There is no separate thread object: both handles refer to the same process, so waiting on
  // hThread waits for the process to end.
  pi->hThread = AddHandle(proc);
  pi->dwProcessId = static_cast<DWORD>(pid);
  pi->dwThreadId = static_cast<DWORD>(pid);
  return TRUE;
}

// Never blocks: a child still running reports STILL_ACTIVE.
BOOL WINAPI GetExitCodeProcess(HANDLE h, LPDWORD code) {
  auto p = HandleAs<ProcessObject>(h);
  if (!p || !code) {
    SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *code = p->Poll(false) ? static_cast<DWORD>(p->status) : STILL_ACTIVE;
  return TRUE;
}

BOOL WINAPI TerminateProcess(HANDLE h, UINT code) {
  auto p = HandleAs<ProcessObject>(h);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    // Checking done and sending the signal under one lock keeps another thread from reaping the
    // child in between, after which the pid could belong to a different process.
    std::lock_guard<std::mutex> lock(p->m);
    if (p->done) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    ::kill(p->pid, SIGKILL);
  }
  // Called after the lock above is released, because Poll takes the same non-recursive mutex. It
  // also has to come before status is set, as reaping stores 137 for the kill, which the caller's
  // code then replaces.
  p->Poll(true);
  std::lock_guard<std::mutex> lock(p->m);
  p->status = static_cast<int>(code);
  return TRUE;
}
