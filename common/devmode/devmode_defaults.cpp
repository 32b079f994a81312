#include "common/devmode/devmode_defaults.h"

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/derived/auth_fields.h"
#include "common/devmode/devmode_constants.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_merge.h"
#include "common/devmode/devmode_seam_calls.h"
#include "common/devmode/devmode_seams.h"
#include "common/devmode/environment_bytes.h"
#include "common/devmode/locale_defaults.h"
#include "common/devmode/option_sync.h"
#include "common/devmode/private_fields.h"
#include "common/devmode/public_fields.h"
#include "common/names/driver_files.h"
#include "common/sys/administrator.h"
#include "common/sys/os_version.h"
#include "common/sys/printer_facts.h"
#include "common/tables/lock_overrides.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/option_choices.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

using namespace dm;

namespace {

enum : WORD {
  kOptPresetNo = opt::kdmPresetNo,
  kOptHFFontName = opt::kdmHFFontName,
  kOptLanguageId = opt::kdmLanguageID,
  kOptDspLanguageId = opt::kdmDspLanguageID,
  kOptCopyProtectFontName = opt::kdmCopyProtectFontName,
  kOptDriverVersion = opt::wdmDriverVersion,
  kOptLogCodeUse = opt::kdmLogCodeUse,
  kOptFontTableFirst = opt::kdmFontTableNum,  // the six font-table keys, kdmFontTableNum..kdmOptionFont
  kOptFontTableLast = opt::kdmOptionFont,
};

constexpr DWORD kPresetValueBase = 119;
constexpr WORD kWorkKeysFromPosition = 722;
constexpr UINT kSettingsModeDescriptionOnly = 3;
constexpr UINT kWorkSection = 3;
constexpr DWORD kFaceChars = 32;

void SetString(DriverContext* ctx, WORD id, const WCHAR* text) {
  OptSetString(ctx, OptFindKey(ctx, id), text);
}
BYTE Fact(BOOL fact) { return fact ? 1 : 0; }

// Visits the context's keys in table order from a table position on.
template <typename Visit>
void ForEachKey(DriverContext* ctx, WORD fromPosition, Visit visit) {
  const OptionKeyTable* table = ctx ? ctx->keys : nullptr;
  if (!table) return;
  for (UINT i = fromPosition; i < table->count; ++i) visit(static_cast<WORD>(table->keys[i].id));
}

void DescriptionDefaultOf(DriverContext* ctx, WORD id) {
  if (id >= kOptFontTableFirst && id <= kOptFontTableLast) return;
  if (id == kOptPresetNo) {
    OptSet(ctx, id, Default(ctx, id) - kPresetValueBase);
    return;
  }
  OptSetFromResource(ctx, id, Default(ctx, id));
}

// The lock bits of the lock-override table's rows, as they stand when a
// reset begins.
struct LockedRows {
  bool row[16] = {};
  UINT count = 0;
  explicit LockedRows(DriverContext* ctx) {
    const LockOverrideRow* rows = TblGetLockOverrideTable();
    count = std::min<UINT>(TblLockOverrideCount(), static_cast<UINT>(std::size(row)));
    for (UINT i = 0; i < count; ++i) row[i] = rows[i].optionId != 0 && OptGetRaw(ctx, rows[i].lockBitId) != 0;
  }
  bool Locks(WORD id) const {
    const LockOverrideRow* rows = TblGetLockOverrideTable();
    for (UINT i = 0; i < count; ++i)
      if (row[i] && rows[i].optionId == id) return true;
    return false;
  }
};

void WorkDefaultOf(DriverContext* ctx, WORD id) {
  const OptionKey* key = OptFindKey(ctx, id);
  if (key && TblKeySection(key->typeCode) == kWorkSection) OptSetFromResource(ctx, id, Default(ctx, id));
}

// A constant text in the ANSI code page, cut to the field with room for its zero.
void PutText(BYTE* d, DWORD offset, DWORD size, const WCHAR* text) {
  std::memset(d + offset, 0, size);
  if (!text) return;
  char* out = reinterpret_cast<char*>(d + offset);
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, out, static_cast<int>(size), nullptr, nullptr);
  if (n == 0) {
    // Longer than the field: the text is cut, as much as fits.
    WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(size - 1), out, static_cast<int>(size - 1), nullptr,
                        nullptr);
  }
  out[size - 1] = 0;
}

}  // namespace

