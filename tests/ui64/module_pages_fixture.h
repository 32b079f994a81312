// The feature modules' pages on the sample printer, driven as a user drives
// them: a module's dialog run modal over the host window with a script of
// user steps, and the readers of what it left (the model INI, the message
// boxes shown, the library's strings).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/names/driver_files.h"
#include "common/paths/ini_profile.h"
#include "tests/ui64/sheet_page_fixture.h"
#include "ui64/modules/module_dialogs.h"

namespace kelptest {

namespace ui = kelp::sandbox::ui;

class ModulePagesTest : public SheetPageTest {
 protected:
  // The dialog run modal over the host window (as a page opens it) with the
  // user's steps; the closing command.
  int Run(WORD dialog, const std::string& script) {
    std::string error;
    EXPECT_TRUE(ui::SetScriptText(script, &error)) << error;
    const int command = UcfRunSubDialog(ctx_, dialog, host_);
    EXPECT_FALSE(ui::ScriptRanDry()) << "every step found its control";
    return command;
  }
  std::u16string Ini(const std::u16string& section, const std::u16string& key) {
    WCHAR text[1025] = {};
    SysIniReadString(reinterpret_cast<const WCHAR*>(section.c_str()),
                     reinterpret_cast<const WCHAR*>(key.c_str()), TEXT(""), text, 1025,
                     CtxGetModelIniPath(ctx_));
    return std::u16string(reinterpret_cast<const char16_t*>(text));
  }
  std::u16string Section() { return reinterpret_cast<const char16_t*>(CtxGetPrinterSection(ctx_)); }
  void SetIni(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
    SysIniWriteString(reinterpret_cast<const WCHAR*>(section.c_str()),
                      reinterpret_cast<const WCHAR*>(key.c_str()),
                      reinterpret_cast<const WCHAR*>(value.c_str()), CtxGetModelIniPath(ctx_));
  }
  // The texts of the message boxes shown since `from`.
  std::vector<std::u16string> BoxesSince(size_t from) {
    std::vector<std::u16string> texts;
    const auto boxes = ui::MessageBoxes();
    for (size_t i = from; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
    return texts;
  }
  // The text of a UI string of the sample's resource library.
  std::u16string String(WORD id) {
    WCHAR text[1025] = {};
    UcfUiString(ctx_, id, text, 1025);
    return reinterpret_cast<const char16_t*>(text);
  }
  static std::string Text(const std::u16string& s) { return std::string(s.begin(), s.end()); }
  // A number put into a field at once (as pasted), then the focus moved on
  // and the dialog confirmed.
  int RunPasted(WORD dialog, const std::vector<std::pair<int, std::u16string>>& fields) {
    std::vector<ui::Step> steps;
    for (const auto& [id, text] : fields) {
      steps.push_back([id = id, text = text] {
        HWND field = ui::Control(id);
        SetFocus(field);
        SetWindowTextW(field, reinterpret_cast<LPCWSTR>(text.c_str()));
      });
      steps.push_back([] { ui::Key(VK_TAB); });
    }
    steps.push_back([] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDOK, 0); });
    ui::SetScript(steps);
    return UcfRunSubDialog(ctx_, dialog, host_);
  }
};

}  // namespace kelptest
