// The printer-configuration items of settings files, moved key by key
// through the profile functions: the extended range of a load or save, and
// the item ranges of the dump file, the default section and the default
// settings file.
#include "common/context/driver_context.h"
#include "common/derived/lock_helpers.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/settingsfiles/settings_file.h"
#include "common/settingsfiles/settings_item_key.h"
#include "common/storage/stored_options.h"
#include "common/sys/path_join.h"

namespace {

constexpr WORD kAuthMode = 10354;        // kdmPrnFuncAuthenticationMode
constexpr WORD kAuthSecureMode = 10355;  // kdmPrnFuncAuthenticationSecureMode
constexpr WORD kLockInfo = 10386;        // kdmLockInfoLockInfo: written as "any lock bit set"
constexpr WORD kLockBitsFirst = 10418;
constexpr WORD kLockBitsLast = 10434;
constexpr WORD kFontKeysFirst = 10004;  // font-table counts and handles: never from a file
constexpr WORD kFontKeysLast = 10009;
constexpr WORD kLogCodesFirst = 10001;
constexpr WORD kLogCodesLast = 10003;

const WCHAR* NameOf(const OptionKey* key) { return key->info && key->info->name ? key->info->name : nullptr; }

// A store that leaves the key's marks, the context's dirty flag and its
// change word as they were: a value shown to a file for a moment.
void StoreQuietly(DriverContext* ctx, OptionKey* key, UINT64 value) {
  const UINT64 state = key->state;
  const LONG dirty = ctx->work->dirty;
  const DWORD change = OptGetChangeFlags(ctx);
  OptStoreRaw(ctx, key, value);
  key->state = state;
  ctx->work->dirty = dirty;
  OptClearChangeFlags(ctx, ~change);
}

// kdmLockInfoLockInfo goes into a file as 1 when any lock bit is set, else 0;
// its own value is put back afterwards.
class LockInfoAsFlag {
 public:
  LockInfoAsFlag(DriverContext* ctx, OptionKey* key, bool active) : ctx_(ctx), key_(nullptr), value_(0) {
    if (!active || static_cast<WORD>(key->id) != kLockInfo) return;
    key_ = key;
    value_ = OptLoadRaw(ctx, key);
    StoreQuietly(ctx, key, OptAnyLockBitSet(ctx) ? 1 : 0);
  }
  ~LockInfoAsFlag() {
    if (key_) StoreQuietly(ctx_, key_, value_);
  }

 private:
  DriverContext* ctx_;
  OptionKey* key_;
  UINT64 value_;
};

}  // namespace

namespace {

// Calls f(key) for each key of first..last that a transfer in `mode` moves,
// with the key shown to the file as its item (and kdmLockInfoLockInfo as its
// flag on a write), then after(key, answer) with the key as it is; the AND of
// the answers.
template <class F, class After>
int ForEachRangeKey(DWORD mode, DriverContext* ctx, const WCHAR* section, WORD first, WORD last, F f,
                    After after) {
  const bool read = SetFilePlainRead(mode);
  const bool write = SetFilePlainWrite(mode);
  const StoreHooks& hooks = StoreGetHooks();
  int result = 1;
  for (DWORD id = first; id <= last; ++id) {
    const bool auth = id == kAuthMode || id == kAuthSecureMode;
    const bool locks = id == kLockInfo || (id >= kLockBitsFirst && id <= kLockBitsLast);
    if (!auth && !(locks && ((mode & kSfInstall) || write))) continue;
    // The authentication modes come from a file only for a caller who may
    // write the printer's data.
    if (read && auth && !(hooks.mayWritePrinterData && hooks.mayWritePrinterData(ctx))) continue;
    OptionKey* key = OptFindKey(ctx, static_cast<WORD>(id));
    if (!key || !NameOf(key)) continue;
    bool ok;
    {
      LockInfoAsFlag flag(ctx, key, write);
      KeyAsItem item(key, NameOf(key), section);
      ok = f(key);
    }
    after(key, ok);
    if (!ok) result = 0;
  }
  return result;
}

}  // namespace

