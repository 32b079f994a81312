/*
 * Answers one capability index per call. UiDeviceCapabilities picks the path: some answers are
 * fixed or come from the driver constants, some are read from the printer's data, default device
 * mode or INI, and the rest go to CapsWithContext. That one enters a printer context, asks the
 * value lists or rules, and leaves the context again. The Caps helpers return a signed LONG, with
 * kNotAnswered for no answer, and the dispatcher casts it to DWORD only at the end. Nothing is
 * kept here between calls.
 */
#include "ui64/caps/device_caps.h"

#include <algorithm>
#include <cstring>

#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/private_fields.h"
#include "common/devmode/public_fields.h"
#include "common/devmode/selectable_values.h"
#include "common/lookup/sheet_tables.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/paths/printer_data.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_nodes.h"
#include "common/storage/lock_data.h"
#include "common/storage/printer_default_devmode.h"
#include "common/tables/driver_constants.h"
#include "common/tables/option_ids.h"
#include "common/tables/option_key.h"
#include "common/tables/table_root.h"
#include "common/units/length_units.h"
#include "common/valuemap/user_units.h"
#include "ui64/entry/entry_sequence.h"
#include "ui64/entry/ui_joins.h"

namespace {

// As the DWORD that UiDeviceCapabilities returns this becomes 0xFFFFFFFF, which DeviceCapabilities
// callers test for as -1.
constexpr LONG kNotAnswered = -1;
constexpr int kUnitTenthMm = 1;
constexpr DWORD kDpi1200 = 1200;
constexpr BYTE kLockDuplexOn = 0x20;   // first lock byte: duplex locked on
constexpr BYTE kLockNup = 0x08;        // first lock byte: N-up locked ...
constexpr BYTE kLockNupFree = 0x10;    // ... unless this bit frees it
constexpr BYTE kLockColorMono = 0x01;  // second lock byte: colour locked
constexpr short kDmColorMonochrome = 1;

// The value name of a key in the static key table ("Duplex" for
// kdmSourceOptionTypeDuplex); null when the key has none.
const WCHAR* StaticValueName(WORD id) {
  // The binary search needs the key table sorted by ascending id; in an unsorted table it could
  // miss a key that is present. lower_bound stops at the first id not less than the one wanted, so
  // the equality test below is what tells a hit from a neighbour.
  const TableDescriptor* keys = TblGetRoot()->keys;
  const auto* first = TblRecords<StaticOptionKey>(keys);
  const auto* last = first + keys->count;
  const auto* k =
      std::lower_bound(first, last, id, [](const StaticOptionKey& r, WORD v) { return r.id < v; });
  return k != last && k->id == id ? k->valueName : nullptr;
}

// The printer's default device mode when it is this driver's (1,236 bytes).
bool DefaultDevmode(HANDLE printer, BYTE* out) {
  return StoreLoadPrinterDefaultDevmodeOf(printer, out) != FALSE;
}

LONG Constant(UINT slot) { return static_cast<LONG>(TblGetConstantNumber(nullptr, slot)); }

}  // namespace

DWORD CapsLandscapeAngle(const DriverContext* ctx) {
  return static_cast<DWORD>(TblGetConstantNumber(ctx, kDcLandscapeRotation));
}
// The four limit getters return the constants unconverted. CapsExtent converts them with kDpi1200,
// so a constant kept in another unit would give wrong extents.
DWORD CapsMinWidth(const DriverContext* ctx) {
  return static_cast<DWORD>(TblGetConstantNumber(ctx, kDcCustomWidthMin));
}
DWORD CapsMaxWidth(const DriverContext* ctx) {
  return static_cast<DWORD>(TblGetConstantNumber(ctx, kDcCustomWidthMax));
}
DWORD CapsMinLength(const DriverContext* ctx) {
  return static_cast<DWORD>(TblGetConstantNumber(ctx, kDcCustomLengthMin));
}
DWORD CapsMaxLength(const DriverContext* ctx) {
  return static_cast<DWORD>(TblGetConstantNumber(ctx, kDcCustomLengthMax));
}

// Starts from the driver-wide limits, converted from 1/1200 inch to tenths of a millimetre, then
// pulls each side into the custom size range when one can be read. A width of 2100 and a length of
// 2970 are returned as 2970 << 16 | 2100, or 0x0B9A0834.
LONG CapsExtent(void* output, WORD index) {
  const bool minimum = index == DC_MINEXTENT;
  DWORD width =
      OptDeviceToUser(kUnitTenthMm, minimum ? CapsMinWidth(nullptr) : CapsMaxWidth(nullptr), kDpi1200);
  DWORD length =
      OptDeviceToUser(kUnitTenthMm, minimum ? CapsMinLength(nullptr) : CapsMaxLength(nullptr), kDpi1200);
  DWORD lo = 0, hi = 0;
  // std::clamp is undefined when the lower bound exceeds the upper one. Taking max(lo, hi) rules
  // that out: a reversed pair collapses to lo.
  if (OptGetCustomSizeLimits(nullptr, opt::wdmFreeSizeWidth, &lo, &hi))
    width = std::clamp(width, lo, std::max(lo, hi));
  if (OptGetCustomSizeLimits(nullptr, opt::wdmFreeSizeLength, &lo, &hi))
    length = std::clamp(length, lo, std::max(lo, hi));
  if (output) {
    // The buffer receives two 16-bit values, width first, which is the layout of a POINTS. They
    // match the low and high words of the return value.
    const WORD pair[2] = {static_cast<WORD>(width), static_cast<WORD>(length)};
    std::memcpy(output, pair, sizeof pair);
  }
  return static_cast<LONG>((length << 16) | (width & 0xFFFF));
}

