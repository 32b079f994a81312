// What a user and the printing system do with the printers of a sandbox
// machine in this process: a printer added through the spooler, one renamed
// as a user renames it in its properties, the document sheet played with a
// script (and its preset chooser's entries read), and the printer sheet as
// the printing system opens it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "platform/win32.h"
#include "tests/support/sample_machine.h"

namespace kelptest {

// A printer added through the spooler (default device mode from the driver,
// initialise event), opened with full access; null on failure.
inline HANDLE AddPrinterThroughSpooler(const std::u16string& name, const std::u16string& driver) {
  std::u16string n = name, d = driver, port = u"LPT1:", proc = u"winprint";
  PRINTER_INFO_2W info{};
  info.pPrinterName = n.data();
  info.pDriverName = d.data();
  info.pPortName = port.data();
  info.pPrintProcessor = proc.data();
  info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

// The contexts the libraries keep a moment are not taken up again.
inline void LetContextsGo() { kelp::sandbox::SetTickCount(GetTickCount() + 10000); }

// The printer renamed as a user does it in its properties (SetPrinterW at
// level 2 with the new name); 0 or the error.
inline DWORD RenamePrinter(const std::u16string& from, const std::u16string& to) {
  std::u16string name = from, newName = to;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name.data(), &h, &all)) return GetLastError();
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  DWORD error = ERROR_SUCCESS;
  if (!GetPrinterW(h, 2, info.data(), needed, &needed)) {
    error = GetLastError();
  } else {
    reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPrinterName = newName.data();
    if (!SetPrinterW(h, 2, info.data(), 0)) error = GetLastError();
  }
  ClosePrinter(h);
  LetContextsGo();
  return error;
}

inline std::string NarrowName(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// The document sheet of `printer` played with `script`: the entries of the
// preset chooser the last time it showed ("|" between them), and the device
// mode handed back into `out` (when given).
inline std::string PresetChooserSheet(const std::u16string& printer, const std::string& script,
                                      std::vector<BYTE>* out = nullptr) {
  namespace ui = kelp::sandbox::ui;
  ui::Reset();
  std::string presets;
  ui::SetShowHook([&](HWND window) {
    HWND holder = ui::IsPropertySheet(window) ? ui::CurrentPage(window) : window;
    for (HWND c : ui::Children(holder ? holder : window)) {
      const ui::WindowState s = ui::Describe(c);
      if (s.id != 2078) continue;
      presets.clear();
      for (const auto& item : s.items) presets += (presets.empty() ? "" : "|") + NarrowName(item);
    }
  });
  std::string error;
  EXPECT_TRUE(ui::SetScriptText(script, &error)) << error;
  std::vector<BYTE> devmode;
  EXPECT_GT(RunDocumentSheet(printer, out ? out : &devmode), 0) << NarrowName(printer);
  EXPECT_FALSE(ui::ScriptRanDry()) << script;
  ui::Reset();
  LetContextsGo();
  return presets;
}

// The printer sheet as the printing system shows it: opened to manage the
// printer where the user may, else for use.
inline void ShowPrinterSheet(const std::u16string& printer, const std::string& script) {
  namespace ui = kelp::sandbox::ui;
  ui::Reset();
  std::string error;
  EXPECT_TRUE(ui::SetScriptText(script, &error)) << error;
  std::u16string name = printer;
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS}, use{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(name.data(), &h, &all) && !OpenPrinterW(name.data(), &h, &use)) {
    ADD_FAILURE() << "cannot open " << NarrowName(printer);
    return;
  }
  HMODULE library = LoadUserInterfaceLibrary(h);
  EXPECT_NE(library, nullptr);
  if (library) {
    using Fn = BOOL(WINAPI*)(HWND, HANDLE);
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, "PrinterProperties")));
    EXPECT_NE(fn, nullptr);
    if (fn) fn(nullptr, h);
    FreeLibrary(library);
  }
  ClosePrinter(h);
  EXPECT_FALSE(ui::ScriptRanDry()) << script;
  ui::Reset();
  LetContextsGo();
}

}  // namespace kelptest