void DmSetDescriptionDefaults(DriverContext* ctx) {
  const DevmodeSeams& s = DmSeams();
  DmWritePrivateHeader(ctx->settings, ctx);
  // The language comes first: the texts of the defaults below are loaded from
  // the user-interface library of the context's language, and a context keeps
  // the library it loaded first (a new block would otherwise have language
  // 0, Japanese, at that moment).
  const DWORD lang = s.helpLangIndex ? s.helpLangIndex(ctx) : 1;
  SetRaw(ctx, kOptLanguageId, lang);
  SetRaw(ctx, kOptDspLanguageId, lang);
  // The library's form that keeps locked options: the lock bits as they stand
  // before the reset touches them.
  const bool keepLocked = s.defaultsKeepLocked && UcfFeatureEnabled(ctx, kSwitchSettingLocks, 0);
  const LockedRows locked(ctx);
  ForEachKey(ctx, 0, [ctx, keepLocked, &locked](WORD id) {
    if (!keepLocked || !locked.Locks(id)) DescriptionDefaultOf(ctx, id);
  });
  SetRaw(ctx, kOptLanguageId, lang);
  SetRaw(ctx, kOptDspLanguageId, lang);
  WCHAR face[kFaceChars] = {};
  CtxDefaultFontFace(ctx, face, kFaceChars);
  face[kFaceChars - 1] = 0;
  SetString(ctx, kOptHFFontName, face);
  SetString(ctx, kOptCopyProtectFontName, face);
  // Both authentication charsets and kdmCharSet from the ANSI code page.
  OptSetAuthCharsets(ctx, kAuthUserName | kAuthPassword);
  OptSetCharsetKey(ctx, opt::kdmCharSet);
}

void DmSetDriverVersionItem(DriverContext* ctx) {
  SetString(ctx, kOptDriverVersion, TblGetConstantText(ctx, kDcDriverVersionText));
}

void DmResetWorkSectionDefaults(DriverContext* ctx) {
  ForEachKey(ctx, kWorkKeysFromPosition, [ctx](WORD id) { WorkDefaultOf(ctx, id); });
  DmSetDriverVersionItem(ctx);
}

void DmWritePrivateStrings(DriverContext* ctx) {
  BYTE* d = ctx->settings;
  PutText(d, kOffIniFileName, kHeaderTextSize, TblGetConstantText(ctx, kDcModelIni));
  PutText(d, kOffCdcVersionText, kHeaderTextSize, TblGetConstantText(ctx, kDcCdcVersionText));
  PutText(d, kOffKpjlVersionText, kHeaderTextSize, TblGetConstantText(ctx, kDcKpjlVersionText));
  if (DmSeams().writeCommonMark) {
    DmSeams().writeCommonMark(d);
  } else {
    std::memcpy(d + kOffKcomMark, kCommonMark, kKcomMarkSize);
    d[kOffKcomVersion] = kCommonVersion;
  }
  std::memset(d + kOffKcomMember, 0, kKcomBlockSize);
  std::memset(d + kOffKcomCaps, 0, kKcomBlockSize);
}

void DmFinishDefaults(BYTE* devmode, DriverContext* ctx) {
  DmValidateOptions(devmode, ctx, 1);
  DmSyncPaperFromOptions(devmode, ctx, 1);
  DmWritePrivateStrings(ctx);
}

void DmSetEnvironmentDefaults(DriverContext* ctx) {
  BYTE* d = ctx->settings;
  DmSetEnv(d, DmEnv::CallSrc, 1);
  DmSetEnv(d, DmEnv::OSKind, SysIsNt5OrLater() ? 2 : 1);
  DmSetEnv(d, DmEnv::TSE, Fact(SysIsTerminalServerCached(ctx->printer)));
  DmSetEnv(d, DmEnv::Admin, Fact(CtxIsAdministrator(ctx)));
  DmSetEnv(d, DmEnv::BatchInst, 1);
  DmSetEnv(d, DmEnv::PrintLog, 0);
  DmSetEnv(d, DmEnv::BiDirect, 0);
  DmSetEnv(d, DmEnv::NoPermission, 0);
  DmSetEnv(d, DmEnv::PresentUIMode, d[kOffUiModeChange] != 0 ? 1 : 0);
  DmSetEnv(d, DmEnv::BidiSupport, Fact(CtxIsBidiEnabled(ctx)));
  DmSetEnv(d, DmEnv::ServerClientMode, CtxIsRemotePrinter(ctx) == 1 ? 1 : 0);
  DmSetEnv(d, DmEnv::UserCodeFIX, OptGetRaw(ctx, kOptLogCodeUse) != 0 ? 1 : 0);
  DmSetEnv(d, DmEnv::UserCodeGet, 0);
  if (DmSeams().defaultsSkipCompanionLookup) {
    DmSetEnv(d, DmEnv::JWInstalled, 0);
    DmSetEnv(d, DmEnv::VNInstalled, 0);
  } else {
    SetCompanionBytes(d, ctx);
  }
  DmSetEnv(d, DmEnv::PropertyType, 0);
  DmSetEnv(d, DmEnv::UserCodeDLL, 0);
}

void DmResetToDefaults(DriverContext* ctx) {
  const DevmodeSeams& s = DmSeams();
  DmSetDescriptionDefaults(ctx);
  DmSetDriverVersionItem(ctx);
  DmCheckPublicFieldsOf(ctx->settings, ctx);
  DmFinishDefaults(ctx->settings, ctx);
  DmSetEnvironmentDefaults(ctx);
  const DWORD lang = s.helpValueLangIndex ? s.helpValueLangIndex(ctx) : 1;
  SetRaw(ctx, kOptLanguageId, lang);
  SetRaw(ctx, kOptDspLanguageId, lang);
}