LONG CapsDuplex(HANDLE printer) {
  const WCHAR* name = StaticValueName(opt::kdmSourceOptionTypeDuplex);
  DWORD value = 0;
  // A missing value name or a failed read ends here without an answer; the lock is consulted only
  // after a stored value of zero was read.
  if (!name || !StoreReadPrinterData(printer, &value, sizeof value, name)) return kNotAnswered;
  if (value != 0) return 1;
  // Starting from zero means that a read which leaves the byte untouched counts as not locked.
  BYTE lock = 0;
  StoreReadLockBits(printer, &lock, opt::kdmLock000InfoBitDefault);
  return (lock & kLockDuplexOn) ? 1 : 0;
}

// Bit 0 of the machine type marks a colour machine. The lock alone does not make it monochrome:
// the device mode's colour setting must be monochrome as well, so a lock with the setting on
// colour still gives 1.
int CapsIsColorDevice(BYTE lockBits, const BYTE* devmode) {
  if (!(DmGetMachineType(devmode) & 1)) return 0;
  short color = 0;
  std::memcpy(&color, devmode + dm::kOffColor, sizeof color);
  if ((lockBits & kLockColorMono) && color == kDmColorMonochrome) return 0;
  return 1;
}

// The default device mode must be this driver's before its machine bits mean
// anything: a foreign one gives no answer.
LONG CapsColorDevice(HANDLE printer) {
  BYTE devmode[dm::kDevmodeSize];
  if (!DefaultDevmode(printer, devmode)) return kNotAnswered;
  BYTE lock = 0;
  StoreReadLockBits(printer, &lock, opt::kdmLock001InfoBitColor);
  return CapsIsColorDevice(lock, devmode);
}

// Without the N-up lock every count; with it, the one-up count and the
// locked kind's (from the printer's default device mode). The same list is
// counted with and without an output buffer; without a default device mode of
// this driver only the one-up count, which every lock allows, is listed.
LONG CapsNup(HANDLE printer, BYTE lockBits, void* output) {
  int rows = 0;
  const NupRow* list = TblGetNupList(&rows);
  // Lock bits 0x08 restrict the list, while 0x18 do not, because the freeing bit wins.
  const bool locked = (lockBits & kLockNup) && !(lockBits & kLockNupFree);
  // Zero is also the index of the one-up row, so when no device mode can be loaded the filter
  // below passes just that row.
  DWORD lockedKind = 0;
  if (locked) {
    BYTE devmode[dm::kDevmodeSize];
    if (DefaultDevmode(printer, devmode)) lockedKind = DmGetNUPPOSTKind(devmode);
  }
  LONG n = 0;
  for (int i = 0; i < rows; ++i) {
    if (locked && list[i].index != 0 && list[i].index != lockedKind) continue;
    // The write position follows n, not i, so skipped rows leave no gaps. The caller's buffer must
    // hold one DWORD for each listed count, which a first call without a buffer tells it.
    if (output)
      std::memcpy(static_cast<BYTE*>(output) + n * sizeof(DWORD), &list[i].pagesPerSheet, sizeof(DWORD));
    ++n;
  }
  return n;
}

LONG CapsPagesPerMinute(HANDLE printer) {
  WCHAR driver[kPathChars] = {};
  WCHAR ini[kPathChars] = {};
  SysGetDriverName(printer, driver, kPathChars);
  SysGetDriverIniPath(printer, ini, nullptr);
  // Both buffers start zeroed, so a lookup that writes nothing is caught here. The answer is then
  // 0 and not kNotAnswered.
  if (!driver[0] || !ini[0]) return 0;
  return static_cast<LONG>(SysIniReadInt(driver, TEXT("PPM"), 0, ini));
}