int SetFileTransferRange(const WCHAR* path, DWORD mode, DriverContext* ctx, WORD first, WORD last) {
  if (!ctx || !ctx->keys || !SysHasDrive(path)) return 0;
  WCHAR section[MAX_PATH + 1];
  if (!SetFileChooseSection(mode, ctx, section)) return 0;
  const bool read = SetFilePlainRead(mode);
  const bool write = SetFilePlainWrite(mode);
  if (!read && !write) return 1;
  bool allRead = true;
  // A save's keys go into the file in one write.
  SysIniBatch batch;
  int result = ForEachRangeKey(
      mode, ctx, section, first, last,
      [&](OptionKey* key) {
        return (write ? StoreAddKeyToIniBatch(ctx, key, path, &batch)
                      : StoreReadKeyFromIni(ctx, key, path)) != 0;
      },
      [&](OptionKey* key, bool ok) {
        if (!read) return;
        allRead = allRead && ok;
        if (allRead) StoreWriteKeyToPrinterData(ctx->printer, ctx, key);
      });
  if (write && !batch.Write(path)) result = 0;
  return result;
}

void SetFileAppendRangeLines(IniOutBuffer* out, DWORD mode, DriverContext* ctx, const WCHAR* section,
                             WORD first, WORD last) {
  if (!out || !ctx || !ctx->keys || !section || !SetFilePlainWrite(mode)) return;
  ForEachRangeKey(
      mode, ctx, section, first, last,
      [&](OptionKey* key) { return StoreWriteKeyToIniText(ctx, key, out) != 0; }, [](OptionKey*, bool) {});
}

namespace {

// A range of items; a write adds its keys to `shared` when given (the caller
// writes it), else writes them itself.
int ItemRange(const WCHAR* path, DWORD mode, DriverContext* ctx, const WCHAR* section, WORD first, WORD last,
              SysIniBatch* shared) {
  if (!ctx || !ctx->keys || !SysHasDrive(path) || !section) return 0;
  const bool read = (mode & kSfRead) != 0;
  const bool write = !read && (mode & kSfWrite) != 0;
  if (!read && !write) return 1;
  // The font-table counts and handles are written as 0 and never loaded.
  UINT64 fontKeys[kFontKeysLast - kFontKeysFirst + 1];
  for (WORD id = kFontKeysFirst; id <= kFontKeysLast; ++id) {
    OptionKey* key = nullptr;
    fontKeys[id - kFontKeysFirst] = OptGetRaw(ctx, id, &key);
    if (write && key) StoreQuietly(ctx, key, 0);
  }
  int result = 1;
  // The keys go into the file together: a write per key would rewrite the
  // whole file hundreds of times.
  SysIniBatch own;
  SysIniBatch& batch = shared ? *shared : own;
  for (DWORD id = first; id <= last; ++id) {
    if ((mode & kSfInstall) && id >= kLogCodesFirst && id <= kLogCodesLast) continue;
    if (read && id >= kFontKeysFirst && id <= kFontKeysLast) continue;
    OptionKey* key = OptFindKey(ctx, static_cast<WORD>(id));
    if (!key || static_cast<WORD>(key->id) != id || !NameOf(key)) continue;
    LockInfoAsFlag flag(ctx, key, write);
    KeyAsItem item(key, NameOf(key), section);
    result &= write ? StoreAddKeyToIniBatch(ctx, key, path, &batch) : StoreReadKeyFromIni(ctx, key, path);
  }
  if (write && !shared && !batch.Write(path)) result = 0;
  for (WORD id = kFontKeysFirst; id <= kFontKeysLast; ++id) {
    OptionKey* key = OptFindKey(ctx, id);
    if (key && OptLoadRaw(ctx, key) != fontKeys[id - kFontKeysFirst])
      StoreQuietly(ctx, key, fontKeys[id - kFontKeysFirst]);
  }
  return result;
}

}  // namespace

int SetFileTransferItemRange(const WCHAR* path, DWORD mode, DriverContext* ctx, const WCHAR* section,
                             WORD first, WORD last) {
  return ItemRange(path, mode, ctx, section, first, last, nullptr);
}

int SetFileTransferItemRanges(const WCHAR* path, DWORD mode, DriverContext* ctx, const WCHAR* section,
                              const SetFileItemSpan* spans, int count) {
  const bool write = !(mode & kSfRead) && (mode & kSfWrite);
  SysIniBatch batch;
  int result = 1;
  for (int i = 0; i < count; ++i)
    result &= ItemRange(path, mode, ctx, section, spans[i].first, spans[i].last, write ? &batch : nullptr);
  if (write && ctx && ctx->keys && SysHasDrive(path) && section && !batch.Write(path)) result = 0;
  return result;
}
