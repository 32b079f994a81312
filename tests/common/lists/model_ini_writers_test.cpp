// The writers of the shared model INI at the same time: list keys written
// through the profile functions by one printer's context while another
// printer's context saves stamps (a settings-file save that rewrites the whole
// file) and writes its own list keys. Every value written survives.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "common/lists/list_keys.h"
#include "common/lists/stamps.h"
#include "common/optionkeys/option_keys.h"
#include "tests/support/install_fixture.h"

namespace {

using kelptest::W;

class ModelIniWritersTest : public kelptest::InstallTest {};

constexpr int kRounds = 40;

std::u16string Key(int i) {
  std::u16string key = u"Entry";
  for (char c : std::to_string(i)) key += static_cast<char16_t>(c);
  return key;
}

TEST_F(ModelIniWritersTest, ListKeysAndWholeFileSavesOfTwoPrintersLoseNothing) {
  DriverContext* a = Build(AddPrinter(u"Office A"));
  DriverContext* b = Build(AddPrinter(u"Office B"));
  ASSERT_TRUE(a && b);
  CtxCreateDataFolder(a);
  OptSetRaw(b, opt::kdmWmKind, 1);
  OptSetString(b, OptFindKey(b, opt::wdmWmChar), W(u"DRAFT"));

  bool aOk = true, bOk = true;
  std::thread first([&] {
    for (int i = 0; i < kRounds; ++i) aOk = ListWriteValue(a, W(Key(i)), W(u"a" + Key(i))) && aOk;
  });
  std::thread second([&] {
    for (int i = 0; i < kRounds; ++i) {
      ListSaveStamp(b, 0);
      bOk = ListWriteValue(b, W(Key(i)), W(u"b" + Key(i))) && bOk;
    }
  });
  first.join();
  second.join();
  ASSERT_TRUE(aOk && bOk) << "every write reported success";

  int lostA = 0, lostB = 0;
  for (int i = 0; i < kRounds; ++i) {
    WCHAR value[64] = {};
    ListReadValue(a, W(Key(i)), value, 64);
    lostA += std::u16string(reinterpret_cast<const char16_t*>(value)) != u"a" + Key(i);
    ListReadValue(b, W(Key(i)), value, 64);
    lostB += std::u16string(reinterpret_cast<const char16_t*>(value)) != u"b" + Key(i);
  }
  EXPECT_EQ(lostA, 0) << "values of the first printer lost";
  EXPECT_EQ(lostB, 0) << "values of the second printer lost";
  EXPECT_EQ(Ini(u"Stamp0us", u"wdmWmChar", kModelIni), "DRAFT");
}

}  // namespace
