// Tests of the window system: a fresh sandbox and window system per test with
// the tick clock frozen, dialog templates written in memory (both record
// forms), and a window class whose procedure records the messages it gets.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sandbox_ui.h"
#include "platform/win32.h"
#include "tests/support/build_paths.h"
#include "tests/support/sandbox_test.h"

namespace kelptest {

class UiTest : public SandboxTest {
 protected:
  // The common property-sheet service's stand-in, in the system folder.
  void InstallCompstui() {
    std::filesystem::copy_file(BinaryDir() + "/standins/compstui.so",
                               Host(u"C:\\Windows\\system32") + "/compstui.dll",
                               std::filesystem::copy_options::overwrite_existing);
  }
  void SetUp() override {
    SandboxTest::SetUp();
    kelp::sandbox::ui::Reset();
    kelp::sandbox::SetTickCount(100000);
  }
  void TearDown() override {
    kelp::sandbox::ui::Reset();
    SandboxTest::TearDown();
  }
};

// A dialog template in memory: DLGTEMPLATE, or DLGTEMPLATEEX with `ex`.
class DialogTemplateBuilder {
 public:
  DialogTemplateBuilder(bool ex, DWORD style, short cx, short cy, const std::u16string& title,
                        const std::u16string& face = u"MS Shell Dlg", WORD points = 8)
      : ex_(ex) {
    if (ex) {
      Word(1);
      Word(0xFFFF);
      Dword(0);  // help id
      Dword(0);  // extended style
      Dword(style | DS_SETFONT);
    } else {
      Dword(style | DS_SETFONT);
      Dword(0);
    }
    count_at_ = bytes_.size();
    Word(0);
    Word(0), Word(0), Word(static_cast<WORD>(cx)), Word(static_cast<WORD>(cy));
    Word(0);  // menu
    Word(0);  // class
    Text(title);
    Word(points);
    if (ex) {
      Word(FW_NORMAL);
      bytes_.push_back(0);
      bytes_.push_back(DEFAULT_CHARSET);
    }
    Text(face);
  }
  // A control; `cls` is 0x80 (button) ... 0x85 (combo box) or a class name.
  DialogTemplateBuilder& Add(WORD id, WORD atom, const std::u16string& cls, DWORD style, short x, short y,
                             short cx, short cy, const std::u16string& text = u"") {
    while (bytes_.size() % 4) bytes_.push_back(0);
    if (ex_) {
      Dword(0);
      Dword(0);
      Dword(style | WS_CHILD);
    } else {
      Dword(style | WS_CHILD);
      Dword(0);
    }
    Word(static_cast<WORD>(x)), Word(static_cast<WORD>(y)), Word(static_cast<WORD>(cx)),
        Word(static_cast<WORD>(cy));
    if (ex_)
      Dword(id);
    else
      Word(id);
    if (atom) {
      Word(0xFFFF);
      Word(atom);
    } else {
      Text(cls);
    }
    Text(text);
    Word(0);
    ++count_;
    std::memcpy(bytes_.data() + count_at_, &count_, 2);
    return *this;
  }
  LPCDLGTEMPLATEW Get() const { return reinterpret_cast<LPCDLGTEMPLATEW>(bytes_.data()); }
  const std::vector<BYTE>& Bytes() const { return bytes_; }

 private:
  void Word(WORD w) {
    bytes_.push_back(static_cast<BYTE>(w));
    bytes_.push_back(static_cast<BYTE>(w >> 8));
  }
  void Dword(DWORD d) {
    Word(static_cast<WORD>(d));
    Word(static_cast<WORD>(d >> 16));
  }
  void Text(const std::u16string& s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  bool ex_;
  std::vector<BYTE> bytes_;
  size_t count_at_ = 0;
  WORD count_ = 0;
};

// Messages a window received, in order.
struct Received {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  UINT code;  // the notification code of WM_NOTIFY (its record is gone afterwards)
};
inline std::vector<Received>& ReceivedLog() {
  static std::vector<Received> log;
  return log;
}
inline LRESULT CALLBACK RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  UINT code = m == WM_NOTIFY && l ? reinterpret_cast<const NMHDR*>(l)->code : 0;
  ReceivedLog().push_back({h, m, w, l, code});
  return DefWindowProcW(h, m, w, l);
}
inline ATOM RegisterRecordingClass(const char16_t* name, int extra = 0, UINT style = 0) {
  WNDCLASSEXW wc{sizeof wc};
  wc.style = style;
  wc.lpfnWndProc = RecordingProc;
  wc.cbWndExtra = extra;
  wc.lpszClassName = name;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  UnregisterClassW(name, nullptr);
  return RegisterClassExW(&wc);
}
inline int CountOf(UINT msg, HWND h = nullptr) {
  int n = 0;
  for (auto& r : ReceivedLog())
    if (r.msg == msg && (!h || r.hwnd == h)) ++n;
  return n;
}

}  // namespace kelptest
