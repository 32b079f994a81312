#include "ui64/resources/ui_resources.h"

#include "ui64/resources/pictures.h"

#include <initializer_list>

#include "common/context/context_fields.h"
#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/context/work_area.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/sys/path_join.h"
#include "common/tables/capability_set.h"
#include "common/tables/option_ids.h"
#include "common/text/text_convert.h"
#include "common/valuemap/display_text.h"
#include "common/valuemap/option_choices.h"
#include "common/valuemap/user_units.h"
#include "ui64/resources/text_fill.h"

namespace {

constexpr DWORD kUnitChars = 16;
constexpr DWORD kSlotNameChars = 64;
constexpr DWORD kNumberChars = 24;
constexpr UINT kCustomMediaCapability = 12;
constexpr DWORD kCustomMediaModelFlag = 1;

// Row helpers of the table below.
constexpr UiStringDecoration Row(DWORD id, WORD key, DWORD kind) { return {id, key, kind}; }

constexpr WORD kTray1 = opt::wdmPrintPostTray1Name;  // 1453-1461
constexpr WORD kMedia1 = opt::wdmCustomMedia1Name;   // 1512-1527

// Slots of kind-2 rows that are not custom-size slots: which free size.
constexpr WORD kPaperFreeSize = 0xF001;
constexpr WORD kPrintFreeSize = 0xF002;

const UiStringDecoration kDecorations[] = {
    // Output tray names, in three string ranges.
    Row(29, kTray1 + 0, 1),
    Row(30, kTray1 + 1, 1),
    Row(31, kTray1 + 2, 1),
    Row(32, kTray1 + 3, 1),
    Row(33, kTray1 + 4, 1),
    Row(34, kTray1 + 5, 1),
    Row(35, kTray1 + 6, 1),
    Row(36, kTray1 + 7, 1),
    Row(37, kTray1 + 8, 1),
    Row(813, kTray1 + 0, 1),
    Row(814, kTray1 + 1, 1),
    Row(815, kTray1 + 2, 1),
    Row(816, kTray1 + 3, 1),
    Row(817, kTray1 + 4, 1),
    Row(818, kTray1 + 5, 1),
    Row(819, kTray1 + 6, 1),
    Row(820, kTray1 + 7, 1),
    Row(821, kTray1 + 8, 1),
    Row(50017, kTray1 + 0, 1),
    Row(50018, kTray1 + 1, 1),
    Row(50019, kTray1 + 2, 1),
    Row(50020, kTray1 + 3, 1),
    Row(50021, kTray1 + 4, 1),
    Row(50022, kTray1 + 5, 1),
    Row(50023, kTray1 + 6, 1),
    Row(50024, kTray1 + 7, 1),
    Row(50025, kTray1 + 8, 1),
    // The sample family's own output trays in the output tray lists: the
    // main tray and the finisher's two are the Output Trays page's first
    // three, and show the names typed there.
    Row(9502, kTray1 + 0, 8),
    Row(9531, kTray1 + 1, 8),
    Row(9532, kTray1 + 2, 8),
    // The ten custom sizes (slot = string id - 108) and the two free sizes.
    Row(109, 1, 2),
    Row(110, 2, 2),
    Row(111, 3, 2),
    Row(112, 4, 2),
    Row(113, 5, 2),
    Row(114, 6, 2),
    Row(115, 7, 2),
    Row(116, 8, 2),
    Row(117, 9, 2),
    Row(118, 10, 2),
    Row(752, kPaperFreeSize, 2),
    Row(13379, kPaperFreeSize, 2),
    Row(753, kPrintFreeSize, 2),
    Row(13383, kPrintFreeSize, 2),
    // The papers of the ten custom sizes (slot = string id - 7383): each is
    // named as the user stored it, in every paper list.
    Row(7384, 1, 7),
    Row(7385, 2, 7),
    Row(7386, 3, 7),
    Row(7387, 4, 7),
    Row(7388, 5, 7),
    Row(7389, 6, 7),
    Row(7390, 7, 7),
    Row(7391, 8, 7),
    Row(7392, 9, 7),
    Row(7393, 10, 7),
    // Unit names.
    Row(153, 0, 3),
    Row(154, 0, 3),
    // Texts the feature modules may rewrite.
    Row(565, 0, 4),
    Row(566, 0, 4),
    Row(567, 0, 4),
    Row(568, 0, 4),
    Row(569, 0, 4),
    Row(570, 0, 4),
    Row(571, 0, 4),
    Row(572, 0, 4),
    Row(573, 0, 4),
    Row(574, 0, 4),
    Row(575, 0, 4),
    Row(576, 0, 4),
    Row(577, 0, 4),
    Row(578, 0, 4),
    Row(579, 0, 4),
    Row(580, 0, 4),
    // Size ranges of the custom-size dialogs.
    Row(13273, 0, 5),
    Row(13274, 0, 5),
    Row(13275, 0, 5),
    Row(13276, 0, 5),
    // Custom media names.
    Row(13708, kMedia1 + 0, 6),
    Row(13709, kMedia1 + 1, 6),
    Row(13710, kMedia1 + 2, 6),
    Row(13711, kMedia1 + 3, 6),
    Row(13712, kMedia1 + 4, 6),
    Row(13713, kMedia1 + 5, 6),
    Row(13714, kMedia1 + 6, 6),
    Row(13715, kMedia1 + 7, 6),
    Row(13716, kMedia1 + 8, 6),
    Row(13717, kMedia1 + 9, 6),
    Row(13718, kMedia1 + 10, 6),
    Row(13719, kMedia1 + 11, 6),
    Row(13720, kMedia1 + 12, 6),
    Row(13721, kMedia1 + 13, 6),
    Row(13722, kMedia1 + 14, 6),
    Row(13723, kMedia1 + 15, 6),
    Row(0, 0, 0),
};
static_assert(sizeof kDecorations / sizeof kDecorations[0] == 93, "92 rows and the end row");

HMODULE LoadDataFile(const WCHAR* path) {
  if (!path || !path[0]) return nullptr;
  // Resources only: the library's code, if any, is never mapped to run.
  return LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
}

// A unit name (153 or 154) loaded without decoration into its own buffer.
void UnitName(DriverContext* ctx, bool metric, WCHAR* out) {
  UiResLoadLibraryString(ctx, metric ? kUiStringMillimetres : kUiStringInches, out, kUnitChars, FALSE);
}

// A length in 1/1200 inch as the display unit shows it: one decimal in
// metric, two in inches.
void DisplayLength(DriverContext* ctx, bool metric, LONG value1200, WCHAR* out) {
  LONG shown = static_cast<LONG>(OptGetInUserUnit(ctx, 0, value1200));
  UiResFormatFixed(out, kNumberChars, metric ? 10 : 100, shown, nullptr);
}

void Clamp(DriverContext* ctx, const CustomPaperSlot& slot, int dimension, LONG& value) {
  LONG largest = 0, smallest = 0;
  if (!UcfPaperTableLookup(ctx, slot.tray, slot.orientation, &largest, &smallest, dimension)) return;
  if (value > largest) value = largest;
  if (value < smallest) value = smallest;
}

void DecorateSize(DriverContext* ctx, const UiStringDecoration& row, WCHAR* buffer, DWORD capacity) {
  LONG width = 0, length = 0;
  if (row.keyOrSlot == kPaperFreeSize) {
    width = static_cast<LONG>(OptGet(ctx, opt::kdmPaperFreeSizeWidth));
    length = static_cast<LONG>(OptGet(ctx, opt::kdmPaperFreeSizeLength));
  } else if (row.keyOrSlot == kPrintFreeSize) {
    width = static_cast<LONG>(OptGet(ctx, opt::kdmPrintFreeSizeWidth));
    length = static_cast<LONG>(OptGet(ctx, opt::kdmPrintFreeSizeLength));
  } else {
    const CustomPaperSlot& slot = ctx->work->customSizes[row.keyOrSlot - 1];
    UiTextWriter name(buffer, capacity);
    name.Put(slot.name, kSlotNameChars);
    width = slot.width;
    length = slot.length;
    Clamp(ctx, slot, 0, width);
    Clamp(ctx, slot, 1, length);
  }
  bool metric = OptIsMetricUnit(ctx) != FALSE;
  WCHAR w[kNumberChars], l[kNumberChars], unit[kUnitChars];
  DisplayLength(ctx, metric, width, w);
  DisplayLength(ctx, metric, length, l);
  UnitName(ctx, metric, unit);
  // "Name (5.00 x 8.00 inch)": a space after a name, and between the
  // number and its unit.
  DWORD named = 0;
  while (named < capacity && buffer[named]) ++named;
  UiTextWriter out(buffer, capacity, true);
  if (named > 0 && named < capacity && buffer[named - 1] != TEXT(' ')) out.Put(TEXT(' '));
  out.Put(TEXT('('));
  out.Put(w);
  out.Put(TEXT(" x "));
  out.Put(l);
  if (unit[0]) out.Put(TEXT(' '));
  out.Put(unit);
  out.Put(TEXT(')'));
  if (OptUsesDecimalComma(ctx)) StrUseDecimalComma(buffer);
}

void DecorateSizeRange(DriverContext* ctx, UINT id, WCHAR* buffer, DWORD capacity) {
  bool metric = OptIsMetricUnit(ctx) != FALSE;
  WCHAR smallestText[kNumberChars], largestText[kNumberChars];
  const WCHAR* zero = metric ? TEXT("0") : TEXT("0.00");
  UiTextWriter(smallestText, kNumberChars).Put(zero);
  UiTextWriter(largestText, kNumberChars).Put(zero);
  LONG tray = -1, orientation = -1;
  if (ctx->dialogId == kDialogFreeSize) {
    tray = static_cast<LONG>(OptGetRaw(ctx, opt::wdmFreeSizeTray));
    orientation = static_cast<LONG>(OptGetRaw(ctx, opt::wdmFreeSizeOrient));
  } else if (ctx->dialogId == kDialogFreeSizeInput) {
    bool paper = OptGetRaw(ctx, opt::wdmInputFreeSizeType) == 1;
    tray = static_cast<LONG>(OptGetRaw(ctx, paper ? opt::kdmPaperFreeSizeTray : opt::kdmPrintFreeSizeTray));
    orientation =
        static_cast<LONG>(OptGetRaw(ctx, paper ? opt::kdmPaperFreeSizeOrient : opt::kdmPrintFreeSizeOrient));
  }
  if (tray >= 0) {
    int dimension = (id == 13273 || id == 13274) ? 1 : 0;
    LONG largest = 0, smallest = 0;
    UcfPaperTableLookup(ctx, tray, orientation, &largest, &smallest, dimension);
    LONG divisor = metric ? 10 : 100;
    UiResFormatFixed(smallestText, kNumberChars, divisor,
                     static_cast<LONG>(OptGetInUserUnit(ctx, 0, smallest)), ctx);
    UiResFormatFixed(largestText, kNumberChars, divisor, static_cast<LONG>(OptGetInUserUnit(ctx, 0, largest)),
                     ctx);
    // In millimetres a whole number loses its ".0".
    for (WCHAR* t : {smallestText, largestText}) {
      DWORD n = SysTextLength(t);
      if (metric && n >= 2 && t[n - 1] == TEXT('0')) t[n - 2] = 0;
    }
  }
  // The loaded text is the format; its two slots take (smallest, largest).
  WCHAR format[kUiResModuleTextChars];
  UiTextWriter(format, kUiResModuleTextChars).Put(buffer);
  const UiResInsert inserts[2] = {{smallestText, 0}, {largestText, 0}};
  buffer[0] = 0;
  UiResFillInserts(format, inserts, 2, buffer, capacity);
}

}  // namespace

