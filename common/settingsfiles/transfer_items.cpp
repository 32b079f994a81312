// The transfer engine: moves the option keys a mode selects between the
// context's settings and one section of a settings file, reading the file
// once and writing it once.
#include <cstring>

#include "common/context/context_fields.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/derived/lock_helpers.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/paths/ini_text.h"
#include "common/settingsfiles/item_filters.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_file_locks.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/settingsfiles/settings_item_key.h"
#include "common/storage/stored_options.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/text/ui_language.h"

namespace {

constexpr WORD kPlainWalkEnd = 1249;  // positions 0-1248: ids 1-1249
constexpr WORD kSkippedFirst = 696;   // positions 696-913: environment bytes and conditions
constexpr WORD kSkippedLast = 913;
constexpr WORD kNamedByIdPositions = 34;    // a nameless key here would go under its decimal id
constexpr WORD kWatermarkTileFirst = 1022;  // wdmWmLinePitch .. the tile and pattern items
constexpr WORD kWatermarkTileLast = 1032;
constexpr WORD kCustomSizeFirst = 915;
constexpr WORD kSourceCustomSizeFirst = 920;
constexpr WORD kCustomSizeItems = 5;

// The settings block as it was before a read, kept with the values of the
// locked options: a read that changed a locked option is undone (a file may
// name a key twice, and the profile functions that the lock check reads
// through see another line than the cursor lookups).
class LockGuard {
 public:
  static constexpr int kMax = 16;
  LockGuard(DriverContext* ctx, bool active) : ctx_(ctx), copy_(nullptr), count_(0), options_(nullptr) {
    if (!active || !ctx->settings) return;
    copy_ = static_cast<BYTE*>(SysAllocZero(kSettingsBlockSize));
    if (!copy_) return;
    std::memcpy(copy_, ctx->settings, kSettingsBlockSize);
    options_ = SetFileLockedOptions(&count_);
    if (count_ > kMax) count_ = kMax;
    for (int i = 0; i < count_; ++i) {
      locked_[i] = SetFileOptionLocked(options_[i], ctx) != FALSE;
      values_[i] = OptGetRaw(ctx, options_[i]);
    }
  }
  ~LockGuard() { SysFreeWiped(copy_); }
  bool failedToCopy(bool active) const { return active && !copy_; }
  // FALSE (and the block restored) when a locked option changed.
  bool Hold() {
    if (!copy_) return true;
    for (int i = 0; i < count_; ++i) {
      if (!locked_[i] || OptGetRaw(ctx_, options_[i]) == values_[i]) continue;
      Restore();
      return false;
    }
    return true;
  }
  void Restore() {
    if (copy_) std::memcpy(ctx_->settings, copy_, kSettingsBlockSize);
  }

 private:
  DriverContext* ctx_;
  BYTE* copy_;
  int count_;
  const WORD* options_;
  bool locked_[kMax] = {};
  UINT64 values_[kMax] = {};
};

// Whether the walk keeps the key at `position` by its group marks (the first
// filters of the walk).
bool GroupKeeps(DWORD mode, const OptionKey* key) {
  const bool read = (mode & kSfRead) != 0;
  const bool write = (mode & kSfWrite) != 0;
  if ((mode & kSfPreset) && (read || (write && (mode & kSfPresetFilterOnWrite)) || (mode & kSfConvert)) &&
      !(key->state & kStateLayoutMask))
    return false;
  if ((mode & kSfQuality) && !(key->state & kStateQualityMask)) return false;
  if (mode & kSfStamp) {
    if (!(key->state & kStateWatermarkMask)) return false;
  } else if (write && key->id >= kWatermarkTileFirst && key->id <= kWatermarkTileLast) {
    return false;
  }
  return true;
}

}  // namespace

BOOL SetFileChooseSection(DWORD mode, DriverContext* ctx, WCHAR (&buffer)[MAX_PATH + 1]) {
  const WCHAR* name;
  if ((mode & kSfConvert) && (mode & kSfRead))
    name = StrGetUiLangCode(ctx);
  else if (mode & kSfConvert)
    name = CtxGetPrinterName(ctx);
  else if ((mode & kSfInstall) && (mode & kSfRead))
    name = StrGetUiLangCode(ctx);
  else if (mode & kSfDump)
    name = kSfDumpSection;
  else
    name = CtxGetPrinterName(ctx);
  return PathIniSectionName(buffer, name);
}

