// The debugger's output: OutputDebugString lines, kept for the host and the
// tests to read (the last kKept of them) and written to the standard error
// stream when KELP_DEBUG_OUTPUT is set in the environment.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/sandbox.h"
#include "platform/src/internal.h"

namespace {

constexpr size_t kKept = 256;
std::mutex g_mutex;
std::deque<std::u16string>& Lines() {
  static auto* lines = new std::deque<std::u16string>;
  return *lines;
}

}  // namespace

void WINAPI OutputDebugStringW(LPCWSTR text) {
  if (!text) return;
  std::u16string line = text;
  if (std::getenv("KELP_DEBUG_OUTPUT")) std::fprintf(stderr, "%s\n", kelpwin::ToUtf8(line).c_str());
  std::lock_guard<std::mutex> lock(g_mutex);
  Lines().push_back(std::move(line));
  if (Lines().size() > kKept) Lines().pop_front();
}

void WINAPI OutputDebugStringA(LPCSTR text) {
  if (text) OutputDebugStringW(kelpwin::AnsiToWide(text).c_str());
}

namespace kelp::sandbox {

std::vector<std::u16string> DebugOutput() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return std::vector<std::u16string>(Lines().begin(), Lines().end());
}

void ClearDebugOutput() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Lines().clear();
}

}  // namespace kelp::sandbox
