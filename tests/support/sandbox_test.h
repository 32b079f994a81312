// A fresh sandbox machine for each test: a temporary folder that plays the
// Windows machine, with every fact of the Win32 layer back at its default.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sandbox.h"

namespace kelptest {

// The locale of every test's machine unless the test sets another: the
// driver's default paper and unit follow it (Letter and inches under en-US).
// The host tool's runs in the tests name it too (RunHost).
inline constexpr LCID kSandboxLocale = 0x0409;
inline constexpr char kSandboxLocaleName[] = "en-US";

class SandboxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The host path of a Windows path inside the sandbox.
  std::string Host(const std::u16string& windows_path) const;
  // Writes a file at a Windows path, creating its folders.
  void PutFile(const std::u16string& windows_path, const std::string& bytes);
  // The bytes of the file at a Windows path (empty when it is missing).
  std::string FileText(const std::u16string& windows_path) const;
  bool Exists(const std::u16string& windows_path) const;

  std::string root_;
  std::vector<std::u16string> put_;  // files put on a Windows machine, removed after the test
};

// True when the Windows build runs under Wine (whose own departures from
// Windows are listed in tests/probe/wine_quirks.txt).
bool RunningUnderWine();

// Creates and removes a temporary folder (for tests that need a plain folder).
std::string MakeTempDir(const char* prefix);
void RemoveTree(const std::string& path);

}  // namespace kelptest
