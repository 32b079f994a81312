// Driver-query sessions on a printer of the sample driver, opened through
// the query library's exports as an outside program opens them, with the
// driver INI's KELPAPI section as a test writes it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exclude/kelpdrv_exports.h"
#include "exclude/query/query_session.h"
#include "platform/sandbox.h"
#include "tests/exclude/exc_session_fixture.h"
#include "tests/support/wide_text.h"

namespace kelptest {

class QuerySessionTest : public ExcSessionTest {
 protected:
  void SetUp() override {
    ExcSessionTest::SetUp();
    QrySetApiVersion(kQryNewestLevel);
    QrySetCurrentLevel(kQryInitialLevel);
    QryResetLoadShareTable();
    QryBuildSupportBitmaps(kQryNewestLevel);
  }
  void TearDown() override {
    for (int h : handles_) KELPDrvDisable(h);
    QrySetApiVersion(kQryNewestLevel);
    QrySetCurrentLevel(kQryInitialLevel);
    ExcSessionTest::TearDown();
  }
  static std::u16string DriverIni() { return kelp::sandbox::DriverDirectory() + u"\\KC52M312.ini"; }
  // Writes KELPAPIVer (empty: removes it) and KELPAPIFunc1 of the driver INI.
  static void SetApi(const char16_t* version, const char16_t* func = nullptr) {
    const std::u16string ini = DriverIni();
    WritePrivateProfileStringW(Wide(u"KELPAPI"), Wide(u"KELPAPIVer"), version ? Wide(version) : nullptr,
                               Wide(ini.c_str()));
    WritePrivateProfileStringW(Wide(u"KELPAPI"), Wide(u"KELPAPIFunc1"), func ? Wide(func) : nullptr,
                               Wide(ini.c_str()));
  }
  // A session on "Office" (installed on first use) at API version 16 and
  // the level asked for.
  int Enable(int level = kQryNewestLevel, const char* name = "Office") {
    if (std::string(name) == "Office" && !installed_) {
      EXPECT_TRUE(CopySampleFamily());
      InstallPrinter(u"Office");
      installed_ = true;
      SetApi(u"16");
      // The machine data folder the model INI lives in.
      CreateDirectoryW(Wide(u"C:\\_kelp"), nullptr);
    }
    const int h = KELPDrvEnable(name);
    if (h) {
      handles_.push_back(h);
      const KELPDrvInitRecord record = {0, level};
      KELPDrvInit(1, &record);
    }
    return h;
  }
  static DriverContext* Ctx(int h) { return QryContextOf(h); }
  static UINT64 RawOf(int h, WORD id) { return OptGetRaw(Ctx(h), id); }

  std::vector<int> handles_;
};

}  // namespace kelptest