void DmLoadPrinterDefault(DriverContext* ctx) {
  const auto fetch = DmSeams().printerInfoDevmode;
  if (!fetch || !ctx || !ctx->settings) return;
  std::unique_ptr<BYTE[]> taken(new (std::nothrow) BYTE[kDevmodeSize]());
  if (!taken) return;
  const DWORD whole = fetch(ctx, taken.get(), kDevmodeSize);
  if (whole < kDevmodeSize) return;
  const BYTE* own = ctx->settings;
  const BYTE* t = taken.get();
  for (DWORD off : {kOffSize, kOffDriverExtra, kOffDriverVersion}) {
    if (Get16(t, off) == 0 || Get16(t, off) != Get16(own, off)) return;
  }
  if (ClaimedExtent(t) != kDevmodeSize || !DmIsPrivateValidIn(t, kDevmodeSize)) return;
  std::memcpy(ctx->settings, t, kDevmodeSize);
  // Its section offsets are the receiving block's, whatever the stored copy says.
  DmWritePrivateSizes(ctx->settings);
}

void DmTakePrinterDefault(DriverContext* ctx) { DmLoadPrinterDefault(ctx); }

void DmResetToDriverDefaults(DriverContext* ctx) {
  if (!ctx || !ctx->settings) return;
  DmResetToDefaults(ctx);
  DmApplyLocaleDefaults(ctx);
  DmSyncPaperFromOptions(ctx->settings, ctx, 1);
}

void DmTakeForeignPublicFields(DriverContext* ctx, const BYTE* foreign, SIZE_T size) {
  if (!ctx || !ctx->settings || !foreign || size < kOffFields) return;
  const DWORD publicSize = Get16(foreign, kOffSize);
  if (publicSize < kOffFields || publicSize > size) return;
  BYTE* own = ctx->settings;
  std::unique_ptr<BYTE[]> in(new (std::nothrow) BYTE[kDevmodeSize]);
  if (!in) return;
  // Its public part over a copy of the defaults; the private part stays ours.
  std::memcpy(in.get(), own, kDevmodeSize);
  DmCopyIncomingFrom(foreign, size, in.get(), kDevmodeSize);
  std::memcpy(in.get() + kPublicSize, own + kPublicSize, kPrivateSize);
  if (Get32(in.get(), kOffFields) == 0) return;
  DmMergePublicFields(own, in.get(), ctx);
  DmApplyPublicToOptions(own, in.get(), ctx);
}

BYTE* DmBuildDefaultWith(DriverContext* ctx, UINT mode, bool resetWorkSection) {
  if (!ctx) return nullptr;
  // A zero-filled global-heap block, as everything a context owns and frees.
  BYTE* block = static_cast<BYTE*>(GlobalAlloc(GPTR, kSettingsBlockSize));
  if (!block) return nullptr;
  BYTE* const previous = ctx->settings;
  ctx->settings = block;

  const DevmodeSeams& s = DmSeams();
  bool taken = false;
  // The printer's default device mode as the spooler keeps it, as far as a
  // device mode of the driver's size holds it (0: the printer has none).
  std::unique_ptr<BYTE[]> kept;
  DWORD keptSize = 0;
  if (mode != kSettingsModeDescriptionOnly && s.printerInfoDevmode) {
    kept.reset(new (std::nothrow) BYTE[kDevmodeSize]());
    if (kept) keptSize = std::min<DWORD>(s.printerInfoDevmode(ctx, kept.get(), kDevmodeSize), kDevmodeSize);
  }
  if (mode != kSettingsModeDescriptionOnly && s.loadPrinterDefaultDevmode) {
    std::unique_ptr<BYTE[]> printerDefault(new (std::nothrow) BYTE[kDevmodeSize]());
    const BYTE* p = printerDefault.get();
    if (p && s.loadPrinterDefaultDevmode(ctx, printerDefault.get()) && Get16(p, kOffSize) == kPublicSize &&
        Get16(p, kOffDriverExtra) == kPrivateSize && DmIsPrivateSameSizeIn(p, kDevmodeSize)) {
      std::memcpy(block, printerDefault.get(), kDevmodeSize);
      taken = true;
    }
  }
  if (taken) {
    DmWritePrivateSizes(block);
    if (resetWorkSection) DmResetWorkSectionDefaults(ctx);
    if (mode == 1) DmSyncPaperFromOptions(block, ctx, 1);
  } else if (keptSize > 0) {
    // A device mode that is not this driver's (no private part of it, as a
    // program that knows no driver gives one): the driver's own defaults,
    // with the public fields it names.
    DmResetToDriverDefaults(ctx);
    DmTakeForeignPublicFields(ctx, kept.get(), keptSize);
  } else {
    DmResetToDefaults(ctx);
    DmTakePrinterDefault(ctx);
  }

  ctx->settings = previous;
  return block;
}
