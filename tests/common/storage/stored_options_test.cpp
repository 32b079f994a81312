// Stored options: the printer section in printer data and the model INI,
// saved by one process and loaded back by another byte for byte, the changed-
// only save, the packed values, the older one-key-per-action INI, and damaged
// printer data.
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/assembly/context_cache.h"
#include "common/assembly/context_factory.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/storage/stored_options.h"
#include "common/sys/locks.h"
#include "common/sys/memory.h"
#include "common/sys/spooler_info.h"
#include "common/tables/option_ids.h"
#include "platform/sandbox.h"
#include "tests/common/storage/storage_fixture.h"

namespace {

using storagetest::StorageTest;

#define W(x) reinterpret_cast<const WCHAR*>(u##x)

constexpr UINT kPrinterStart = kPrinterSectionStart;
constexpr UINT kPrinterEnd = kWorkSectionStart;

// A distinctive value for every stored printer-section key and every key of
// the model INI: texts "N<id>", numbers from the id, bits alternate.
void FillStoredKeys(DriverContext* ctx) {
  OptionKeyTable& t = *ctx->keys;
  for (WORD i = 0; i < t.count; ++i) {
    OptionKey* key = &t.keys[i];
    if (!key->valueName) continue;
    UINT vt = TblValueType(key->typeCode);
    WORD id = static_cast<WORD>(key->id);
    if (vt == kVtAnsi || vt == kVtAnsiField || vt == kVtWide || vt == kVtWideField) {
      std::u16string text = u"N" + std::u16string(1, static_cast<char16_t>(u'0' + id % 10)) + u"x";
      OptSetString(ctx, key, reinterpret_cast<const WCHAR*>(text.c_str()));
    } else if (TblIsBitType(vt)) {
      OptStoreRaw(ctx, key, id & 1);
    } else if (vt == kVtS8 || vt == kVtS16 || vt == kVtI32) {
      OptStoreRaw(ctx, key, static_cast<UINT32>(-static_cast<INT32>(id % 100) - 1));
    } else {
      OptStoreRaw(ctx, key, (id * 7u) & 0x7F);
    }
  }
  // Members of the packed groups carry no value names: set a pattern.
  for (WORD id = 10386; id <= 10433; ++id) OptSetRaw(ctx, id, (id % 3) == 0);
  for (WORD id = 211; id <= 226; ++id) OptSetRaw(ctx, id, (id % 2) == 0);
}

std::string Bytes(const BYTE* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// The fields of the model-INI keys of the device-mode and work sections.
std::string IniFields(DriverContext* ctx) {
  std::string out;
  for (WORD id : {209, 211, 243, 348, 953}) {
    OptionKey* key = OptFindKey(ctx, id);
    out += Bytes(OptGetValuePtr(ctx, key), TblTypeSize(key->typeCode) ? TblTypeSize(key->typeCode) : 2);
  }
  return out;
}

TEST_F(StorageTest, PrinterSectionRoundTripsThroughTwoProcesses) {
  const std::string dump = root_ + "/child-section.bin";
  ASSERT_EQ(storagetest::RunInOtherProcess([&] {
              // The first process stores every value and leaves what it held.
              int code = 1;
              if (DriverContext* ctx = Build()) {
                FillStoredKeys(ctx);
                StoreSaveKeys(printer_, ctx, kSectionPrinter, kStoreAllKeys);
                StoreSaveKeys(printer_, ctx, kSectionDevmode, kStoreAllKeys);
                StoreSaveKeys(printer_, ctx, kSectionWork, kStoreAllKeys);
                // The user code is kept from the printer's data: it comes back empty.
                OptSetString(ctx, OptFindKey(ctx, opt::kdmDllLogCode), TEXT(""));
                std::ofstream out(dump, std::ios::binary);
                out << Bytes(ctx->settings + kPrinterStart, kPrinterEnd - kPrinterStart) << IniFields(ctx);
                code = out ? 0 : 2;
                CtxReleaseAs(ctx, kCtxReleaseDestroy);
              }
              return code;
            }),
            0);

  // The printer data holds one value per key in its documented form.
  EXPECT_EQ(PrinterValue(u"Tray1").size(), 17u);
  EXPECT_EQ(PrinterValueType(u"Tray1"), static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(PrinterValue(u"RAM").size(), 4u);
  EXPECT_EQ(PrinterValue(u"RAMType").size(), 1u);
  EXPECT_EQ(PrinterValue(u"CoverTray").size(), 2u);
  EXPECT_EQ(PrinterValue(u"Duplex").size(), 4u);
  EXPECT_EQ(PrinterValueType(u"Logging"), static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(PrinterValue(u"kdmLockInfo").size(), 4u);
  EXPECT_EQ(PrinterValue(u"kdmLock000InfoBit").size(), 1u);
  EXPECT_EQ(PrinterValue(u"kdmLock001InfoBit").size(), 1u);
  EXPECT_EQ(PrinterValue(u"DllUserCode"), std::string(9, '\0'));
  // Packed lock bits: bit n is key first + n.
  std::string lock000 = PrinterValue(u"kdmLock000InfoBit");
  BYTE expected000 = 0;
  for (int n = 0; n < 8; ++n)
    if ((10418 + n) % 3 == 0) expected000 |= static_cast<BYTE>(1 << n);
  EXPECT_EQ(static_cast<BYTE>(lock000[0]), expected000);
  // The model INI holds the action word as decimal text in the printer's
  // section (brackets of the name written as a comma and a mark).
  UINT action = 0;
  for (int n = 0; n < 16; ++n)
    if ((211 + n) % 2 == 0) action |= 1u << n;
  EXPECT_EQ(SysIniReadInt(name_, W("kdmAction"), -1, ModelIni()), action);
  EXPECT_NE(FileText(u"C:\\_kelp\\KC52M310.ini").find("[Office ,(A,)]"), std::string::npos);

  // The second process loads what the first stored, byte for byte.
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  std::ifstream in(dump, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string stored = s.str();
  std::string loaded = Bytes(ctx->settings + kPrinterStart, kPrinterEnd - kPrinterStart) + IniFields(ctx);
  ASSERT_EQ(loaded.size(), stored.size());
  for (size_t i = 0; i < loaded.size(); ++i)
    ASSERT_EQ(static_cast<int>(static_cast<BYTE>(loaded[i])), static_cast<int>(static_cast<BYTE>(stored[i])))
        << "first difference at byte " << i;
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

TEST_F(StorageTest, ChangedOnlySaveWritesNothingWhenNothingChanged) {
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  ClearPrinterData();
  StoreSaveKeys(printer_, ctx, kSectionPrinter, 0);
  // Only the three packed lock values, which are always written whole.
  EXPECT_EQ(PrinterValueCount(), 3u);
  EXPECT_TRUE(HasPrinterValue(u"kdmLockInfo"));
  // One change writes that key.
  OptSetRaw(ctx, 10012, 512);
  StoreSaveKeys(printer_, ctx, kSectionPrinter, 0);
  EXPECT_EQ(PrinterValue(u"RAM"), std::string("\x00\x02\x00\x00", 4));
  EXPECT_TRUE(PrinterValue(u"Tray1").empty());
  // All keys: every printer-section key with a value name.
  StoreSaveKeys(printer_, ctx, kSectionPrinter, kStoreAllKeys);
  EXPECT_EQ(PrinterValue(u"Tray9").size(), 17u);
  EXPECT_EQ(PrinterValue(u"MarkTray").size(), 2u);
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

TEST_F(StorageTest, OlderPrinterActionKeysBuildThePackedWord) {
  SysIniWriteString(name_, W("ACT_SECUREPRINT"), W("1"), ModelIni());
  SysIniWriteString(name_, W("ACT_FORMOVERLAY"), W("1"), ModelIni());
  SysIniWriteString(name_, W("PrnMethod"), W("3"), ModelIni());
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(OptGetRaw(ctx, 211), 1u);
  EXPECT_EQ(OptGetRaw(ctx, 217), 1u);
  EXPECT_EQ(OptGetRaw(ctx, 212), 0u);
  EXPECT_EQ(OptGetRaw(ctx, 209), 3u);
  // kdmActionStoredPrn has no INI value of its own: it keeps the driver's
  // default (on) that the defaults' validation pass gives it.
  EXPECT_EQ(OptGetRaw(ctx, 214), 1u);
  EXPECT_EQ(SysIniReadInt(name_, W("kdmAction"), -1, ModelIni()), 1u | (1u << 3) | (1u << 6));
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

TEST_F(StorageTest, DamagedPrinterDataIsReadWithinItsFields) {
  struct Case {
    std::u16string name;
    std::string bytes;
    WORD id;
    std::string field;  // expected field bytes ("" = the key's default)
  };
  const std::string aaa(17, 'A');
  const std::vector<Case> cases = {
      {u"Tray1", std::string(40, 'B'), 1453, ""},                          // longer than its field: not taken
      {u"Tray2", aaa, 1454, std::string(16, 'A') + std::string(1, '\0')},  // unterminated: cut at the field
      {u"Other", std::string(33, 'C'), 10274, std::string(32, 'C') + std::string(1, '\0')},
      {u"RAM", std::string("\x7f", 1), 10012, std::string("\x7f\0\0\0", 4)},  // short: zero-filled
      {u"CoverTray", "", 10276, std::string("\0\0", 2)},
      {u"1StepNum", std::string("\xff\xff\xff\xff\xff", 5), 10110, ""},  // too long for a u32
  };
  DriverContext* fresh = Build();
  ASSERT_NE(fresh, nullptr);
  std::vector<std::string> defaults;
  for (const Case& c : cases) {
    OptionKey* key = OptFindKey(fresh, c.id);
    defaults.push_back(Bytes(OptGetValuePtr(fresh, key), TblTypeSize(key->typeCode)));
  }
  CtxReleaseAs(fresh, kCtxReleaseDestroy);
  for (const Case& c : cases) SetPrinterValue(c.name, c.bytes, REG_BINARY);
  SetPrinterValue(u"Duplex", std::string("\x05\0\0\0", 4), REG_BINARY);
  SetPrinterValue(u"kdmLockInfo", std::string("\x03", 1), REG_BINARY);

  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    OptionKey* key = OptFindKey(ctx, c.id);
    std::string field = Bytes(OptGetValuePtr(ctx, key), TblTypeSize(key->typeCode));
    EXPECT_EQ(field, c.field.empty() ? defaults[i] : c.field);
  }
  OptionKey* duplex = nullptr;
  EXPECT_EQ(OptGetRaw(ctx, 10014, &duplex), 1u);
  EXPECT_EQ(duplex->state & kStateChangeMask, kStateChanged);
  // The defaults mark every key they store; a load of a scalar adds no mark.
  OptionKey* ram = OptFindKey(ctx, 10012);
  ram->state &= ~static_cast<UINT64>(kStateChangeMask);
  StoreLoadSettings(ctx);
  EXPECT_EQ(OptGetRaw(ctx, 10012), 0x7fu);
  EXPECT_EQ(ram->state & kStateChangeMask, 0u) << "a scalar loads without a change mark";
  EXPECT_EQ(OptGetRaw(ctx, 10386), 1u);
  EXPECT_EQ(OptGetRaw(ctx, 10387), 1u);
  EXPECT_EQ(OptGetRaw(ctx, 10388), 0u);
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

TEST_F(StorageTest, EmptyPrinterNameWritesNoSection) {
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  const std::string before = FileText(u"C:\\_kelp\\KC52M310.ini");
  kelp::sandbox::FailCall("GetPrinterW", ERROR_ACCESS_DENIED);
  ctx->work->printerName[0] = 0;
  OptSetRaw(ctx, 209, 2);
  EXPECT_EQ(StoreWriteKeyToIni(printer_, ctx, OptFindKey(ctx, 209), ModelIni()), 0);
  StoreSaveKeys(printer_, ctx, kSectionDevmode, kStoreAllKeys);
  kelp::sandbox::ClearCallFailures();
  EXPECT_EQ(FileText(u"C:\\_kelp\\KC52M310.ini"), before);
  EXPECT_EQ(FileText(u"C:\\_kelp\\KC52M310.ini").find("[]"), std::string::npos);
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

// A save whose writes fail reports it, with the error of the write as the
// thread's last error, and the same save succeeds once the store takes writes.
TEST_F(StorageTest, SavesReportFailedWritesWithTheirError) {
  struct Case {
    const char* save;
    const char* failing;  // the write that fails
    int (*run)(HANDLE, DriverContext*);
  };
  const Case cases[] = {
      {"printer section", "SetPrinterDataW", StoreSavePrinterSection},
      {"printer section defaults", "SetPrinterDataW", StoreSavePrinterSectionDefaults},
      {"all printer keys", "SetPrinterDataW",
       [](HANDLE p, DriverContext* c) { return StoreSaveKeys(p, c, kSectionPrinter, kStoreAllKeys); }},
      {"document sections", "WritePrivateProfileStringW", StoreSaveDocumentSections},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.save);
    DriverContext* ctx = Build();
    ASSERT_NE(ctx, nullptr);
    OptSetRaw(ctx, 10012, 512);
    OptSetRaw(ctx, 209, 2);
    kelp::sandbox::FailCall(c.failing, ERROR_DISK_FULL);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(c.run(printer_, ctx), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    kelp::sandbox::ClearCallFailures();
    EXPECT_EQ(c.run(printer_, ctx), 1);
    CtxReleaseAs(ctx, kCtxReleaseDestroy);
  }
}

TEST_F(StorageTest, EmptyIniTextsClearOnlyTheKeysThatKeepThem) {
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  // Key records are the context's own: give the two texts INI names.
  OptionKey* user = OptFindKey(ctx, 1112);
  OptionKey* method = OptFindKey(ctx, 209);
  user->valueName = W("AuthUser");
  OptSetString(ctx, user, W("alice"));
  OptSetRaw(ctx, 209, 4);
  SysIniWriteString(name_, W("AuthUser"), W(""), ModelIni());
  SysIniWriteString(name_, W("PrnMethod"), W(""), ModelIni());
  EXPECT_EQ(StoreReadKeyFromIni(ctx, user, ModelIni()), 1);
  EXPECT_EQ(StoreReadKeyFromIni(ctx, method, ModelIni()), 1);
  WCHAR text[16];
  OptGetString(ctx, user, text, 16);
  EXPECT_EQ(text[0], 0) << "an empty stored user name clears the field";
  EXPECT_EQ(OptGetRaw(ctx, 209), 4u) << "an empty number leaves the field";
  // A missing user name leaves it.
  OptSetString(ctx, user, W("bob"));
  SysIniWriteString(name_, W("AuthUser"), nullptr, ModelIni());
  StoreReadKeyFromIni(ctx, user, ModelIni());
  OptGetString(ctx, user, text, 16);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"bob");
  user->valueName = nullptr;
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

TEST_F(StorageTest, ConnectionWithoutServerCodeNeverWritesUserCodeUse) {
  UseConnection();
  DriverContext* ctx = Build();
  ASSERT_NE(ctx, nullptr);
  OptSetRaw(ctx, 10001, 0);
  OptSetRaw(ctx, 10002, 1);
  ClearPrinterData();
  StoreSaveKeys(printer_, ctx, kSectionPrinter, kStoreAllKeys);
  EXPECT_TRUE(PrinterValue(u"UserCodeUse").empty());
  EXPECT_FALSE(PrinterValue(u"ServerUse").empty());
  CtxReleaseAs(ctx, kCtxReleaseDestroy);
}

// Feature modules for the by-name modes: one that lets every key through
// (veto 0), one that keeps every key out.
int PassEveryKey(DriverContext*, DWORD event, void* params, void*) {
  if (event != kEventStoreWriteKey && event != kEventStoreReadKey) return 0;
  UcfEventParams<kEventStoreWriteKey, kEventStoreReadKey>(params)->veto = 0;
  return 1;
}
int VetoEveryKey(DriverContext*, DWORD event, void* params, void*) {
  if (event != kEventStoreWriteKey && event != kEventStoreReadKey) return 0;
  UcfEventParams<kEventStoreWriteKey, kEventStoreReadKey>(params)->veto = 1;
  return 1;
}

// A document save is followed by a save of the work section by key name: that
// moves the chapter keys into the model INI, which every user may write, and
// nothing else: no secret whatever the modules answer, and the key table keeps
// every key's storage kind and value name. The load by key name reads only the
// chapter keys back.
TEST_F(StorageTest, ByNameModesMoveOnlyTheChapterKeysAndNeverASecret) {
  struct Case {
    const char* modules;
    UcfEventHandler handler;  // null: no module answers
    bool chapterMoves;
  };
  const Case cases[] = {
      {"no module", nullptr, true},
      {"a module that passes every key", PassEveryKey, true},
      {"a module that vetoes every key", VetoEveryKey, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modules);
    DeleteFileW(ModelIni());
    DriverContext* ctx = Build();
    ASSERT_NE(ctx, nullptr);
    UcfModule module{0, nullptr, nullptr, nullptr, c.handler};
    UcfModuleList list{&module, 1};
    UcfModuleList* own = ctx->work->modules;
    ctx->work->modules = c.handler ? &list : nullptr;

    std::vector<std::pair<UINT64, const WCHAR*>> table;
    for (WORD i = 0; i < ctx->keys->count; ++i)
      table.emplace_back(ctx->keys->keys[i].storageKind, ctx->keys->keys[i].valueName);
    for (WORD id = opt::wdmAuthenticationPassword; id <= opt::wdmChkAuthenticationNetworkKey; ++id)
      OptSetString(ctx, OptFindKey(ctx, id), W("Secret7"));
    OptSetString(ctx, OptFindKey(ctx, opt::kdmJOBPassword), W("Secret7"));
    OptSetRaw(ctx, opt::wdmChapterNum, 3);
    OptSetRaw(ctx, opt::kdmPrinterMemory, 4096);

    StoreSaveKeys(printer_, ctx, kSectionWork, kStoreModeNormal);
    StoreSaveDocumentSections(printer_, ctx);
    StoreSavePrinterSection(printer_, ctx);
    const std::string ini = FileText(u"C:\\_kelp\\KC52M310.ini");
    EXPECT_EQ(ini.find("Secret7"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("Authentication"), std::string::npos);
    EXPECT_EQ(ini.find("kdmPrinterMemory"), std::string::npos) << "printer-section keys stay in printer data";
    EXPECT_EQ(ini.find("wdmChapterNum=3") != std::string::npos, c.chapterMoves) << ini;

    // The load by key name takes the chapter keys from the INI, nothing else.
    SysIniWriteString(name_, W("wdmChapterNum"), W("5"), ModelIni());
    SysIniWriteString(name_, W("wdmAuthenticationPassword"), W("Planted"), ModelIni());
    SysIniWriteString(name_, W("kdmPrinterMemory"), W("77"), ModelIni());
    StoreLoadKeys(printer_, ctx, kSectionWork, kStoreModeByKeyName);
    StoreLoadKeys(printer_, ctx, kStoreAllSections, kStoreModeByKeyName);
    EXPECT_EQ(OptGetRaw(ctx, opt::wdmChapterNum), c.chapterMoves ? 5u : 3u);
    WCHAR text[16];
    OptGetString(ctx, OptFindKey(ctx, opt::wdmAuthenticationPassword), text, 16);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"Secret7");
    EXPECT_EQ(OptGetRaw(ctx, opt::kdmPrinterMemory), 4096u);

    for (WORD i = 0; i < ctx->keys->count; ++i) {
      ASSERT_EQ(ctx->keys->keys[i].storageKind, table[i].first) << "key " << ctx->keys->keys[i].id;
      ASSERT_EQ(ctx->keys->keys[i].valueName, table[i].second) << "key " << ctx->keys->keys[i].id;
    }
    ctx->work->modules = own;
    CtxReleaseAs(ctx, kCtxReleaseDestroy);
  }
}

// Loads on several threads while another thread saves two values together
// (the memory size 1-12, and the duplex unit as its lowest bit): the loads
// share the mutex among themselves but never with a save, so every load
// after the first save sees both values of one save (the defaults before it,
// memory 0 with the duplex unit on, do not follow the pair), every load
// succeeds, and a load after the last save sees it. The printer starts
// without its packed values: the first loads rebuild and write them, several
// at once.
TEST_F(StorageTest, LoadsOnManyThreadsSeeWholeSaves) {
  ClearPrinterData();
  constexpr int kLoaders = 6;
  constexpr int kSaves = 12;
  std::atomic<bool> saving{true};
  std::atomic<int> torn{0}, loads{0}, failed{0};
  auto loader = [&] {
    DriverContext* ctx = Build();
    if (!ctx) {
      ++failed;
      return;
    }
    do {
      if (!StoreLoadKeys(printer_, ctx, kSectionPrinter, kStoreModeNormal)) ++failed;
      const UINT64 memory = OptGetRaw(ctx, opt::kdmPrinterMemory);
      if (memory != 0 && (memory & 1) != OptGetRaw(ctx, opt::kdmSourceOptionTypeDuplex)) ++torn;
      ++loads;
    } while (saving.load());
    CtxReleaseAs(ctx, kCtxReleaseDestroy);
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kLoaders; ++t) threads.emplace_back(loader);
  DriverContext* saver = Build();
  ASSERT_NE(saver, nullptr);
  for (UINT i = 1; i <= kSaves; ++i) {
    OptSetRaw(saver, opt::kdmPrinterMemory, i);
    OptSetRaw(saver, opt::kdmSourceOptionTypeDuplex, i & 1);
    StoreSaveKeys(printer_, saver, kSectionPrinter, kStoreAllKeys);
  }
  saving = false;
  for (std::thread& t : threads) t.join();
  CtxReleaseAs(saver, kCtxReleaseDestroy);
  EXPECT_EQ(failed, 0) << "of " << loads << " loads";
  EXPECT_EQ(torn, 0) << "of " << loads << " loads";
  for (const char16_t* packed : {u"kdmLockInfo", u"kdmLock000InfoBit", u"kdmLock001InfoBit"})
    EXPECT_TRUE(HasPrinterValue(packed));
  DriverContext* after = Build();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(OptGetRaw(after, opt::kdmPrinterMemory), static_cast<UINT>(kSaves));
  EXPECT_EQ(OptGetRaw(after, opt::kdmSourceOptionTypeDuplex), static_cast<UINT>(kSaves & 1));
  CtxReleaseAs(after, kCtxReleaseDestroy);
}

}  // namespace
