// The value-list capabilities: papers, paper names and sizes, bins and bin
// names, resolutions and the media ready in the trays.
#include <cstddef>
#include <cstring>

#include "common/context/context_seams.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/derived/custom_paper.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/device_resolutions.h"
#include "common/lists/caps_lists.h"
#include "common/lists/custom_sizes.h"
#include "common/lookup/sheet_tables.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_nodes.h"
#include "common/sys/memory.h"
#include "common/tables/driver_constants.h"
#include "common/tables/option_ids.h"
#include "common/tables/symbol_tables.h"
#include "common/units/length_units.h"
#include "common/valuemap/option_choices.h"

namespace {

constexpr WORD kKeyPaper = opt::dmPaperSize;    // 8
constexpr WORD kKeyBin = opt::dmDefaultSource;  // 13
// Also sizes the arrays in CapsMediaReady, so the list built there cannot outgrow them.
constexpr int kTrays = 32;
constexpr int kUnitTenthMm = 1;
constexpr DWORD kDpi1200 = 1200;

// One output entry as the caller reads it: two LONGs, 8 bytes, copied out byte for byte, so the
// fields must not be reordered or widened.
struct Pair {
  LONG x;
  LONG y;
};

// The kind a value list needs of its option's node.
WORD KindFor(WORD key) {
  if (key == kKeyPaper) return kDescPickPage;
  if (key == kKeyBin) return kDescPickSlot;
  return kDescPickOne;
}

// Null stands for a missing option, an option id of 0, a node of another kind or an empty list.
// The kind test matters to CapsPaperSizes, which reads the entries of the paper option as
// DescPageEntry.
const DescOptionNode* ListNode(DriverContext* ctx, WORD key) {
  const DescOptionNode* node = (key == kKeyPaper || key == kKeyBin) ? DescFindOptionNode(key, ctx)
                                                                    : DescFindOptionNodeVariant(key, ctx);
  if (!node || DescNodeOptionId(node) == 0) return nullptr;
  if (DescLayoutKind(DescNodeFlags(node)) != KindFor(key)) return nullptr;
  if (DescCountValues(key, ctx) <= 0) return nullptr;
  return node;
}

// Walks the values of the option in list order, skipping those the rules
// disable when asked; `visit` (entry index, value id, value entry) answers
// false to stop the walk with -1. The number of entries, or -1 (none is -1 too).
template <class Visit>
LONG WalkValues(DriverContext* ctx, WORD key, bool skipDisabled, Visit&& visit) {
  const DescOptionNode* node = ListNode(ctx, key);
  if (!node) return -1;
  const auto* entry = static_cast<const DescValueEntry*>(DescNodeData(node));
  if (!entry) return -1;
  LONG count = 0;
  for (; entry; entry = OptNextValueEntry(node, entry)) {
    const WORD value = OptGetEntryValueId(node, entry, nullptr);
    if (skipDisabled && RuleIsValueDisabled(node, value, ctx)) continue;
    if (!visit(count, value, entry)) return -1;
    // Counts accepted entries only, so skipped values leave no gap in the output: with the second
    // of three values disabled, `visit` gets the indexes 0 and 1 and the answer is 2.
    ++count;
  }
  return count > 0 ? count : -1;
}

const SymbolRecord* NamedSymbol(DriverContext* ctx, WORD key, WORD value) {
  const SymbolRecord* s = TblFindSymbolByChoice(ctx, key, value);
  return s && s->name ? s : nullptr;
}

// Keeps the low 16 bits, so 0x10009 gives 9; a missing symbol gives 0.
WORD CodeOf(const SymbolRecord* s) { return s ? static_cast<WORD>(s->value & 0xFFFF) : 0; }

template <typename T>
void Put(void* output, LONG index, const T& value) {
  // The buffer's size is not known here: the caller must have sized it by the count that a call
  // without output gave. memcpy sets no alignment demand on it.
  std::memcpy(static_cast<BYTE*>(output) + static_cast<size_t>(index) * sizeof(T), &value, sizeof(T));
}

// A text entry of `chars` characters, zero-filled, then `text` (cut, terminated).
void PutText(void* output, LONG index, DWORD chars, const WCHAR* text) {
  auto* entry = static_cast<WCHAR*>(output) + static_cast<size_t>(index) * chars;
  // `chars` must not exceed kCapsPaperNameChars, the size of this buffer. A bin name entry of 24
  // characters keeps at most 23 of the text and a terminating zero.
  WCHAR buffer[kCapsPaperNameChars] = {};
  DWORD n = 0;
  for (; text && text[n] && n + 1 < chars; ++n) buffer[n] = text[n];
  std::memcpy(entry, buffer, chars * sizeof(WCHAR));
}

// The user-interface string whose id is a value's choice, decorated.
void PutResourceName(DriverContext* ctx, void* output, LONG index, DWORD chars, WORD id) {
  WCHAR text[kCapsPaperNameChars + 1] = {};
  UiResLoadString(ctx, id, text, chars, TRUE);
  text[kCapsPaperNameChars] = 0;
  PutText(output, index, chars, text);
}

// The custom-size slot of a paper code, filled for the free sizes; null for
// other codes.
const CustomPaperSlot* CustomSlot(DriverContext* ctx, WORD code) {
  // Stored sizes are not loaded here, so callers run ListLoadAllCustomSizes first; only the two
  // free sizes are filled on the spot. The result points into ctx->work and is not the caller's to
  // free.
  if (code != kPaperCustom && code != kPaperPrintFree && !OptIsStoredPaperCode(code)) return nullptr;
  const int slot = OptCustomPaperSlot(code, ctx);
  if (slot < 0 || slot >= kCustomPaperSlots) return nullptr;
  if (code == kPaperCustom || code == kPaperPrintFree) OptLoadFreeSizeSlot(ctx, code, slot);
  return &ctx->work->customSizes[slot];
}

LONG TenthMm(LONG dots1200) {
  // A negative size is raised to 0 before the cast, which would turn -1 into 4294967295. For
  // example, 12000 dots at 1200 dpi are 10 inches, or 2540 tenths of a millimetre.
  return static_cast<LONG>(
      OptDeviceToUser(kUnitTenthMm, dots1200 < 0 ? 0 : static_cast<DWORD>(dots1200), kDpi1200));
}

}  // namespace

