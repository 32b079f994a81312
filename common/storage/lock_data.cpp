/*
 * Moves lock data between a printer's printer-data values and a driver context in three forms: one
 * 4-byte value per locked setting, one whole settings image, and single bytes of lock bits.
 * Loading and saving go through the lock tests in the same order and stop at the first failure, so
 * a result of 0 can leave the earlier values already applied or written. The resolution lock takes
 * part in loading only, where its code comes from an option. The image functions work on a
 * temporary block, so the context's copy changes only after a complete read.
 */
#include "common/storage/lock_data.h"

#include <cstring>

#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/derived/lock_helpers.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/lookup/sheet_tables.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/paths/printer_data.h"
#include "common/storage/font_list_table.h"
#include "common/sys/memory.h"

namespace {

constexpr WORD kLockSettingsAction = 312;

// The password fields that never go into the stored image.
constexpr WORD kPasswordKeys[] = {opt::kdmJOBPassword,
                                  opt::kdmStoredPassword,
                                  opt::kdmSavePrintPassword,
                                  opt::kdmPrintAndSavePassword,
                                  opt::wdmAuthenticationPassword,
                                  opt::wdmAuthenticationNetworkKey,
                                  opt::wdmChkAuthenticationPassword,
                                  opt::wdmChkAuthenticationNetworkKey};

// A locked value: the setting's key and its printer-data value.
struct LockedValue {
  // ReadLocked stores to this key and WriteLocked reads from it, so one row keeps both directions
  // in step.
  WORD id;
  const WCHAR* name;
};
constexpr LockedValue kTray{opt::dmDefaultSource, TEXT("LockTrayData")};
constexpr LockedValue kMedia{opt::kdmMediaType, TEXT("LockMediaData")};
// The key is the lock's own kdmLockPrnMethod, not the working kdmPrnMethod; loading copies the
// value on to the working option.
constexpr LockedValue kPrintMethod{opt::kdmLockPrnMethod, TEXT("LockPrnMethodData")};
constexpr LockedValue kColor{opt::dmColor, TEXT("LockColorData")};
constexpr LockedValue kNupKind{opt::kdmNUPPOSTKind, TEXT("LockNUPPOSTKindData")};
constexpr LockedValue kNupType{opt::kdmNUPType, TEXT("LockNUPTypeData")};
constexpr LockedValue kDuplex{opt::kdmDuplexType, TEXT("LockDuplexTypeData")};

// 4 bytes read and stored raw: each key keeps its own width.
bool ReadLocked(HANDLE printer, DriverContext* ctx, const LockedValue& v, DWORD* out = nullptr) {
  BYTE b[4] = {};
  DWORD got = 0;
  // A failed read returns before OptSetRaw, so the option and `out` keep their old values.
  if (!PathReadPrinterDataSized(printer, b, sizeof b, v.name, &got)) return false;
  DWORD value = 0;
  std::memcpy(&value, b, sizeof value);
  OptSetRaw(ctx, v.id, value);
  if (out) *out = value;
  return true;
}

bool WriteLocked(HANDLE printer, DriverContext* ctx, const LockedValue& v) {
  // The cast fixes the stored width at 4 bytes whatever the key's own width, which matches the
  // size ReadLocked asks for.
  const auto value = static_cast<DWORD>(OptGetRaw(ctx, v.id));
  BYTE b[4];
  std::memcpy(b, &value, sizeof b);
  return StoreWritePrinterDataBinary(printer, b, sizeof b, v.name) != FALSE;
}

}  // namespace

BOOL StoreReadAuthenticationMode(HANDLE printer, BYTE* buffer) {
  return StoreReadPrinterData(printer, buffer, 4, TEXT("AuthenticationMode"));
}

BOOL StoreReadLockDefaults(HANDLE printer, DriverContext* ctx) {
  BYTE* copy = ctx && ctx->work ? ctx->work->lockDefaults : nullptr;
  if (!copy) return FALSE;
  auto* image = static_cast<BYTE*>(SysAllocZero(kSettingsBlockSize));
  DWORD got = 0;
  // The order of the tests keeps a null image away from the read, and a stored value of any other
  // size counts as a failure.
  BOOL ok = image &&
            PathReadPrinterDataSized(printer, image, kSettingsBlockSize, TEXT("LockDefaultData"), &got) &&
            got == kSettingsBlockSize;
  if (ok) {
    // The stored image's section starts are the fixed layout, and its font
    // references meant lists of the process that wrote it.
    OptInitSectionStarts(image);
    // Count and reference are zeroed as a pair: a count left at 3 beside a reference of 0 would
    // claim three fonts with no list behind them.
    for (FontList list : kFontLists) {
      OptStoreBlockRaw(image, OptFindKey(ctx, StoreFontListKeys(list).countId), 0);
      OptStoreBlockRaw(image, OptFindKey(ctx, StoreFontListKeys(list).refId), 0);
    }
    std::memcpy(copy, image, kSettingsBlockSize);
  }
  SysFree(image);
  return ok;
}

