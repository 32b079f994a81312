// The main job's machine in this process: the sample printer installed by
// the host tool's main job (with its presets and data) in a folder of its
// own, made this process's sandbox, with the driver's caches, locks and
// seams started as a loaded driver library starts them; and its end. For a
// suite that keeps one machine for all its tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/context/context_seams.h"
#include "common/description/description_cache.h"
#include "common/sys/locks.h"
#include "common/sys/os_version.h"
#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "tests/support/host_tool.h"
#include "tests/support/sandbox_test.h"

namespace kelptest {

// The machine in a new folder named after `name`; the folder, or empty
// (with the test failed) when the main job or the sandbox failed.
inline std::string StartSampleMachine(const char* name) {
  std::string root = MakeTempDir(name);
  int status = -1;
  const std::string out = root.empty() ? std::string() : RunHost(root, "main", &status);
  if (status != 0 || !kelp::sandbox::SetRoot(root)) {
    ADD_FAILURE() << "the main job made the sample machine in " << root << ":\n" << out;
    if (!root.empty()) RemoveTree(root);
    return std::string();
  }
  kelp::sandbox::ResetFacts();
  kelp::sandbox::SetUserLocale(kSandboxLocale);
  CtxCacheInit();
  SysInitLocks();
  SysResetCachedOsFacts();
  CtxSeams() = CtxDefaultSeams();
  kelp::sandbox::SetTickCount(100000);
  return root;
}

// Lets the caches and locks go and removes the machine's folder.
inline void EndSampleMachine(const std::string& root) {
  CtxCacheExpire(TRUE);
  DescCacheFreeAll();
  SysDeleteLocks();
  kelp::sandbox::ui::Reset();
  if (!root.empty()) RemoveTree(root);
}

// The user-interface library of the printer's driver loaded, as the
// printing system loads it for a sheet (null when it cannot be).
inline HMODULE LoadUserInterfaceLibrary(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  if (!GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed)) return nullptr;
  return LoadLibraryW(reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pConfigFile);
}

// The document sheet of `printer` over its default device mode, as an
// application's print dialog shows it (the printer opened for use): what
// DocumentPropertiesW answered (-1 when the sheet could not start), and the
// device mode it handed back into `out`. The window layer's script runs the
// sheet; the caller sets it up.
inline LONG RunDocumentSheet(const std::u16string& printer, std::vector<BYTE>* out) {
  HANDLE h = nullptr;
  std::u16string name = printer;
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(name.data(), &h, &use)) return -1;
  const LONG size = DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0);
  std::vector<BYTE> in(size > 0 ? static_cast<size_t>(size) : 0);
  out->assign(in.size(), 0);
  LONG r = -1;
  if (size > 0 && DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(in.data()),
                                      nullptr, DM_OUT_BUFFER) == IDOK)
    r = DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(out->data()),
                            reinterpret_cast<DEVMODEW*>(in.data()),
                            DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
  ClosePrinter(h);
  return r;
}

}  // namespace kelptest