// The code, name and size lists walk the same values and leave out the disabled ones, so entry i
// is the same paper in all three; keep their skipping alike. Of the three, only this one turns a
// value without a named symbol into -1, even when it just counts.
LONG CapsPaperCodes(DriverContext* ctx, void* output, WORD key) {
  return WalkValues(ctx, key, true, [&](LONG i, WORD value, const DescValueEntry*) {
    const SymbolRecord* s = NamedSymbol(ctx, key, value);
    if (!s) return false;
    if (output) Put<WORD>(output, i, CodeOf(s));
    return true;
  });
}

LONG CapsPaperNames(DriverContext* ctx, void* output, WORD key) {
  // The names of stored sizes come from the context's slots, which must be filled before the walk;
  // counting needs no names.
  if (output) ListLoadAllCustomSizes(ctx);
  return WalkValues(ctx, key, true, [&](LONG i, WORD value, const DescValueEntry*) {
    if (!output) return true;
    const WORD code = CodeOf(NamedSymbol(ctx, key, value));
    if (OptIsStoredPaperCode(code)) {
      const CustomPaperSlot* slot = CustomSlot(ctx, code);
      // A stored code without a slot still writes an empty name, so that the names after it keep
      // their index.
      PutText(output, i, kCapsPaperNameChars, slot ? slot->name : nullptr);
    } else {
      PutResourceName(ctx, output, i, kCapsPaperNameChars, value);
    }
    return true;
  });
}