const UiStringDecoration* UiResDecorationTable() { return kDecorations; }

HMODULE UiResLoad(DriverContext* ctx) {
  if (!ctx || !ctx->work) return nullptr;
  if (!ctx->uiRes) ctx->uiRes = LoadDataFile(CtxGetUiResDllPath(ctx));
  return ctx->uiRes;
}

HMODULE UiResLoadNeutral(DriverContext* ctx) {
  if (!ctx || !ctx->work) return nullptr;
  if (!ctx->uiResNeutral) ctx->uiResNeutral = LoadDataFile(CtxGetNeutralResDllPath(ctx));
  return ctx->uiResNeutral;
}

void UiResLoadLibraryString(DriverContext* ctx, UINT id, WCHAR* buffer, DWORD capacity, BOOL decorate) {
  if (!buffer || capacity == 0) return;
  // Loading the library builds its path in the context's scratch text, which
  // may be `buffer` itself: the buffer is emptied after the load.
  const HMODULE m = UiResLoad(ctx);
  buffer[0] = 0;
  if (m) {
    int max = capacity > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(capacity);
    if (LoadStringW(m, id, buffer, max) <= 0) buffer[0] = 0;
    buffer[capacity - 1] = 0;
  }
  if (decorate) UiResValueText(ctx, id, buffer, capacity);
}

