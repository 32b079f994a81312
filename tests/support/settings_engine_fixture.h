// Contexts of the sample printer "Office" as a driver library builds them,
// with the non-interface feature modules answering: the fixture of the
// settings engine's tests (the device mode's synchronisation, the common
// section, the commit of a sheet).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/assembly/context_factory.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_merge.h"
#include "common/modules/noninterface_table.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/data_folder.h"
#include "platform/sandbox.h"
#include "tests/support/sample_driver.h"

namespace kelptest {

class SettingsEngineTest : public SampleDriverTest {
 protected:
  void SetUp() override {
    SampleDriverTest::SetUp();
    CtxSeams().modules.table = UcfNonInterfaceModules;
  }
  void TearDown() override {
    for (DriverContext* c : contexts_) CtxReleaseAs(c, kCtxReleaseDestroy);
    if (printer_) ClosePrinter(printer_);
    SampleDriverTest::TearDown();
  }

  DriverContext* Open() {
    if (!printer_) {
      kelp::sandbox::PrinterSetup p;
      p.name = u"Office";
      p.driver = driver_;
      EXPECT_TRUE(kelp::sandbox::InstallPrinter(p));
      std::u16string name = p.name;
      EXPECT_TRUE(OpenPrinterW(reinterpret_cast<LPWSTR>(name.data()), &printer_, nullptr));
    }
    DriverContext* ctx = CtxBuild(printer_, printer_, 0, kCtxKindUi, 0, nullptr);
    EXPECT_NE(ctx, nullptr);
    if (ctx) contexts_.push_back(ctx);
    if (ctx) CtxCreateDataFolder(ctx);  // as the install makes it
    return ctx;
  }

  static DWORD Raw(DriverContext* c, WORD id) { return static_cast<DWORD>(OptGetRaw(c, id)); }
  static SHORT Field(DriverContext* c, DWORD off) { return static_cast<SHORT>(dm::Get16(c->settings, off)); }
  static DWORD Fields(DriverContext* c) { return dm::Get32(c->settings, dm::kOffFields); }

  // An incoming device mode: the context's own with the given dmFields and edits.
  static std::vector<BYTE> Incoming(DriverContext* c, DWORD fields,
                                    const std::function<void(BYTE*)>& edit = {}) {
    std::vector<BYTE> in(c->settings, c->settings + dm::kDevmodeSize);
    dm::Put32(in.data(), dm::kOffFields, fields);
    if (edit) edit(in.data());
    return in;
  }
  static void Merge(DriverContext* c, const std::vector<BYTE>& in) {
    ASSERT_EQ(DmMergeIncomingFrom(c, in.data(), in.size(), kDmMergeInput | kDmMergeDocument), 1);
  }

  HANDLE printer_ = nullptr;
  std::vector<DriverContext*> contexts_;
};

}  // namespace kelptest