LONG CapsPaperSizes(DriverContext* ctx, void* output, WORD key) {
  bool storedLoaded = false;
  return WalkValues(ctx, key, true, [&](LONG i, WORD value, const DescValueEntry* entry) {
    if (!output) return true;
    const WORD code = CodeOf(NamedSymbol(ctx, key, value));
    Pair size{};
    // kPaperPrintFree is not taken here: under the paper option it gets the size in its page
    // entry, like the standard papers.
    if (OptIsStoredPaperCode(code) || code == kPaperCustom) {
      if (!storedLoaded && OptIsStoredPaperCode(code)) {
        ListLoadAllCustomSizes(ctx);
        storedLoaded = true;
      }
      if (const CustomPaperSlot* slot = CustomSlot(ctx, code))
        size = {TenthMm(slot->width), TenthMm(slot->length)};
    } else if (key == kKeyPaper) {
      size.x = DescField<int32_t>(entry, offsetof(DescPageEntry, paperWidth));
      size.y = DescField<int32_t>(entry, offsetof(DescPageEntry, paperHeight));
    }
    // Written even when no size was found: {0, 0} then holds the entry's place.
    Put(output, i, size);
    return true;
  });
}

LONG CapsBinCodes(DriverContext* ctx, void* output) {
  // A module can ask for disabled bins to stay listed. CapsBinNames puts the same question, which
  // keeps codes and names in step.
  const bool all = CtxAskModules<kEventKeepDisabledBins>(ctx) != 0;
  return WalkValues(ctx, kKeyBin, !all, [&](LONG i, WORD value, const DescValueEntry*) {
    const SymbolRecord* s = NamedSymbol(ctx, kKeyBin, value);
    if (!s) return false;
    if (output) Put<WORD>(output, i, CodeOf(s));
    return true;
  });
}

LONG CapsBinNames(DriverContext* ctx, void* output) {
  const bool all = CtxAskModules<kEventKeepDisabledBins>(ctx) != 0;
  return WalkValues(ctx, kKeyBin, !all, [&](LONG i, WORD value, const DescValueEntry*) {
    if (output) PutResourceName(ctx, output, i, kCapsBinNameChars, value);
    return true;
  });
}

LONG CapsResolutions(DriverContext* ctx, void* output) {
  // The device mode's common section lists the same resolutions.
  const int n = CapsResolutions(ctx, static_cast<DeviceResolution*>(nullptr), 0);
  if (!output || n <= 0) return n;
  auto* list = static_cast<DeviceResolution*>(SysAllocZero(sizeof(DeviceResolution) * static_cast<UINT>(n)));
  if (!list) return -1;
  const int got = CapsResolutions(ctx, list, static_cast<UINT>(n));
  // Bounded by n as well as `got`, so a longer second answer cannot run past the caller's buffer;
  // a count that differs from the first ends in -1.
  for (int i = 0; i < got && i < n; ++i) Put(output, i, Pair{list[i].x, list[i].y});
  SysFree(list);
  return got == n ? n : -1;
}

LONG CapsMediaReady(DriverContext* ctx, void* output) {
  WORD codes[kTrays] = {};
  WORD choices[kTrays] = {};
  LONG n = 0;
  for (int j = 0; j < kTrays; ++j) {
    if (!OptGetRaw(ctx, static_cast<WORD>(opt::kdmTrayField0 + j))) continue;
    const WORD paperKey = static_cast<WORD>(opt::kdmTray1Paper + j);
    const WORD code = static_cast<WORD>(OptGetRaw(ctx, paperKey));
    if (code == 0) continue;
    bool seen = false;
    // A paper loaded in several trays is listed once, at its first tray: codes 9, 0, 9, 8 in four
    // active trays give 9 and 8, so n is 2.
    for (LONG k = 0; k < n && !seen; ++k) seen = codes[k] == code;
    if (seen) continue;
    codes[n] = code;
    // The raw value above is the paper code, used to compare and to find stored sizes; this one is
    // the string id that PutResourceName loads.
    choices[n] = static_cast<WORD>(OptGet(ctx, paperKey));
    ++n;
  }
  // No ready media answers 0, unlike WalkValues, which gives -1 for an empty list.
  if (!output) return n;
  bool loaded = false;
  for (LONG k = 0; k < n; ++k) {
    if (OptIsStoredPaperCode(codes[k])) {
      if (!loaded) ListLoadAllCustomSizes(ctx);
      loaded = true;
      const CustomPaperSlot* slot = CustomSlot(ctx, codes[k]);
      PutText(output, k, kCapsMediaNameChars, slot ? slot->name : nullptr);
    } else {
      PutResourceName(ctx, output, k, kCapsMediaNameChars, choices[k]);
    }
  }
  return n;
}