void UiResValueText(DriverContext* ctx, UINT id, WCHAR* buffer, DWORD capacity) {
  if (!ctx || !ctx->work || !buffer || capacity == 0) return;
  const UiStringDecoration* row = kDecorations;
  while (row->stringId && row->stringId != id) ++row;
  if (!row->stringId) return;
  buffer[capacity - 1] = 0;
  switch (row->kind) {
    case kUiDecorTrayName:
    case kUiDecorNamedOutputTray: {
      WCHAR name[kUiResModuleTextChars] = {};
      OptGetString(ctx, OptFindKey(ctx, row->keyOrSlot), name, kUiResModuleTextChars);
      if (row->kind == kUiDecorNamedOutputTray && !name[0]) break;
      UiTextWriter out(buffer, capacity, true);
      out.Put(TEXT(':'));
      out.Put(name);
      break;
    }
    case kUiDecorSize:
      DecorateSize(ctx, *row, buffer, capacity);
      break;
    case kUiDecorUnitName: {
      WCHAR unit[kUnitChars];
      UnitName(ctx, OptIsMetricUnit(ctx) != FALSE, unit);
      UiTextWriter(buffer, capacity).Put(unit);
      break;
    }
    case kUiDecorModuleText: {
      // The modules get a buffer of known size; what they leave is cut to ours.
      WCHAR text[kUiResModuleTextChars];
      UiTextWriter(text, kUiResModuleTextChars).Put(buffer);
      UcfModuleTextEvent record{id, text};
      CtxSendEvent<kEventModuleText>(ctx, &record);
      text[kUiResModuleTextChars - 1] = 0;
      UiTextWriter(buffer, capacity).Put(text);
      break;
    }
    case kUiDecorSizeRange:
      DecorateSizeRange(ctx, id, buffer, capacity);
      break;
    case kUiDecorStoredPaperName: {
      // The entry as the context holds the list (the sheets read it when
      // they bind their items); one without a name keeps the library's text.
      const CustomPaperSlot& slot = ctx->work->customSizes[row->keyOrSlot - 1];
      if (slot.name[0]) UiTextWriter(buffer, capacity).Put(slot.name, kSlotNameChars);
      break;
    }
    case kUiDecorCustomMedia: {
      if (!UcfFeatureEnabled(ctx, kSwitchCustomMedia, 0) || !CtxHasCapability(kCustomMediaCapability) ||
          !CtxTestModelFlags(ctx, kCustomMediaModelFlag))
        break;
      WCHAR name[kUiResModuleTextChars] = {};
      OptGetString(ctx, OptFindKey(ctx, row->keyOrSlot), name, kUiResModuleTextChars);
      if (name[0]) UiTextWriter(buffer, capacity).Put(name);
      break;
    }
  }
}

