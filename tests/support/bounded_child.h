// A piece of a test run in a child process of its own that must end within a
// bound: a child that hangs (a deadlock) is killed and the test fails, instead
// of the suite stalling behind it.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace kelptest {

// How long a child that runs a few installs may take under the sanitizers on
// a loaded machine; a child still running then is taken to hang.
inline constexpr std::chrono::seconds kChildBound{60};

class BoundedChild {
 public:
  // Forks; the child runs `body` and exits with what it returns.
  explicit BoundedChild(const std::function<int()>& body) {
    pid_ = fork();
    if (pid_ == 0) _exit(body());
  }
  ~BoundedChild() { Stop(); }
  BoundedChild(const BoundedChild&) = delete;
  BoundedChild& operator=(const BoundedChild&) = delete;

  bool started() const { return pid_ > 0; }
  // Waits at most `bound` for the child; one still running then is killed.
  // True when it ended by itself in time, with its exit code in `code`.
  bool EndsWithin(std::chrono::seconds bound, int* code = nullptr) {
    if (code) *code = -1;
    if (pid_ <= 0) return false;
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        if (code && WIFEXITED(status)) *code = WEXITSTATUS(status);
        return true;
      }
      if (done < 0 || std::chrono::steady_clock::now() >= until) {
        Stop();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

 private:
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid_ = -1;
};

}  // namespace kelptest