// UiLeave follows UiEnter on both paths, a refused entry included. The context is used only
// between the two, so each answer is put in r before leaving.
LONG CapsWithContext(HANDLE printer, WORD index, void* output, const DEVMODEW* devmode) {
  UiEntryCall call;
  call.printer = printer;
  call.incoming = devmode;
  // For these two indexes the entry is told to skip the merge of the caller's device mode.
  call.skipMerge = index == DC_TRUETYPE || index == DC_DATATYPE_PRODUCED;
  if (UiEnter(UiBody::DeviceCaps, call) != UiEntryResult::Entered) {
    UiLeave(UiBody::DeviceCaps, call);
    return kNotAnswered;
  }
  DriverContext* ctx = call.ctx;
  LONG r = kNotAnswered;
  switch (index) {
    case DC_FIELDS:
      // The settings block begins with the public DEVMODEW, so its dmFields can be read through a
      // cast.
      r = static_cast<LONG>(reinterpret_cast<const DEVMODEW*>(ctx->settings)->dmFields);
      break;
    case DC_PAPERS:
      r = CapsPaperCodes(ctx, output, opt::dmPaperSize);
      break;
    case DC_PAPERSIZE:
      r = CapsPaperSizes(ctx, output, opt::dmPaperSize);
      break;
    case DC_PAPERNAMES:
      r = CapsPaperNames(ctx, output, opt::dmPaperSize);
      break;
    case DC_BINS:
      r = CapsBinCodes(ctx, output);
      break;
    case DC_BINNAMES:
      r = CapsBinNames(ctx, output);
      break;
    case DC_ENUMRESOLUTIONS:
      r = CapsResolutions(ctx, output);
      break;
    case DC_MEDIAREADY:
      r = CapsMediaReady(ctx, output);
      break;
    case DC_TRUETYPE:
      // Bitmap fonts are reported in either case; bit 0 of the option adds substitution by device
      // fonts.
      r = (OptGetRaw(ctx, opt::kdmFrontFunc) & 1) ? (DCTT_BITMAP | DCTT_SUBDEV) : DCTT_BITMAP;
      break;
    case DC_COLLATE:
      r = DmIsSortSelectable(ctx) ? 1 : 0;
      break;
    case DC_STAPLE:
      r = ValHasSelectableValue(ctx, opt::kdmStapleType) ? 1 : 0;
      break;
    // These indexes still go through entry and leave, but r keeps kNotAnswered.
    default:  // DC_BINADJUST, DC_EMF_COMPLIANT, DC_DATATYPE_PRODUCED
      break;
  }
  UiLeave(UiBody::DeviceCaps, call);
  return r;
}

DWORD UiDeviceCapabilities(HANDLE printer, LPWSTR, WORD index, void* output, DEVMODEW* devmode) {
  LONG r = kNotAnswered;
  switch (index) {
    case DC_FIELDS:
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_BINS:
    case DC_BINNAMES:
    case DC_ENUMRESOLUTIONS:
    case DC_TRUETYPE:
    case DC_PAPERNAMES:
    case DC_BINADJUST:
    case DC_EMF_COMPLIANT:
    case DC_DATATYPE_PRODUCED:
    case DC_COLLATE:
    case DC_MEDIAREADY:
    case DC_STAPLE:
      r = CapsWithContext(printer, index, output, devmode);
      break;
    case DC_MINEXTENT:
    case DC_MAXEXTENT:
      r = CapsExtent(output, index);
      break;
    case DC_DUPLEX:
      r = CapsDuplex(printer);
      break;
    // DC_SIZE and DC_EXTRA report the public and private parts separately; a caller adds them to
    // get the size of a whole device mode.
    case DC_SIZE:
      r = dm::kPublicSize;
      break;
    case DC_EXTRA:
      r = dm::kPrivateSize;
      break;
    case DC_VERSION:
      r = Constant(kDcSpecVersion);
      break;
    case DC_DRIVER:
      r = Constant(kDcDriverVersion);
      break;
    case DC_FILEDEPENDENCIES:
      r = 0;
      break;
    case DC_ORIENTATION:
      r = Constant(kDcLandscapeRotation);
      break;
    case DC_COPIES:
      r = Constant(kDcMaxCopies);
      break;
    case DC_PERSONALITY:
      if (output) {
        // All 32 characters are copied, with zeros after the name, so the buffer must have room
        // for the full 64 bytes. The answer 1 is the number of names.
        WCHAR text[kCapsPersonalityChars] = {u'K', u'E', u'L', u'P'};
        std::memcpy(output, text, sizeof text);
      }
      r = 1;
      break;
    case DC_PRINTRATE:
    case DC_PRINTRATEPPM:
      r = CapsPagesPerMinute(printer);
      break;
    case DC_PRINTRATEUNIT:
      r = PRINTRATEUNIT_PPM;
      break;
    case DC_COLORDEVICE:
      r = CapsColorDevice(printer);
      break;
    case DC_NUP: {
      BYTE lock = 0;
      // The lock is read here because CapsNup takes the bits as an argument and does not read them
      // itself.
      StoreReadLockBits(printer, &lock, opt::kdmLock000InfoBitDefault);
      r = CapsNup(printer, lock, output);
      break;
    }
    default:  // 0, DC_MANUFACTURER, DC_MODEL, DC_PRINTERMEM, 34 and above
      break;
  }
  return static_cast<DWORD>(r);
}