void UiResFormatFixed(WCHAR* buffer, DWORD capacity, LONG divisor, LONG value, DriverContext* ctx) {
  if (!buffer || capacity == 0) return;
  // As many decimals as divisions by 10 bring the divisor down to 1.
  int decimals = 0;
  DWORD scale = 1;
  switch (divisor) {
    case 10:
      decimals = 1, scale = 10;
      break;
    case 100:
      decimals = 2, scale = 100;
      break;
    case 1000:
      decimals = 3, scale = 1000;
      break;
    case 10000:
      decimals = 4, scale = 10000;
      break;
    default:
      break;
  }
  // The sign and the magnitude apart, so that a negative value keeps both.
  bool negative = value < 0;
  DWORD magnitude = negative ? 0u - static_cast<DWORD>(value) : static_cast<DWORD>(value);
  WCHAR text[kNumberChars];
  UiTextWriter out(text, kNumberChars);
  if (negative) out.Put(TEXT('-'));
  WCHAR digits[16];
  DWORD whole = magnitude / scale;
  UiResInsert number{nullptr, whole};
  digits[0] = 0;
  UiResFillInserts(TEXT("%u"), &number, 1, digits, 16);
  out.Put(digits);
  if (decimals) {
    static const WCHAR* const kFraction[] = {TEXT("%01u"), TEXT("%02u"), TEXT("%03u"), TEXT("%04u")};
    number.number = magnitude % scale;
    digits[0] = 0;
    UiResFillInserts(kFraction[decimals - 1], &number, 1, digits, 16);
    out.Put(TEXT('.'));
    out.Put(digits);
  }
  UiTextWriter(buffer, capacity).Put(text);
  if (decimals && ctx && ctx->work && OptUsesDecimalComma(ctx)) StrUseDecimalComma(buffer);
}

void UiResInstallSeams(ContextSeams& seams) {
  seams.sheets.loadString = UiResLoadLibraryString;
  // The pictures kept for a library go before the library does.
  seams.sheets.uiResFree = UiResFreeLibraries;
}