BOOL StoreWriteLockDefaults(HANDLE printer, DriverContext* ctx) {
  const BYTE* copy = ctx && ctx->work ? ctx->work->lockDefaults : nullptr;
  if (!copy) return FALSE;
  auto* image = static_cast<BYTE*>(SysAllocZero(kSettingsBlockSize));
  if (!image) return FALSE;
  // The password fields are zeroed in this temporary copy, so the context's lock defaults keep
  // their values.
  std::memcpy(image, copy, kSettingsBlockSize);
  for (WORD id : kPasswordKeys) {
    const OptionKey* key = OptFindKey(ctx, id);
    // The length comes from the key's type code, so the whole field is cleared and not just its
    // first byte. A key with no field in the block is skipped.
    if (BYTE* field = OptGetBlockValuePtr(image, key)) std::memset(field, 0, TblTypeSize(key->typeCode));
  }
  const BOOL ok = StoreWritePrinterDataBinary(printer, image, kSettingsBlockSize, TEXT("LockDefaultData"));
  SysFree(image);
  return ok;
}

// `id` selects the value name; for an id other than these two the buffer stays untouched.
BOOL StoreReadLockBits(HANDLE printer, BYTE* buffer, WORD id) {
  if (!buffer) return FALSE;
  if (id == opt::kdmLock000InfoBitDefault)
    return StoreReadPrinterData(printer, buffer, 1, TEXT("kdmLock000InfoBit"));
  if (id == opt::kdmLock001InfoBitColor)
    return StoreReadPrinterData(printer, buffer, 1, TEXT("kdmLock001InfoBit"));
  return FALSE;
}

// The answer steers the resolution step of StoreLoadLockedValues: -1 ends the load, 1 also stores
// the combined code, 0 sets only width and height. A Numeric with a current value of 600 gives 0
// with three listed values and 1 with none; with a current value of 0 it gives -1.
int OptGetResolutionOptionKind(DriverContext* ctx) {
  const WORD id = opt::kdmDstResolutionW;
  if (!DescFindOptionNode(id, ctx)) return -1;
  const WORD type = DescGetOptionType(id, ctx);
  const LONG values = DescCountValues(id, ctx);
  if (type == kDescPickOne) return values > 0 && DescGetValueList(id, ctx, nullptr) ? 0 : -1;
  if (type == kDescNumeric && OptGetRaw(ctx, id) != 0) return values > 0 ? 0 : 1;
  return -1;
}

// An unlocked setting is skipped and needs no stored value. The closing CtxUcfAction call is
// reached only when every locked setting was taken over.
int StoreLoadLockedValues(HANDLE printer, DriverContext* ctx) {
  if (!ctx) return 0;
  if (OptIsTrayLocked(ctx) && !ReadLocked(printer, ctx, kTray)) return 0;
  if (OptIsMediaLocked(ctx) && !ReadLocked(printer, ctx, kMedia)) return 0;
  if (OptIsPrintTypeLocked(ctx)) {
    DWORD method = 0;
    if (!ReadLocked(printer, ctx, kPrintMethod, &method)) return 0;
    OptSetRaw(ctx, opt::kdmPrnMethod, method);
  }
  if (OptIsColorLocked(ctx) && !ReadLocked(printer, ctx, kColor)) return 0;
  if (OptIsNupLocked(ctx)) {
    // The function is switched on before its values are read, so it stays 1 even if one of the
    // reads below fails.
    OptSetRaw(ctx, opt::kdmFuncSelectNup, 1);
    if (!ReadLocked(printer, ctx, kNupKind) || !ReadLocked(printer, ctx, kNupType)) return 0;
  }
  if (OptIsDuplexLocked(ctx)) {
    OptSetRaw(ctx, opt::kdmFuncSelectDuplex, 1);
    if (!ReadLocked(printer, ctx, kDuplex)) return 0;
  }
  if (OptIsResolutionLocked(ctx)) {
    const auto code = static_cast<WORD>(OptGetRaw(ctx, opt::kdmLockDstResolutionBoth));
    const int kind = OptGetResolutionOptionKind(ctx);
    if (kind == -1) return 0;
    // This comes before the table lookup, so the combined code is already stored when a code
    // without a row makes the function return 0.
    if (kind == 1) OptSetRaw(ctx, opt::kdmDstResolutionBoth, code);
    const ResolutionRow* row = CapsFindResolution(code);
    if (!row) return 0;
    OptSetRaw(ctx, opt::kdmDstResolutionW, row->xDpi);
    OptSetRaw(ctx, opt::kdmDstResolutionH, row->yDpi);
  }
  CtxUcfAction(ctx, kLockSettingsAction);
  return 1;
}

// Nothing is rolled back: if the color write fails, the tray, media and print-method values
// written before it stay in printer data.
int StoreSaveLockedValues(HANDLE printer, DriverContext* ctx) {
  if (!ctx) return 0;
  if (OptIsTrayLocked(ctx) && !WriteLocked(printer, ctx, kTray)) return 0;
  if (OptIsMediaLocked(ctx) && !WriteLocked(printer, ctx, kMedia)) return 0;
  if (OptIsPrintTypeLocked(ctx) && !WriteLocked(printer, ctx, kPrintMethod)) return 0;
  if (OptIsColorLocked(ctx) && !WriteLocked(printer, ctx, kColor)) return 0;
  if (OptIsNupLocked(ctx) && (!WriteLocked(printer, ctx, kNupKind) || !WriteLocked(printer, ctx, kNupType)))
    return 0;
  if (OptIsDuplexLocked(ctx) && !WriteLocked(printer, ctx, kDuplex)) return 0;
  return 1;
}
