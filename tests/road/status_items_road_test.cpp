// Status items set through the host tool's driver-query session on the
// sample printer, in the revisions and modes that need the sample's
// rotation, copy-guard and chapter switches: the paper rotation by its
// switch (revision 2) and by the N-up and booklet layouts (revision 3), the
// copy guard alone (mode 1) and with its text (mode 3), and a chapter page.
// Each set passes its own check (the switches are still what it stored once
// the session's rules and validation ran) and is printed as accepted.
#include <gtest/gtest.h>

#include <string>

#include "platform/sandbox.h"
#include "platform/win32.h"
#include "tests/support/sheet_road.h"

namespace {

class StatusItemsRoad : public kelptest::SheetRoad {
 protected:
  void SetUp() override {
    Install("kelp-status-items-road");
    ASSERT_TRUE(kelp::sandbox::SetRoot(root_));
    // Room for chapter pages, as the printer's setup leaves it in the model INI.
    const std::u16string file(ini_.begin(), ini_.end());
    ASSERT_TRUE(WritePrivateProfileStringW(TEXT("KELP Sample"), TEXT("wdmChapterMax"), TEXT("10"),
                                           reinterpret_cast<LPCWSTR>(file.c_str())));
    // A font of the machine for the copy guard's text.
    HKEY fonts = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"), 0,
                        nullptr, 0, KEY_ALL_ACCESS, nullptr, &fonts, nullptr),
        ERROR_SUCCESS);
    const std::u16string face = u"kelpsans.ttf";
    RegSetValueExW(fonts, TEXT("KELP Sans (TrueType)"), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(face.c_str()),
                   static_cast<DWORD>((face.size() + 1) * sizeof(char16_t)));
    RegCloseKey(fonts);
  }
};

TEST_F(StatusItemsRoad, RotationCopyGuardAndChapterPagesAreSet) {
  struct Case {
    const char* what;
    std::string args;
  };
  const Case cases[] = {
      {"28 rev 2: turned by the switch", "28 1 --revision 2 --word 8=2"},
      {"28 rev 3: turned by the layouts", "28 0 --revision 3 --word 8=1 --word 12=2 --word 16=1"},
      {"55 mode 1: copy guard alone", "55 1"},
      {"55 mode 3: copy guard with its text",
       "55 3 --text 24=CONFIDENTIAL --text \"89=KELP Sans\" --word 124=100"},
      {"67: a chapter page", "67 1 --word 8=1 --word 20=12 --word 24=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int status = -1;
    const std::string text = kelptest::RunHost(root_, "query \"KELP Sample\" status " + c.args, &status);
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find(": 0, last error"), std::string::npos) << text;
    EXPECT_NE(text.find("accepted"), std::string::npos) << text;
  }
}

}  // namespace
