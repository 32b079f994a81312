// A road suite's sandbox: the sample printer installed by the main job in a
// folder of its own (a copy of the machine the job leaves, RunSetUpOnce in
// tests/support/host_tool.h), its document sheet run by the host tool with a script,
// and the model INI the main job reported read back through the profile
// functions.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tests/support/build_paths.h"
#include "tests/support/host_tool.h"
#include "tests/support/sandbox_test.h"

namespace kelptest {

// The lines of a tool's output that start with `prefix`.
inline std::vector<std::string> LinesWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

class SheetRoad : public ::testing::Test {
 protected:
  // Installs the sample printer in a new folder named after `name`.
  void Install(const char* name) {
    root_ = MakeTempDir(name);
    ASSERT_FALSE(root_.empty());
    int status = -1;
    const std::string text = RunHost(root_, "main", &status);
    ASSERT_EQ(status, 0) << text;
    // "  model INI <path> [<section>]"
    const std::string mark = "  model INI ";
    const size_t at = text.find(mark);
    ASSERT_NE(at, std::string::npos) << text;
    const size_t end = text.find(" [", at);
    ini_ = text.substr(at + mark.size(), end - at - mark.size());
  }
  void TearDown() override {
    if (!root_.empty()) RemoveTree(root_);
  }

  // The sample printer's document sheet run with `script` (with `more`
  // arguments of the host tool's sheet command: the printer sheet, a user);
  // its output.
  std::string Sheet(const std::string& script, const std::string& more = "") {
    const std::string file = root_ + "/script.txt";
    std::ofstream(file) << script;
    int status = -1;
    const std::string text = RunHost(root_, "sheet \"KELP Sample\" --script " + file + more, &status);
    EXPECT_EQ(status, 0) << text;
    return text;
  }

  // The sheet run with `script`, then the sample document printed with the
  // device mode it handed back: the sheet's output and the decoded stream.
  std::string SheetAndPrint(const std::string& script) {
    const std::string file = root_ + "/script.txt", devmode = root_ + "/job.devmode",
                      stream = root_ + "/job.stream";
    std::ofstream(file) << script;
    int status = -1;
    std::string text = RunHost(root_,
                               "sheet \"KELP Sample\" --script " + file + " --out " + devmode + " --print " +
                                   SourceDir() + "/models/SampleDocument.kps --stream " + stream,
                               &status);
    EXPECT_EQ(status, 0) << text;
    text += RunHost(root_, "decode " + stream, &status);
    EXPECT_EQ(status, 0) << text;
    return text;
  }

  // A key of the model INI ("" when absent).
  std::string Ini(const std::string& section, const std::string& key) { return Profile(ini_, section, key); }

  // A key of an INI-shaped file of the sandbox (a Windows path; "" when absent).
  std::string Profile(const std::string& path, const std::string& section, const std::string& key) {
    EXPECT_TRUE(kelp::sandbox::SetRoot(root_));
    std::u16string file(path.begin(), path.end()), s(section.begin(), section.end()),
        k(key.begin(), key.end());
    WCHAR out[1025] = {};
    GetPrivateProfileStringW(reinterpret_cast<LPCWSTR>(s.c_str()), reinterpret_cast<LPCWSTR>(k.c_str()),
                             TEXT(""), out, 1025, reinterpret_cast<LPCWSTR>(file.c_str()));
    std::string text;
    for (const WCHAR* p = out; *p; ++p) text += static_cast<char>(*p);
    return text;
  }

  // A key of the model INI written as the printer's setup leaves it.
  void SetIni(const std::string& section, const std::string& key, const std::string& value) {
    ASSERT_TRUE(kelp::sandbox::SetRoot(root_));
    const std::u16string file(ini_.begin(), ini_.end()), s(section.begin(), section.end()),
        k(key.begin(), key.end()), v(value.begin(), value.end());
    ASSERT_TRUE(WritePrivateProfileStringW(
        reinterpret_cast<LPCWSTR>(s.c_str()), reinterpret_cast<LPCWSTR>(k.c_str()),
        reinterpret_cast<LPCWSTR>(v.c_str()), reinterpret_cast<LPCWSTR>(file.c_str())));
  }

  std::string root_, ini_;
};

}  // namespace kelptest