namespace {

struct RangeLines {
  WORD first, last;
};

int TransferItems(const WCHAR* path, DWORD mode, DriverContext* ctx, const RangeLines* range) {
  if (!ctx || !ctx->keys || !ctx->settings) return 0;
  CtxSetLastError(ctx, kSfOk);
  if (!SysHasDrive(path)) return 0;
  WCHAR section[MAX_PATH + 1];
  if (!SetFileChooseSection(mode, ctx, section)) return 0;
  const bool read = (mode & kSfRead) != 0;
  const bool write = !read && (mode & kSfWrite) != 0;
  if (!read && !write) return 0;

  char* fileText = nullptr;
  const char* sectionText = nullptr;
  IniOutBuffer out{};
  if (read) {
    fileText = SetFileReadWhole(path);
    if (!fileText) {
      CtxSetLastError(ctx, kSfUnreadable);
      return 0;
    }
    sectionText = SetFileFindSection(section, fileText);
  } else {
    if (!PathIniOutInit(&out)) return 0;
    SetFileBeginSection(&out, section);
  }
  struct Cleanup {
    char* text;
    IniOutBuffer* out;
    ~Cleanup() {
      SetFileFreeText(text);
      PathIniOutFree(out);
    }
  } cleanup{fileText, &out};

  // Taken before the header check, whose migration of an older file already
  // changes settings: a file the lock check refuses changes nothing.
  const bool lockCheck = SetFilePlainRead(mode) && OptAnyLockBitSet(ctx);
  LockGuard guard(ctx, lockCheck);
  if (guard.failedToCopy(lockCheck)) return 0;
  if (!SetFileCheckHeader(path, section, mode, (mode & kSfQuiet) == 0, ctx, sectionText,
                          write ? &out : nullptr, TRUE)) {
    CtxSetLastError(ctx, kSfHeaderMismatch);
    return 1;
  }
  if (lockCheck && !SetFileCheckLocks(path, section, ctx)) {
    guard.Restore();
    CtxSetLastError(ctx, kSfLocked);
    return 0;
  }

  if ((mode & kSfStamp) && SetFileSeamsInUse().stampCarriesTileItems) {
    for (WORD id = kWatermarkTileFirst; id <= kWatermarkTileLast; ++id)
      if (OptionKey* tile = OptFindKey(ctx, id)) tile->state |= kStateWatermark;
  }

  int result = 1;
  DWORD cursor = 0;
  // Every key of the walk is looked up in the one section text.
  const IniSectionIndex index(read ? sectionText : nullptr);
  OptionKeyTable& table = *ctx->keys;
  const WORD end =
      (mode & kSfAllKeys) ? table.count : (table.count < kPlainWalkEnd ? table.count : kPlainWalkEnd);
  for (WORD position = 0; position < end; ++position) {
    if (position >= kSkippedFirst && position <= kSkippedLast) continue;
    OptionKey* key = &table.keys[position];
    if (!GroupKeeps(mode, key)) continue;
    if (!SetFileInstallFilterKeeps(mode, static_cast<WORD>(key->id))) continue;
    if (mode & (kSfCustomSize | kSfSourceCustomSize)) {
      if (position >= kCustomSizeItems) break;
      const WORD first = (mode & kSfCustomSize) ? kCustomSizeFirst : kSourceCustomSizeFirst;
      key = OptFindKey(ctx, static_cast<WORD>(first + position));
      if (!key) continue;
    }
    SetFileKeyEventBlock veto{key, 0};
    CtxSendEvent<kEventSettingsFileKey>(ctx, &veto);
    if (veto.answer == 1) continue;
    if ((mode & kSfWorkSection) && TblKeySection(key->typeCode) != kSectionWork) continue;
    const WORD id = static_cast<WORD>(key->id);
    if (!SetFileItemFiltersKeep(mode, id, key->state, ctx)) continue;

    WCHAR idName[8];
    const WCHAR* name = key->info ? key->info->name : nullptr;
    if (!name && position < kNamedByIdPositions) {
      wsprintfW(idName, TEXT("%u"), static_cast<UINT>(id));
      name = idName;
    }
    if (!name || !name[0]) continue;
    KeyAsItem item(key, name, section);
    if (read) {
      BOOL taken = FALSE;
      if (!StoreReadKeyFromIndexedText(ctx, key, sectionText, &index, &cursor, &taken)) {
        result = 0;
        continue;
      }
      if (taken) {
        key->state = (key->state & ~static_cast<UINT64>(kStateChangeMask)) | kStateChanged;
        ctx->work->dirty = 1;
      }
      if (SetFilePlainRead(mode) && id == opt::kdmPresetNo) OptStoreRaw(ctx, key, 255);
    } else if (!StoreWriteKeyToIniText(ctx, key, &out)) {
      result = 0;
    }
  }

  // A section that is not there (where no header is asked for) loads nothing.
  if (read && !sectionText) result = 0;
  if (read && !guard.Hold()) {
    SetFileShowMessage(ctx, kSfMessageLockConflict, path);
    CtxSetLastError(ctx, kSfLocked);
    return 0;
  }
  if (write) {
    if (SetFilePlainWrite(mode)) SetFileDumpPrinterSection(path, kSfInstall, ctx);
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path);
    if (range && !out.failed) SetFileAppendRangeLines(&out, mode, ctx, section, range->first, range->last);
    if (out.failed)
      result = 0;
    else
      result = SetFileWriteSection(ctx, path, section, out.data, out.position) ? 1 : 0;
  }
  SetFileTransferEventBlock done{mode, path};
  CtxSendEvent<kEventSettingsFileDone>(ctx, &done);
  return result;
}

}  // namespace

int SetFileTransferItems(const WCHAR* path, DWORD mode, DriverContext* ctx) {
  return TransferItems(path, mode, ctx, nullptr);
}

int SetFileTransferItemsWithRange(const WCHAR* path, DWORD mode, DriverContext* ctx, WORD first, WORD last) {
  const RangeLines range{first, last};
  return TransferItems(path, mode, ctx, &range);
}
