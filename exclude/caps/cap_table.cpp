/*
 * Answers capability queries by number: two tables of rows and one extra row lead from an id to a
 * small handler that reads the driver context. QryGetCapabilityAt opens the printer, makes sure
 * the driver's function flags are read and runs the row through RunRow, which applies the option
 * and terminal-session gates. List and name handlers work in two calls: a null buffer yields the
 * count, a real one is filled within the query's room. Handlers consult one another through
 * QryNestedCapability, which neither opens the printer nor reads the flags and so relies on the
 * outer query. Some handlers change settings to learn an answer and undo that with WithRaw or
 * OnCopy.
 */
#include "exclude/caps/cap_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/dialog_records.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/derived/lock_helpers.h"
#include "common/description/desc_lookups.h"
#include "common/description/desc_records.h"
#include "common/devmode/device_resolutions.h"
#include "common/devmode/public_fields.h"
#include "common/devmode/selectable_values.h"
#include "common/lists/caps_lists.h"
#include "common/lists/list_keys.h"
#include "common/lists/quality_list.h"
#include "common/lists/stamps.h"
#include "common/lookup/choice_text.h"
#include "common/modules/judge_hooks.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/paths/ini_profile.h"
#include "common/rules/control_state.h"
#include "common/settingsfiles/printer_name_swap.h"
#include "common/storage/printer_default_devmode.h"
#include "common/tables/driver_constants.h"
#include "common/tables/option_ids.h"
#include "common/units/length_units.h"
#include "common/validators/option_validation.h"
#include "common/valuemap/option_choices.h"
#include "exclude/caps/cap_support.h"
#include "exclude/query/query_session.h"
#include "exclude/query/query_support.h"

namespace {

using Values = std::vector<DWORD>;

constexpr DWORD kUnbounded = 0xFFFFFFFFu;
constexpr int kUnitTenthMm = 1;
// Resolution handed to the unit conversion: the numeric ranges that TenthMm converts are counted
// in 1200ths of an inch.
constexpr DWORD kDpi1200 = 1200;

// --- Writing answers -----------------------------------------------------------

// A list into the buffer; -1 (nothing written) when it holds more elements
// than the room the query has.
LONG PutList(const CapQuery& q, void* buffer, const Values& v) {
  // The room counts elements, not bytes, and is checked only for a real buffer, so a counting call
  // gets the full count even when the list would not fit.
  if (buffer && v.size() > q.room) return -1;
  // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
  if (buffer && !v.empty()) std::memcpy(buffer, v.data(), v.size() * sizeof(DWORD));
  return static_cast<LONG>(v.size());
}

// A slot of names: the ANSI text cut to the slot, terminated.
// Null beyond the room the query has.
char* Slot(const CapQuery& q, void* buffer, size_t index, DWORD slotBytes) {
  // Slots lie back to back: with 32-byte slots, index 2 starts at byte 64. The null past the room
  // makes QryToAnsiSlot return false, which SelectableNames and NamesOf turn into -1. The buffer
  // itself must not be null here, so callers test it first.
  return index < q.room ? static_cast<char*>(buffer) + index * slotBytes : nullptr;
}

// --- Reading the context ---------------------------------------------------------

DWORD Raw(const CapQuery& q, WORD id) { return static_cast<DWORD>(OptGetRaw(q.ctx, id)); }
LONG Flag(bool b) { return b ? 1 : 0; }
bool Present(CapQuery& q, WORD id) { return DescIsOptionPresent(id, q.ctx) != 0; }
bool Available(CapQuery& q, WORD id) { return QryIsItemAvailable(id, 0, 1, q.ctx) != 0; }
// Asks the same question as Available but with mode 3 in place of 1; capabilities 80 and 81 use
// this form.
bool Shown(CapQuery& q, WORD id) { return QryIsItemAvailable(id, 0, 3, q.ctx) != 0; }

// The enabled values of a pick-one option; false when it has none.
bool Enabled(CapQuery& q, WORD id, Values& out) {
  // The first call counts and the second fills. A second count that differs from the first is a
  // failure, so a partly filled list is not passed on.
  const int n = QryEnabledValueIds(id, nullptr, q.ctx);
  if (n <= 0) return false;
  std::vector<INT32> ids(static_cast<size_t>(n), 0);
  if (QryEnabledValueIds(id, ids.data(), q.ctx) != n) return false;
  out.assign(ids.begin(), ids.end());
  return true;
}

// An option without enabled values gives -1 here, an error, whereas SelectableList reports an
// empty list as 0. Handlers that want 0 in that case test a gate first, as AfterFlag and
// EnabledKinds do.
LONG EnabledList(CapQuery& q, WORD id, void* buffer) {
  Values v;
  if (!Enabled(q, id, v)) return -1;
  return PutList(q, buffer, v);
}

// The values selectable under the current settings; -1 when they cannot be had.
LONG Selectable(CapQuery& q, WORD id, Values& out) {
  out.clear();
  UINT count = 0;
  // The counting call fails only on a negative result, while the filling call below must return
  // exactly 0.
  if (ValGetSelectableValues(q.ctx, id, 0, nullptr, &count) < 0) return -1;
  if (count == 0) return 0;
  out.assign(count, 0);
  if (ValGetSelectableValues(q.ctx, id, count, out.data(), &count) != 0) return -1;
  // The filling call may report another count than the first one did; taking the smaller of the
  // two keeps the list within what was allocated.
  out.resize(std::min<size_t>(count, out.size()));
  // Output trays are put into a fixed shape: one 0 in front, then the non-zero trays in their
  // order. So {3, 0, 5} becomes {0, 3, 5}.
  if (id == opt::kdmOutputTrayID) {
    Values trays{0};
    for (DWORD t : out)
      if (t != 0) trays.push_back(t);
    // With fewer than two non-zero trays there is no real choice left, and the list shrinks to the
    // single 0: {0, 4} ends as {0}.
    if (trays.size() < 3) trays.assign(1, 0);
    out.swap(trays);
  }
  return static_cast<LONG>(out.size());
}

LONG SelectableList(CapQuery& q, WORD id, void* buffer) {
  Values v;
  const LONG n = Selectable(q, id, v);
  // An empty list (0) and a failure (-1) go back as they are; PutList runs for a list that has
  // elements.
  return n <= 0 ? n : PutList(q, buffer, v);
}

// The full code and name lists a selectable answer is named from.
enum class Names { Bins, Papers, Values };

// Fills two parallel arrays: the name of codes[i] starts at names[i * chars]. The list is counted
// first, then both fills must return that same count; otherwise a code could be paired with
// another code's name.
bool Catalogue(CapQuery& q, WORD id, Names kind, std::vector<WORD>& codes, std::vector<WCHAR>& names,
               DWORD& chars) {
  LONG n = -1;
  // Option values share the paper name width; bins alone have their own. The caller needs this
  // width to step through the names, so it is handed back in `chars`.
  chars = kind == Names::Bins ? kCapsBinNameChars : kCapsPaperNameChars;
  if (kind == Names::Bins) n = CapsBinCodes(q.ctx, nullptr);
  if (kind == Names::Papers) n = CapsPaperCodes(q.ctx, nullptr, id);
  if (kind == Names::Values) n = QryValueIds(id, nullptr, 0, q.ctx);
  if (n <= 0) return false;
  codes.assign(static_cast<size_t>(n), 0);
  names.assign(static_cast<size_t>(n) * chars, 0);
  LONG a = -1, b = -1;
  if (kind == Names::Bins) {
    a = CapsBinCodes(q.ctx, codes.data());
    b = CapsBinNames(q.ctx, names.data());
  } else if (kind == Names::Papers) {
    a = CapsPaperCodes(q.ctx, codes.data(), id);
    b = CapsPaperNames(q.ctx, names.data(), id);
  } else {
    a = QryValueIds(id, codes.data(), 0, q.ctx);
    b = QryValueNames(id, names.data(), static_cast<int>(chars), 0, q.ctx);
  }
  return a == n && b == n;
}

// Names the values in the order Selectable gives them, so name i belongs to element i of the
// matching list capability, for example 3 to 2 or 5 to 4. An empty list is -1 here, while the list
// capability answers 0.
LONG SelectableNames(CapQuery& q, WORD id, DWORD slotBytes, Names kind, void* buffer) {
  Values v;
  const LONG n = Selectable(q, id, v);
  if (n <= 0) return -1;
  if (!buffer) return n;
  std::vector<WORD> codes;
  std::vector<WCHAR> names;
  DWORD chars = 0;
  if (!Catalogue(q, id, kind, codes, names, chars)) return -1;
  for (size_t i = 0; i < v.size(); ++i) {
    // Catalogue codes are 16 bits wide, so the value is narrowed before the search.
    const auto at = std::find(codes.begin(), codes.end(), static_cast<WORD>(v[i]));
    WCHAR fallback[kCapsPaperNameChars] = {};
    const WCHAR* text = fallback;
    // A value missing from the catalogue gets string 204 instead of ending the call, so later
    // names stay in step with their values. This can concern tray 0, which Selectable puts in
    // front whether or not the catalogue has it.
    if (at == codes.end())
      UiResLoadString(q.ctx, 204, fallback, kCapsPaperNameChars, TRUE);
    else
      text = &names[static_cast<size_t>(at - codes.begin()) * chars];
    // A failure here comes after the earlier slots were written, unlike PutList, which checks the
    // room before it writes anything.
    if (!QryToAnsiSlot(text, Slot(q, buffer, i, slotBytes), slotBytes)) return -1;
  }
  return n;
}

// The value-symbol of a stored value through the option's value map.
WORD ChoiceOf(CapQuery& q, WORD id, DWORD value) {
  // Returns 0 both when the option has no key and when its map has no entry for the value; NamesOf
  // takes 0 as "no name".
  OptionKey* key = OptFindKey(q.ctx, id);
  return key && OptHasChoiceForValue(q.ctx, key, value)
             ? static_cast<WORD>(OptMapValueToChoice(q.ctx, key, value))
             : 0;
}

// The string a symbol's name comes from (mode 0): the first row of the
// choice-text table for it, 0 when it has none.
WORD SymbolTextOf(WORD symbol) {
  // The table ends at the row whose choice is 0, so a symbol of 0 can never match and falls
  // through to the 0 below.
  for (const ChoiceTextRow* row = LkpGetChoiceTextTable(); row->choice; ++row)
    if (row->choice == symbol) return row->stringId;
  return 0;
}

// Names of a list of values: mode 1 the string whose id is the value's symbol,
// mode 0 the string the symbol-to-text table gives; a slot without either is
// left as the caller passed it.
LONG NamesOf(CapQuery& q, WORD id, const Values& v, int mode, DWORD slotBytes, void* buffer,
             size_t first = 0) {
  // With a null buffer the loop does not run at all, and the call simply returns the number of
  // values.
  for (size_t i = 0; buffer && i < v.size(); ++i) {
    WORD string = ChoiceOf(q, id, v[i]);
    if (string && mode == 0) {
      string = SymbolTextOf(string);
    }
    // Skipping a value keeps the index moving, so the names after it still land in their own
    // slots.
    if (!string) continue;
    WCHAR text[kCapLongNameBytes] = {};
    // One character less than the array holds is offered, so the zero-filled last one terminates
    // the text whatever the loader writes.
    UiResLoadString(q.ctx, string, text, kCapLongNameBytes - 1, TRUE);
    if (!QryToAnsiSlot(text, Slot(q, buffer, first + i, slotBytes), slotBytes)) return -1;
  }
  return static_cast<LONG>(v.size());
}

LONG EnabledNames(CapQuery& q, WORD id, int mode, DWORD slotBytes, void* buffer) {
  Values v;
  if (!Enabled(q, id, v)) return -1;
  return NamesOf(q, id, v, mode, slotBytes, buffer);
}

// A length limit of a numeric option in 0.1 mm; -1 without a range.
LONG TenthMm(LONG dots) {
  // The conversion takes an unsigned number, so the sign is taken off first and put back
  // afterwards. At 1200 dots per inch, 1200 dots are one inch or 254 tenths of a millimetre, and
  // -1200 dots give -254.
  const DWORD n = OptDeviceToUser(kUnitTenthMm, static_cast<DWORD>(dots < 0 ? -dots : dots), kDpi1200);
  return dots < 0 ? -static_cast<LONG>(n) : static_cast<LONG>(n);
}
LONG LengthLimit(CapQuery& q, WORD id, bool maximum) {
  LONG lo = 0, hi = 0;
  if (!QryNumericRange(id, &lo, &hi, q.ctx)) return -1;
  return TenthMm(maximum ? hi : lo);
}
// The limit comes back as its low 16 bits, so a minimum of -50 reads as 65486 (0xFFCE) and the
// caller has to sign-extend it. A missing range gives 0xFFFF and not -1, so QryGetCapabilityAt
// does not record an error for it.
LONG Limit16(CapQuery& q, WORD id, bool maximum) {
  LONG lo = 0, hi = 0;
  if (!QryNumericRange(id, &lo, &hi, q.ctx)) return 0xFFFF;
  return (maximum ? hi : lo) & 0xFFFF;
}

// The pair goes out twice: as two WORDs in the buffer, if there is one, and packed in the return
// value with `first` in the low half. For example (100, 200) returns 200 * 65536 + 100 = 13107300.
// Larger numbers lose their upper bits.
LONG Pair16(void* buffer, DWORD first, DWORD second) {
  if (buffer) {
    const WORD pair[2] = {static_cast<WORD>(first), static_cast<WORD>(second)};
    std::memcpy(buffer, pair, sizeof pair);
  }
  return static_cast<LONG>(((second & 0xFFFF) << 16) | (first & 0xFFFF));
}

// Horizontal scale is the first WORD and vertical the second. Both ranges must exist; if either is
// missing the answer is -1 and the buffer is not touched.
LONG ScalePair(CapQuery& q, bool maximum, void* buffer) {
  LONG loH = 0, hiH = 0, loV = 0, hiV = 0;
  if (!QryNumericRange(opt::kdmScaleH, &loH, &hiH, q.ctx) ||
      !QryNumericRange(opt::kdmScaleV, &loV, &hiV, q.ctx))
    return -1;
  return maximum ? Pair16(buffer, static_cast<DWORD>(hiH), static_cast<DWORD>(hiV))
                 : Pair16(buffer, static_cast<DWORD>(loH), static_cast<DWORD>(loV));
}

// Capabilities 13 and 14 use the narrow form, which packs both extents into 16 bits apiece. 124
// and 125 use the wide one, which writes two full LONGs and returns 1 instead of the pair, so
// there the extents reach the caller through the buffer alone.
LONG Extent(CapQuery& q, bool maximum, void* buffer, bool wide) {
  LONG extent[2] = {};
  CapsCustomExtentRange(extent, maximum ? 1 : 0, q.ctx);
  if (!wide) return Pair16(buffer, static_cast<DWORD>(extent[0]), static_cast<DWORD>(extent[1]));
  if (buffer) std::memcpy(buffer, extent, sizeof extent);
  return 1;
}

// The length limit of an option's text record; 0 without a node.
LONG TextLimit(CapQuery& q, WORD id) {
  const DescOptionNode* node = DescFindOptionNode(id, q.ctx);
  // The data block is read as DescStringData only once the node is known to be a string; nodes of
  // another kind do not promise that layout.
  if (!node || DescLayoutKind(DescNodeFlags(node)) != kDescString || !DescNodeData(node)) return 0;
  return DescField<uint16_t>(DescNodeData(node), offsetof(DescStringData, lengthLimit));
}

// Runs `body` with the raw value of an option set for the time of it.
template <class Body>
LONG WithRaw(CapQuery& q, WORD id, DWORD value, Body&& body) {
  // An option that already holds the value is neither written nor restored. Only this one raw
  // value is put back, so a body that changes other settings needs OnCopy instead.
  const DWORD old = Raw(q, id);
  if (old != value) OptSetRaw(q.ctx, id, value);
  const LONG r = body();
  if (old != value) OptSetRaw(q.ctx, id, old);
  return r;
}

// Runs `body` on a copy of the settings that is put back afterwards.
template <class Body>
LONG OnCopy(CapQuery& q, Body&& body) {
  // The pop must follow the push on every path, so the body may return early from itself but must
  // come back here. Whatever it learns has to leave through captured variables, because its
  // changes to the settings are gone after the pop.
  CtxSnapshotPush(q.ctx);
  const LONG r = body();
  CtxSnapshotPop(q.ctx, TRUE);
  return r;
}

// Passes no buffer, so the nested handler writes nothing and answers with its value or its count.
LONG Nested(CapQuery& q, DWORD id) { return QryNestedCapability(q, id, nullptr); }

// --- The handlers that take more than a line ------------------------------------

LONG PrintMethods(CapQuery& q, void* buffer) {
  // Both installed flags are written before the list is asked for, so that whatever the
  // enabled-value check reads from them is current. They are not put back: the settings keep the
  // fresh values after the query.
  OptSetRaw(q.ctx, opt::kdmJWInstalled, StoreIsCompanionInstalled(2) ? 1 : 0);
  OptSetRaw(q.ctx, opt::kdmVNInstalled, StoreIsCompanionInstalled(8) ? 1 : 0);
  return EnabledList(q, opt::kdmPrnMethod, buffer);
}

// Answers 1 when at least one enabled scale type is 1, 2 or 3. A list of {0} gives 0, and an
// option without enabled values gives -1.
LONG ScaleKinds(CapQuery& q) {
  Values v;
  if (!Enabled(q, opt::kdmScaleType, v)) return -1;
  return Flag(std::any_of(v.begin(), v.end(), [](DWORD x) { return x >= 1 && x <= 3; }));
}

// Needs at least two selectable paper sources other than 7: {1, 7} leaves one and gives 0, {1, 2,
// 7} leaves two and gives 1. A failed source list counts as not available, not as an error.
LONG MarkAvailable(CapQuery& q) {
  if (!Available(q, opt::kdmFuncSelectMark)) return 0;
  Values v;
  if (Selectable(q, opt::dmDefaultSource, v) < 0) return 0;
  return Flag(std::count_if(v.begin(), v.end(), [](DWORD x) { return x != 7; }) > 1);
}

// The machine colour type must be 1. After that the lock matters only while the setting-locks
// feature is on: a locked colour setting is then reported as selectable only if the lock
// information is 2.
LONG ColorSelectable(CapQuery& q) {
  if (Raw(q, opt::kdmMachineTypeColor) != 1) return 0;
  if (UcfFeatureEnabled(q.ctx, kSwitchSettingLocks, 0) && OptIsColorLocked(q.ctx))
    return Flag(Raw(q, opt::wdmLock008Info) == 2);
  return 1;
}

// The lock is asked first: a locked duplex setting answers 1 without looking at whether the duplex
// unit is installed.
LONG DuplexAvailable(CapQuery& q) {
  if (UcfFeatureEnabled(q.ctx, kSwitchSettingLocks, 0) && OptIsDuplexLocked(q.ctx)) return 1;
  return Flag(CapsDuplexUnitInstalled(q.ctx) != 0);
}

// Kinds 1 and 2 come with every device that answers capability 31. Kind 3 depends on a dialog
// item, and 128 needs both level 3 or higher and bit 0 of the function flags, so a level 2 query
// does not see it even when the bit is set.
LONG StampKinds(CapQuery& q, void* buffer) {
  if (Nested(q, 31) == 0) return 0;
  Values v{1, 2};
  if (QryIsDialogItemUsable(1003, 2407, 1, q.ctx)) v.push_back(3);
  if (q.level >= 3 && (q.funcFlags & 1)) v.push_back(128);
  return PutList(q, buffer, v);
}

// The stamp entries: the working entry 256, then each stored entry's id + 1.
LONG StampEntries(CapQuery& q, Values& ids, std::vector<std::string>* names) {
  // A negative count is treated as no stored stamps, which leaves just the working entry 256.
  const int count = std::max(0, ListGetStampCount(q.ctx));
  ids.assign(1, 256);
  // The working entry has an empty name, which keeps names[i] in step with ids[i] from the start.
  if (names) names->assign(1, std::string());
  // Loading a stamp overwrites the current stamp settings, so the walk over the list runs on a
  // copy.
  OnCopy(q, [&] {
    for (int i = 0; i < count; ++i) {
      ListLoadStamp(q.ctx, i);
      // Ids go out one higher than stored: stored id 0 is listed as 1.
      ids.push_back(Raw(q, opt::kdmWmID) + 1);
      if (!names) continue;
      const DWORD kind = Raw(q, opt::kdmWmKind);
      // The kind decides which field holds the name: the character name for 1 and 128, the image
      // name for 2 and 3. Any other kind has no name field and ends up with an empty string.
      const WORD text = kind == 1 || kind == 128 ? opt::wdmWmCharName
                        : kind == 2 || kind == 3 ? opt::wdmWmImageName
                                                 : 0;
      std::string s;
      if (OptionKey* key = text ? OptFindKey(q.ctx, text) : nullptr) {
        const BYTE* field = OptGetValuePtr(q.ctx, key);
        // The field is copied byte by byte up to the first zero or 32 bytes, so a field that fills
        // all 32 without a terminator is still read correctly.
        for (int k = 0; field && k < 32 && field[k]; ++k) s.push_back(static_cast<char>(field[k]));
      }
      // The name is pushed even when it is empty; leaving it out would shift the names of all
      // later entries.
      names->push_back(s);
    }
    return 0;
  });
  return static_cast<LONG>(ids.size());
}

LONG StampList(CapQuery& q, void* buffer) {
  if (Nested(q, 31) == 0) return 0;
  Values ids;
  StampEntries(q, ids, nullptr);
  return PutList(q, buffer, ids);
}

LONG StampNames(CapQuery& q, void* buffer) {
  if (Nested(q, 31) == 0) return 0;
  Values ids;
  std::vector<std::string> names;
  // Names are gathered only when there is somewhere to put them; a counting call needs just the
  // ids.
  StampEntries(q, ids, buffer ? &names : nullptr);
  for (size_t i = 0; buffer && i < names.size(); ++i) {
    char* slot = Slot(q, buffer, i, kCapNameBytes);
    if (!slot) return -1;
    // The names are bytes already, so they are copied without QryToAnsiSlot. Clearing the slot and
    // copying at most one byte less than its size guarantees the terminator.
    std::memset(slot, 0, kCapNameBytes);
    std::memcpy(slot, names[i].data(), std::min<size_t>(names[i].size(), kCapNameBytes - 1));
  }
  return static_cast<LONG>(ids.size());
}

LONG Emulations(CapQuery& q, void* buffer) {
  if (QryIsMachineVariant(q.ctx)) {
    // Replaces the general failure that QryGetCapabilityAt sets before it runs the handler. The
    // value survives because the error is cleared only when the answer is not -1.
    q.error = kQryErrNotForMachine;
    return -1;
  }
  return EnabledList(q, opt::kdmEmulation, buffer);
}

LONG Resolutions(CapQuery& q, void* buffer) {
  const LONG n = CapsResolutions(q.ctx, static_cast<void*>(nullptr));
  if (n <= 0) return n;
  // A resolution takes two LONGs, hence the doubled size. Only the first of each pair is reported:
  // {600, 600, 1200, 1200} is answered as {600, 1200}.
  std::vector<LONG> pairs(static_cast<size_t>(n) * 2, 0);
  if (CapsResolutions(q.ctx, static_cast<void*>(pairs.data())) != n) return -1;
  Values v;
  for (LONG i = 0; i < n; ++i) v.push_back(static_cast<DWORD>(pairs[static_cast<size_t>(i) * 2]));
  return PutList(q, buffer, v);
}

// Depends on capability 23 and answers 0 when that is off. With the option available its enabled
// values come first and 0 is added last; without it the fixed list {1, 0} is given.
LONG MarkPaperTypes(CapQuery& q, void* buffer) {
  if (Nested(q, 23) == 0) return 0;
  Values v;
  if (QryIsItemAvailable(opt::kdmMarkPaperType, 0, 1, q.ctx)) {
    if (!Enabled(q, opt::kdmMarkPaperType, v)) return -1;
    v.push_back(0);
  } else {
    v = {1, 0};
  }
  return PutList(q, buffer, v);
}

// The enabled values of an option while kdmAdjustMode reads 0 in place of 1.
bool EnabledWithoutAdjust(CapQuery& q, WORD id, Values& v) {
  const bool adjusted = Raw(q, opt::kdmAdjustMode) == 1;
  // When the adjust mode is not 1 its own value is passed in, so WithRaw writes nothing and the
  // values are read under the settings as they stand.
  return WithRaw(q, opt::kdmAdjustMode, adjusted ? 0 : Raw(q, opt::kdmAdjustMode),
                 [&] { return Flag(Enabled(q, id, v)); }) == 1;
}

LONG ColorModes(CapQuery& q, void* buffer) {
  Values v;
  // A colour mode option without enabled values is answered as an empty list here, not as -1.
  if (!EnabledWithoutAdjust(q, opt::kdmColorMode, v)) return 0;
  // Bit 1 of the function flags adds the extra mode 255 after the option's own values.
  if (q.funcFlags & 2) v.push_back(255);
  return PutList(q, buffer, v);
}

LONG AfterFlag(CapQuery& q, DWORD gate, WORD id, void* buffer) {
  // A gate that answers 0 makes this an empty list instead of an error; EnabledList alone would
  // give -1 for an option without values.
  if (Nested(q, gate) == 0) return 0;
  return EnabledList(q, id, buffer);
}

// The enabled kinds of a finishing option (staple or punch), 0 while the
// installed options allow none of them: what the option's selectable values
// (capabilities 40 and 41) hold is then the switch's off alone, and the
// device capabilities' staple answer is 0 for the same reason.
LONG EnabledKinds(CapQuery& q, WORD id, void* buffer) {
  if (!ValHasSelectableValue(q.ctx, id)) return 0;
  return EnabledList(q, id, buffer);
}

// The two dialog items are judged separately, so the list can be {1}, {2}, {1, 2} or empty, which
// returns 0.
LONG TwoPlaneStamps(CapQuery& q, void* buffer) {
  Values v;
  if (QryIsDialogItemUsable(1022, 2878, 3, q.ctx)) v.push_back(1);
  if (QryIsDialogItemUsable(1023, 2879, 3, q.ctx)) v.push_back(2);
  return PutList(q, buffer, v);
}

// Answers 0 when authentication is not offered, 1 when it is and 2 when the secure mode is offered
// too. For 2, dialog 4019 must exist, its rule must not disable it, and the secure mode option
// must be available.
LONG Authentication(CapQuery& q) {
  if (!Available(q, opt::kdmPrnFuncAuthenticationMode)) return 0;
  const DialogDesc* advanced = TblFindDialog(q.ctx, 4019);
  if (advanced && !OptIsOptionDisabled(q.ctx, advanced->ruleNode) &&
      Available(q, opt::kdmPrnFuncAuthenticationSecureMode))
    return 2;
  return 1;
}

LONG AuthenticationModes(CapQuery& q, void* buffer) {
  const LONG mode = Authentication(q);
  if (mode == 0) return 0;
  // The level from Authentication becomes a list: 1 gives {0, 1} and 2 gives {0, 1, 2}.
  Values v{0, 1};
  if (mode == 2) v.push_back(2);
  return PutList(q, buffer, v);
}

// Presets are numbered from 1, so three presets give {1, 2, 3}. PresetNames builds its keys from
// an index that starts at 0, so preset 1 belongs to key index 0 and to slot 0.
LONG Presets(CapQuery& q, void* buffer) {
  Values v;
  const int count = std::max(0, ListGetPresetCount(q.ctx));
  for (int i = 1; i <= count; ++i) v.push_back(static_cast<DWORD>(i));
  return PutList(q, buffer, v);
}

LONG PresetNames(CapQuery& q, void* buffer) {
  const LONG count = Presets(q, nullptr);
  if (!buffer || count <= 0) return count;
  const WCHAR* ini = CtxGetModelIniPath(q.ctx);
  for (LONG i = 0; i < count; ++i) {
    WCHAR key[kListKeyChars + 8] = {};
    ListMakePresetKey(key, static_cast<int>(i), 1);
    // The text starts empty for each preset. Without an INI path the read is skipped, and
    // QryToAnsiSlot then zeroes the slot, so the caller finds an empty name and not old bytes.
    WCHAR text[kCapNameBytes] = {};
    if (ini && ini[0])
      SysIniReadString(SetFileOwnPrinterName(q.ctx), key, TEXT(""), text, kCapNameBytes, ini);
    if (!QryToAnsiSlot(text, Slot(q, buffer, static_cast<size_t>(i), kCapNameBytes), kCapNameBytes))
      return -1;
  }
  return count;
}

LONG LoadShareActions(const CapQuery& q, void* buffer) {
  Values v;
  // The rows start zeroed, so a row that the call below does not fill counts as not usable and is
  // left out.
  QryLoadShareRow rows[kQryLoadShareRows] = {};
  QryGetLoadShareTable(rows);
  for (const QryLoadShareRow& row : rows)
    if (row.usable) v.push_back(static_cast<DWORD>(row.value));
  return PutList(q, buffer, v);
}

// Serves capability 103 (selectable types) and 104 (enabled types). Both answer 0 when capability
// 25 does, and both put 0 in front unless duplex is locked.
LONG DuplexTypes(CapQuery& q, bool selectable, void* buffer) {
  if (Nested(q, 25) == 0) return 0;
  Values v;
  if (!OptIsDuplexLocked(q.ctx)) v.push_back(0);
  Values more;
  if (selectable) {
    // The selectable types depend on the current settings, so duplex is switched on in a copy
    // before asking; the list then does not hinge on whether it happens to be off now. The enabled
    // types in the other branch are read without this step.
    if (OnCopy(q, [&]() -> LONG {
          OptSetRaw(q.ctx, opt::kdmFuncSelectDuplex, 1);
          return Selectable(q, opt::kdmDuplexType, more);
        }) < 0)
      return -1;
  } else if (!Enabled(q, opt::kdmDuplexType, more)) {
    return -1;
  }
  v.insert(v.end(), more.begin(), more.end());
  return PutList(q, buffer, v);
}

// Starts with the types selectable under the current kind. If kind 9 is allowed, that kind is set
// on the copy and its enabled types are appended. The first read must come before the kind is
// changed, or it would describe kind 9 as well.
LONG NupTypes(CapQuery& q, void* buffer) {
  Values v;
  const LONG r = OnCopy(q, [&]() -> LONG {
    if (Selectable(q, opt::kdmNUPType, v) < 0) return -1L;
    if (ValIsValueAllowed(opt::kdmNUPPOSTKind, 9, q.ctx) == 1) {
      OptSetRaw(q.ctx, opt::kdmNUPPOSTKind, 9);
      // A kind 9 without enabled types adds nothing and does not fail the answer.
      Values more;
      if (Enabled(q, opt::kdmNUPType, more)) v.insert(v.end(), more.begin(), more.end());
    }
    return 0L;
  });
  return r < 0 ? -1 : PutList(q, buffer, v);
}

// Lists the types kind by kind, in the order of the enabled kinds, so a type offered by two kinds
// appears once for each. The leading 0 is left out while N-up is locked; without any enabled kind
// the list is just that 0 or empty.
LONG NupTypesPerKind(CapQuery& q, void* buffer) {
  Values v;
  if (!OptIsNupLocked(q.ctx)) v.push_back(0);
  Values kinds;
  if (!Enabled(q, opt::kdmNUPPOSTKind, kinds)) return PutList(q, buffer, v);
  OnCopy(q, [&] {
    for (DWORD kind : kinds) {
      // Enabled is asked under the kind that is set at that moment, so the kind has to be written
      // before each read.
      OptSetRaw(q.ctx, opt::kdmNUPPOSTKind, kind);
      Values more;
      if (Enabled(q, opt::kdmNUPType, more)) v.insert(v.end(), more.begin(), more.end());
    }
    return 0L;
  });
  return PutList(q, buffer, v);
}

// Value 160 stands first in every case and is the only one when the option is not usable. The
// stored slots are loaded one after another on a copy, because loading a slot replaces the current
// quality settings.
LONG UserMacros(CapQuery& q, Values& v) {
  v.assign(1, 160);
  if (!QryIsOptionUsable(opt::kdmUserPrintMacro, q.ctx)) return 1;
  const int count = std::max(0, ListGetQualityCount(q.ctx));
  OnCopy(q, [&] {
    for (int i = 0; i < count; ++i) {
      ListLoadQualitySlot(q.ctx, i);
      v.push_back(Raw(q, opt::kdmUserPrintMacro));
    }
    return 0L;
  });
  return static_cast<LONG>(v.size());
}

LONG UserMacroNames(CapQuery& q, void* buffer) {
  Values v;
  const LONG n = UserMacros(q, v);
  if (!buffer) return n;
  OptionKey* key = OptFindKey(q.ctx, opt::wdmUserSetName);
  // Loading entries changes the settings, so this also runs on a copy. The values were collected
  // before it, in a copy that is already undone.
  return OnCopy(q, [&]() -> LONG {
    for (size_t i = 0; i < v.size(); ++i) {
      // Turns a listed value back into the entry to load: 160 stands for entry 128, any other
      // value lies 32 above its entry, so 33 loads entry 1. A result below zero loads nothing.
      const int entry = v[i] == 160 ? 128 : static_cast<int>(v[i]) - 32;
      WCHAR text[34] = {};
      if (entry >= 0) ListLoadQualitySlot(q.ctx, entry);
      if (key) OptGetString(q.ctx, key, text, 34);
      char ansi[33] = {};
      if (!QryToAnsiSlot(text, ansi, sizeof ansi)) return -1L;
      char* slot = Slot(q, buffer, i, kCapNameBytes);
      if (!slot) return -1L;
      std::memset(slot, 0, kCapNameBytes);
      // Copies all 33 bytes including the terminator, so kCapNameBytes must not be smaller than
      // 33.
      std::memcpy(slot, ansi, sizeof ansi);
    }
    return n;
  });
}

// The dialog the toner save is offered on: 1 print quality, 2 user others, 0 none.
LONG TonerSaveDialog(CapQuery& q) {
  // Dialog 1006 is asked first, so it wins when both dialogs offer the toner save.
  if (QryIsOptionUsableInDialog(opt::kdmFuncSelectTonerSave, 1006, q.ctx)) return 1;
  if (QryIsOptionUsableInDialog(opt::kdmFuncSelectTonerSave, 1029, q.ctx)) return 2;
  return 0;
}

LONG TonerSaveValues(CapQuery& q, void* buffer) {
  const LONG where = TonerSaveDialog(q);
  if (where == 0) return 0;
  // The values must be usable on the same dialog that offers the switch.
  if (QryIsOptionUsableInDialog(opt::kdmTonerSave, where == 1 ? 1006 : 1029, q.ctx)) {
    const LONG n = EnabledList(q, opt::kdmTonerSave, buffer);
    if (n > 0) return n;
  }
  // When the option has no list to give, the answer is one element holding the current raw value,
  // so a device with a toner save still reports something.
  return PutList(q, buffer, Values{Raw(q, opt::kdmTonerSave)});
}

// The colour matching option must be present and the OS kind must be neither 0 nor 1. Capabilities
// 277 to 279 ask this one first.
LONG ColorMatching(CapQuery& q) {
  const DWORD os = Raw(q, opt::kdmOSKind);
  return Flag(Present(q, opt::kdmColorMatching) && os != 0 && os != 1);
}

// The description's colour-matching modes, then one value (200 on) for each
// colour profile; `profiles` gets how many of the values are profiles.
LONG MatchingModes(CapQuery& q, Values& v, size_t* profiles = nullptr) {
  if (!EnabledWithoutAdjust(q, opt::kdmColorMatchingMode, v)) return -1;
  // The number of profiles is held between 0 and 256, so profile values run from 200 to 455 at
  // most. Three profiles add 200, 201 and 202.
  const int count = std::min(std::max(0, QryProfileCount(q.ctx)), 256);
  for (int i = 0; i < count; ++i) v.push_back(200 + static_cast<DWORD>(i));
  if (profiles) *profiles = static_cast<size_t>(count);
  return static_cast<LONG>(v.size());
}

LONG MatchingModeList(CapQuery& q, void* buffer) {
  Values v;
  return MatchingModes(q, v) < 0 ? -1 : PutList(q, buffer, v);
}

LONG MatchingModeNames(CapQuery& q, void* buffer) {
  Values v;
  size_t profiles = 0;
  const LONG n = MatchingModes(q, v, &profiles);
  if (n < 0 || !buffer) return n;
  // The description's own modes keep their names (their values may lie at
  // 200 and above too); the profiles follow them.
  const Values modes(v.begin(), v.end() - static_cast<std::ptrdiff_t>(profiles));
  // The description's modes fill slots 0 to modes.size() - 1; the loop below goes on at the next
  // slot, so the names match the order of capability 281.
  if (NamesOf(q, opt::kdmColorMatchingMode, modes, 1, kCapNameBytes, buffer) < 0) return -1;
  // Each profile's name; a slot whose name cannot be had stays as the caller passed it.
  for (size_t i = modes.size(); i < v.size(); ++i) {
    // The array has one character more than the length passed on, and that last one is set to zero
    // below, so the name ends inside the array.
    WCHAR name[kCapNameBytes + 1] = {};
    if (QryProfileName(q.ctx, static_cast<int>(v[i] - 200), name, kCapNameBytes)) {
      name[kCapNameBytes] = 0;
      // The result is not checked, so a profile name that does not convert costs its own slot and
      // not the whole answer.
      QryToAnsiSlot(name, Slot(q, buffer, i, kCapNameBytes), kCapNameBytes);
    }
  }
  return n;
}

// --- The table ---------------------------------------------------------------

#define H(body)                             \
  [](CapQuery& q, DWORD, void* b) -> LONG { \
    (void)q, (void)b;                       \
    return body;                            \
  }

// Marks a row without an option. RunRow reads the option field only for the ids in OptionGated, so
// a row may name an option, as 76 does with 388, without being gated by it.
constexpr WORD kNone = 0;

// The position is the key: QryFindCapabilityAt takes row id - 1 without comparing ids, so a row
// must not be removed or moved. That is why 58, 59 and 68 keep their rows with no handler; they
// are answered with 0.
const CapRecord kLowRows[kCapLowRows] = {
    {1, 1, 1, kNone, H(1)},
    {2, 1, 1, kNone, H(SelectableList(q, opt::dmDefaultSource, b))},
    {3, 1, 1, kNone, H(SelectableNames(q, opt::dmDefaultSource, kCapBinNameBytes, Names::Bins, b))},
    {4, 1, 1, kNone, H(SelectableList(q, opt::kdmMediaType, b))},
    {5, 1, 1, kNone, H(SelectableNames(q, opt::kdmMediaType, kCapNameBytes, Names::Values, b))},
    {6, 1, 1, kNone, H(SelectableList(q, opt::kdmOutputTrayID, b))},
    {7, 1, 1, kNone, H(SelectableNames(q, opt::kdmOutputTrayID, kCapNameBytes, Names::Values, b))},
    {8, 1, 1, opt::dmColor, H(ColorSelectable(q))},
    {9, 1, 1, kNone, H(Flag(TblGetConstantNumber(q.ctx, kDcLandscapeRotation) != 0))},
    {10, 1, 1, kNone, H([&]() -> LONG {
       // Paper codes arrive as WORDs but leave as DWORDs like the other lists, so they are read
       // into a temporary array and widened.
       const LONG n = CapsPaperCodes(q.ctx, nullptr, opt::dmPaperSize);
       if (n <= 0 || !b) return n;
       std::vector<WORD> codes(static_cast<size_t>(n));
       if (CapsPaperCodes(q.ctx, codes.data(), opt::dmPaperSize) != n) return -1L;
       return PutList(q, b, Values(codes.begin(), codes.end()));
     }())},
    {11, 1, 1, kNone, H([&]() -> LONG {
       const LONG n = CapsPaperNames(q.ctx, nullptr, opt::dmPaperSize);
       if (n <= 0 || !b) return n;
       std::vector<WCHAR> names(static_cast<size_t>(n) * kCapsPaperNameChars);
       if (CapsPaperNames(q.ctx, names.data(), opt::dmPaperSize) != n) return -1L;
       for (LONG i = 0; i < n; ++i)
         if (!QryToAnsiSlot(&names[static_cast<size_t>(i) * kCapsPaperNameChars],
                            Slot(q, b, static_cast<size_t>(i), kCapNameBytes), kCapNameBytes))
           return -1L;
       return n;
     }())},
    {12, 1, 1, kNone, H([&]() -> LONG {
       const LONG n = CapsPaperSizes(q.ctx, nullptr, opt::dmPaperSize);
       // CapsPaperSizes writes straight into the caller's buffer, with no PutList in between, so
       // the room has to be checked before it is called.
       if (b && n > 0 && static_cast<DWORD>(n) > q.room) return -1;
       return CapsPaperSizes(q.ctx, b, opt::dmPaperSize);
     }())},
    {13, 1, 1, kNone, H(Extent(q, true, b, false))},
    {14, 1, 1, kNone, H(Extent(q, false, b, false))},
    {15, 1, 1, kNone, H(SelectableList(q, opt::kdmOutPaperSize, b))},
    {16, 1, 1, kNone, H(SelectableNames(q, opt::kdmOutPaperSize, kCapNameBytes, Names::Papers, b))},
    {17, 1, 1, kNone, H(QryMaxCopies(q.ctx))},
    {18, 1, 1, kNone, H(PrintMethods(q, b))},
    {19, 1, 1, kNone, H(ScaleKinds(q))},
    {20, 1, 1, kNone, H(ScalePair(q, true, b))},
    {21, 1, 1, kNone, H(ScalePair(q, false, b))},
    {22, 1, 1, kNone, H(Flag(Available(q, opt::kdmFuncSelectCover) && DmIsSortSelectable(q.ctx)))},
    {23, 1, 1, kNone, H(MarkAvailable(q))},
    {24, 1, 1, kNone, H(1)},
    {25, 1, 1, kNone, H(DuplexAvailable(q))},
    {26, 1, 1, kNone, H(LengthLimit(q, opt::kdmMarginOdd, true))},
    {27, 1, 1, kNone, H(LengthLimit(q, opt::kdmMarginOdd, false))},
    {28, 1, 1, kNone, H(LengthLimit(q, opt::kdmMarginEven, true))},
    {29, 1, 1, kNone, H(LengthLimit(q, opt::kdmMarginEven, false))},
    {30, 1, 1, kNone, H(StampKinds(q, b))},
    {31, 1, 1, kNone, H(Flag(Available(q, opt::kdmFuncSelectWaterMark)))},
    {32, 1, 1, kNone, H(StampList(q, b))},
    {33, 1, 1, kNone, H(StampNames(q, b))},
    {34, 1, 1, kNone, H(Flag(QryNumericRange(opt::kdmShiftMarginY, nullptr, nullptr, q.ctx) != 0))},
    {35, 1, 1, kNone, H(LengthLimit(q, opt::kdmShiftMarginX, true))},
    {36, 1, 1, kNone, H(LengthLimit(q, opt::kdmShiftMarginX, false))},
    {37, 1, 1, kNone, H(LengthLimit(q, opt::kdmShiftMarginY, true))},
    {38, 1, 1, kNone, H(LengthLimit(q, opt::kdmShiftMarginY, false))},
    {39, 1, 1, kNone, H(SelectableList(q, opt::kdmSortType, b))},
    {40, 1, 1, kNone, H(SelectableList(q, opt::kdmStapleType, b))},
    {41, 1, 1, kNone, H(SelectableList(q, opt::kdmPunchType, b))},
    {42, 1, 1, kNone, H(Flag(Present(q, opt::kdmExtOutputDirection)))},
    {43, 1, 1, kNone, H(Flag(Available(q, opt::kdmExtOutputOrderly)))},
    {44, 1, 1, kNone, H(Flag(Present(q, opt::kdmExtOutputWhitePaper)))},
    {45, 1, 1, kNone, H(Emulations(q, b))},
    {46, 1, 1, kNone, H(Flag(Present(q, opt::kdmUserID)))},
    {47, 1, 1, kNone, H(EnabledList(q, opt::kdmExtPrintArea, b))},
    {48, 1, 1, kNone, H(Flag(Present(q, opt::kdmExtOutputPaperRotation)))},
    {49, 1, 1, kNone, H(Flag(StoreIsCompanionInstalled(2) != 0))},
    {50, 1, 1, kNone, H(Flag(Raw(q, opt::kdmOutputOptionTypeHDD) != 0))},
    {51, 1, 1, kNone, H(Flag(Raw(q, opt::kdmOutputOptionTypeHDD) != 0))},
    {52, 1, 1, kNone, H(Flag(Available(q, opt::kdmActionStored)))},
    {53, 1, 1, kNone, H(Flag(Available(q, opt::kdmActionOverlay)))},
    {54, 1, 1, kNone, H(Resolutions(q, b))},
    {55, 1, 1, 144, H(Flag(Present(q, opt::kdmPlaneUseCMYKCyan)))},
    {56, 1, 1, kNone, H(MarkPaperTypes(q, b))},
    {57, 1, 1, kNone, H(Flag((q.funcFlags & 4) != 0))},
    {58, 0, 1, kNone, nullptr},
    {59, 0, 1, kNone, nullptr},
    {60, 1, 1, kNone, H(Flag(Present(q, opt::kdmAdjustMode)))},
    {61, 1, 1, 134, H(ColorModes(q, b))},
    {62, 1, 1, kNone, H(Flag(Present(q, opt::kdmBrightness)))},
    {63, 1, 1, kNone, H(Flag(Present(q, opt::kdmContrast)))},
    {64, 1, 1, 140, H(Flag(Present(q, opt::kdmSaturation)))},
    {65, 1, 1, 141, H(Flag(Present(q, opt::kdmColorBalanceR)))},
    {66, 1, 1, kNone, H(EnabledKinds(q, opt::kdmStapleType, b))},
    {67, 1, 1, kNone, H(EnabledKinds(q, opt::kdmPunchType, b))},
    {68, 0, 1, kNone, nullptr},
    {69, 1, 1, kNone, H(Flag(Present(q, opt::kdmExtOutput2A4Fit)))},
    {70, 1, 1, 163, H(Flag(Present(q, opt::kdmQualityFuncColorRevision)))},
    {71, 1, 1, kNone, H(Flag(Present(q, opt::kdmHFFuncSelectDate)))},
    {72, 1, 1, 193, H(Flag(Present(q, opt::kdmExtOutputEMFSpool)))},
    {73, 1, 1, kNone, H(Flag(Present(q, opt::kdmImagePrint)))},
    {74, 1, 1, kNone, H(Flag(q.level > 9))},
    {75, 1, 1, 78,
     H(Raw(q, opt::kdmOutputOption3TypeFoldingUnit) == 0 ? PutList(q, b, Values{0})
                                                         : PutList(q, b, Values{0, 1, 2, 3}))},
    {76, 1, 1, 388, H([&]() -> LONG {
       // No separation sheet means 0. With one, the answer is the upper end of the cycle range, or
       // -1 when the option has no range.
       if (!Available(q, opt::kdmExtOutput2SeparationSheet)) return 0L;
       LONG hi = 0;
       return QryNumericRange(opt::kdmSeparationSheetCycle, nullptr, &hi, q.ctx) ? hi : -1L;
     }())},
    {77, 1, 1, 1081, H(TwoPlaneStamps(q, b))},
    {78, 1, 1, 1098, H(Flag(Available(q, opt::wdmWMFuncSelectOrder)))},
    {79, 1, 1, 103, H(Flag(Available(q, opt::kdmHFFuncSelectOrder)))},
    {80, 1, 1, 530, H(Flag(Shown(q, opt::kdmFunc2SelectJobComplete)))},
    {81, 1, 1, 531, H(Flag(Shown(q, opt::kdmFunc2SelectJobErr)))},
    {82, 1, 1, 10354, H(Authentication(q))},
    {83, 1, 1, kNone, H(TextLimit(q, opt::kdmJOBPassword))},
    {84, 1, 1, 79, H(Flag(Available(q, opt::kdmFuncSelectCopyProtect)))},
    {85, 1, 1, 37, H(Presets(q, b))},
    {86, 1, 1, kNone, H(PresetNames(q, b))},
    {87, 1, 1, kNone, H(Flag(Available(q, opt::kdmPreviewPrint)))},
    {88, 1, 1, kNone, H(Flag(Available(q, opt::kdmExtOutput2OrientationManualTray)))},
    {89, 1, 1, kNone,
     H(Available(q, opt::kdmPrnFuncAuthenticationMode)
           ? static_cast<LONG>(Raw(q, opt::kdmPrnFuncAuthenticationMode))
           : 0L)},
    {90, 1, 1, kNone, H(TextLimit(q, opt::wdmAuthenticationUserName))},
    {91, 1, 1, kNone, H(TextLimit(q, opt::wdmAuthenticationPassword))},
    {92, 1, 1, kNone, H(AuthenticationModes(q, b))},
    {93, 1, 1, kNone, H(LoadShareActions(q, b))},
    {94, 1, 1, kNone, H(Flag(Available(q, opt::kdmExtOutputIndexRotation)))},
    {95, 1, 1, kNone, H(Flag(q.level > 12))},
    {96, 1, 1, kNone, H(Flag(Available(q, opt::kdmFuncSelectBack)))},
    {97, 1, 1, kNone, H(Flag(Available(q, opt::kdmFuncSelectReverseCover)))},
    {98, 1, 1, kNone,
     H(Flag(Available(q, opt::kdmCoverMediaType) || Available(q, opt::kdmBackCoverMediaType) ||
            Available(q, opt::kdmMPInputMediaType) || Available(q, opt::kdmChapterMediaType) ||
            Available(q, opt::kdmReverseCoverMediaType)))},
    {99, 1, 1, kNone, H(Flag(Available(q, opt::kdmFuncSelectChapter)))},
    {100, 1, 1, kNone, H(Nested(q, 99) == 1 ? static_cast<LONG>(Raw(q, opt::wdmChapterMax)) : 0L)},
    {101, 1, 1, 679, H(Flag(Available(q, opt::kdmNupLayout)))},
    {102, 1, 1, 680, H(Flag(Available(q, opt::kdmBookLayout)))},
    {103, 1, 1, kNone, H(DuplexTypes(q, true, b))},
    {104, 1, 1, kNone, H(DuplexTypes(q, false, b))},
    {105, 1, 1, kNone, H(NupTypes(q, b))},
    {106, 1, 1, kNone, H(NupTypesPerKind(q, b))},
    {107, 1, 1, kNone, H(Nested(q, 8) == 1 ? SelectableList(q, opt::dmColor, b) : 0L)},
    {108, 1, 1, kNone, H(Flag(Available(q, opt::kdmFunc2SelectEdgeCorner)))},
    {109, 1, 1, kNone, H(AfterFlag(q, 108, opt::kdmCornerPosi, b))},
    {110, 1, 1, kNone, H(Flag(Nested(q, 108) == 1 && Available(q, opt::kdmFuncSelectMarginOverlap)))},
    {111, 1, 1, kNone, H(Flag(Available(q, opt::kdmFuncSelectCrops)))},
    {112, 1, 1, kNone, H(Flag(Available(q, opt::kdmCreepMarginInside)))},
    {113, 1, 1, kNone, H(LengthLimit(q, opt::kdmCreepMarginInside, true))},
    {114, 1, 1, kNone, H(LengthLimit(q, opt::kdmCreepMarginInside, false))},
    {115, 1, 1, kNone, H(LengthLimit(q, opt::kdmCreepMarginOutside, true))},
    {116, 1, 1, kNone, H(LengthLimit(q, opt::kdmCreepMarginOutside, false))},
    {117, 1, 1, kNone, H(Flag(Available(q, opt::kdmExtOutput2PaperFace)))},
    {118, 1, 1, kNone, H(Flag(q.level >= 15 && (q.funcFlags & 512) != 0))},
    {119, 1, 1, kNone, H(Flag(Available(q, opt::kdmExtOutput2NearStandard)))},
    {120, 1, 1, kNone, H(Flag(Available(q, opt::kdmPrnFuncReduceFont)))},
    {121, 1, 1, kNone, H(Flag(Available(q, opt::kdmActionPause)))},
    {122, 1, 1, kNone, H(Flag(Available(q, opt::kdmActionSave)))},
    {123, 1, 1, kNone, H(Flag(Available(q, opt::kdmActionPrintAndSave)))},
    {124, 1, 1, kNone, H(Extent(q, true, b, true))},
    {125, 1, 1, kNone, H(Extent(q, false, b, true))},
    {126, 1, 1, 543,
     H(Flag(Available(q, opt::kdmFunc2SelectFolding) &&
            (Raw(q, opt::kdmOutputOption3TypeFoldingPunch) || Raw(q, opt::kdmOutputOption3TypeFoldingFan) ||
             Raw(q, opt::kdmOutputOption3TypeFoldingFolder))))},
    {127, 1, 1, kNone, H(SelectableNames(q, opt::kdmMediaType, kCapLongNameBytes, Names::Values, b))},
};

// Like the low rows, these are found by position: the row for an id sits at id - kCapHighFirst, so
// the ids must run on without a gap.
const CapRecord kHighRows[kCapHighRows] = {
    {257, 1, 1, kNone, H(Flag(Present(q, opt::kdmAdjustObject)))},
    {258, 1, 1, kNone, H(Limit16(q, opt::kdmBrightness, true))},
    {259, 1, 1, kNone, H(Limit16(q, opt::kdmBrightness, false))},
    {260, 1, 1, kNone, H(Limit16(q, opt::kdmContrast, true))},
    {261, 1, 1, kNone, H(Limit16(q, opt::kdmContrast, false))},
    {262, 1, 1, 140, H(Limit16(q, opt::kdmSaturation, true))},
    {263, 1, 1, 140, H(Limit16(q, opt::kdmSaturation, false))},
    {264, 1, 1, 141, H(Limit16(q, opt::kdmColorBalanceR, true))},
    {265, 1, 1, 141, H(Limit16(q, opt::kdmColorBalanceR, false))},
    {266, 1, 1, 177, H(EnabledList(q, opt::kdmPrintMacro, b))},
    {267, 1, 1, 177, H(EnabledNames(q, opt::kdmPrintMacro, 0, kCapNameBytes, b))},
    {268, 1, 1, 178, H(EnabledList(q, opt::kdmBalanceMacro, b))},
    {269, 1, 1, 178, H(EnabledNames(q, opt::kdmBalanceMacro, 0, kCapNameBytes, b))},
    {270, 1, 1, kNone, H(Flag(Present(q, opt::kdmUseUserMacro)))},
    {271, 1, 1, kNone, H([&]() -> LONG {
       Values v;
       // The returned count is not needed, since PutList gives the list's size. UserMacroNames
       // uses the same function, so name i of 272 belongs to value i of 271.
       UserMacros(q, v);
       return PutList(q, b, v);
     }())},
    {272, 1, 1, kNone, H(UserMacroNames(q, b))},
    {273, 1, 1, kNone, H(Flag(Present(q, opt::kdmQualityFuncEcoColor)))},
    {274, 1, 1, kNone, H(TonerSaveDialog(q))},
    {275, 1, 1, kNone, H(TonerSaveValues(q, b))},
    {276, 1, 1, 130, H(ColorMatching(q))},
    {277, 1, 1, 131, H(Nested(q, 276) == 1 ? EnabledList(q, opt::kdmICMType, b) : 0L)},
    {278, 1, 1, 132, H(Nested(q, 276) == 1 ? EnabledList(q, opt::kdmICMIntent, b) : 0L)},
    {279, 1, 1, 132, H(Nested(q, 276) == 1 ? EnabledNames(q, opt::kdmICMIntent, 1, kCapNameBytes, b) : 0L)},
    {280, 1, 1, 196, H(Flag(Present(q, opt::kdmExtOutputprinterSide)))},
    {281, 1, 1, 133, H(MatchingModeList(q, b))},
    {282, 1, 1, 133, H(MatchingModeNames(q, b))},
};

// Stands apart from the two tables because it is matched by its id, not by its position.
const CapRecord kExtraRow = {kCapMachineColor, 1, 1, kNone,
                             H(static_cast<LONG>(Raw(q, opt::kdmMachineTypeColor)))};

#undef H

// Lists the ids for which the row's option decides. Other rows that name an option, such as 76, 77
// or 276, run without this test. An id added here needs a real option in its row, not kNone.
bool OptionGated(DWORD id) {
  return id == 8 || id == 55 || id == 61 || id == 64 || id == 65 || id == 70 || id == 72 || id == 75 ||
         id == 126 || (id >= 262 && id <= 269);
}

LONG RunRow(CapQuery& q, const CapRecord& row, DWORD id, void* buffer) {
  // A closed gate answers 0, which is no error. The gates sit here and not in the handlers, so
  // nested questions pass through them too: 107 asks for 8 and gets 0 when the colour option is
  // not usable.
  if (OptionGated(id) && !QryIsOptionUsable(row.option, q.ctx)) return 0;
  // In a terminal session these capabilities are reported as absent, whatever their handlers would
  // say.
  if (((id >= 49 && id <= 53) || (id >= 121 && id <= 123)) && QryInTerminalSession(q.ctx)) return 0;
  return row.handler(q, id, buffer);
}

}  // namespace

const CapRecord* QryFindCapabilityAt(DWORD id, LONG level) {
  // The level decides first: an id that does not exist at the caller's level has no row, even if
  // the tables hold one.
  if (!QryCapIdExistsAt(id, static_cast<int>(level))) return nullptr;
  if (id >= 1 && id <= kCapLowRows) return &kLowRows[id - 1];
  // The id is unsigned, so the comparison with kCapHighFirst must come before the subtraction,
  // which would otherwise wrap to a huge number for a small id.
  if (id >= kCapHighFirst && id - kCapHighFirst < kCapHighRows) return &kHighRows[id - kCapHighFirst];
  return id == kExtraRow.id ? &kExtraRow : nullptr;
}

// Runs another row inside a query that is already under way. The context must be set and the
// function flags read by then, as neither is checked here. An unknown or disabled id gives 0,
// which the asking handlers take as "no". The query's error is left alone.
LONG QryNestedCapability(CapQuery& q, DWORD id, void* buffer) {
  const CapRecord* row = QryFindCapabilityAt(id, q.level);
  if (!row || !row->enabled || !row->handler) return 0;
  return RunRow(q, *row, id, buffer);
}

LONG QryGetCapabilityAt(CapQuery& q, DWORD id, void* buffer) {
  q.error = 0;
  const CapRecord* row = QryFindCapabilityAt(id, q.level);
  // An unknown id or a context without working data gives 0 with no error, unlike a printer that
  // cannot be opened, which gives -1.
  if (!row || !row->enabled || !row->handler || !q.ctx || !q.ctx->work) return 0;
  QryPrinterScope printer(q.ctx);
  if (!printer.ok()) {
    q.error = kCapFailure;
    return -1;
  }
  // Flags that came with the query are kept, so a caller asking for many capabilities can carry
  // them from one query to the next. They must be in place before the row runs: capabilities 30,
  // 57, 61 and 118 test them.
  if (!q.funcFlagsRead) {
    q.funcFlags = static_cast<DWORD>(QryReadApiFuncFlags(printer.printer(), kQryApiSection, kQryApiFuncKey));
    q.funcFlagsRead = true;
  }
  // The failure is set before the handler runs, so a plain -1 already carries an error, and a
  // handler with a better reason, such as Emulations, can overwrite it. Any other answer clears it
  // again.
  q.error = kCapFailure;
  const LONG r = RunRow(q, *row, id, buffer);
  if (r != -1) q.error = 0;
  return r;
}

// Tells a caller how to read an answer before asking for it. It has to agree with the handlers: an
// id whose handler fills a list or names but is not named here falls to kValue, and its buffer
// would be sized for a single number.
CapForm QryCapForm(DWORD id) {
  switch (id) {
    case 2:
    case 4:
    case 6:
    case 10:
    case 15:
    case 18:
    case 30:
    case 32:
    case 39:
    case 40:
    case 41:
    case 45:
    case 47:
    case 54:
    case 56:
    case 61:
    case 66:
    case 67:
    case 75:
    case 77:
    case 85:
    case 92:
    case 93:
    case 103:
    case 104:
    case 105:
    case 106:
    case 107:
    case 109:
    case 266:
    case 268:
    case 271:
    case 275:
    case 277:
    case 278:
    case 281:
      return CapForm::kList;
    case 3:
    case 5:
    case 7:
    case 11:
    case 16:
    case 33:
    case 86:
    case 127:
    case 267:
    case 269:
    case 272:
    case 279:
    case 282:
      return CapForm::kNames;
    case 12:
      // Paper sizes are a list like the others, but an element is two numbers and takes 8 bytes.
      return CapForm::kPairList;
    case 13:
    case 14:
    case 20:
    case 21:
      return CapForm::kPair16;
    case 124:
    case 125:
      return CapForm::kPair32;
    default:
      return CapForm::kValue;
  }
}

// Gives the bytes of one element, so count times this is the buffer a filling call needs: five
// papers from capability 12 take 5 * 8 = 40 bytes.
DWORD QryCapElementBytes(DWORD id) {
  switch (QryCapForm(id)) {
    case CapForm::kNames:
      // These widths must equal the slot sizes the table rows pass to their name handlers; a
      // smaller one here would let a handler write past the caller's buffer.
      return id == 3 ? kCapBinNameBytes : id == 127 ? kCapLongNameBytes : kCapNameBytes;
    case CapForm::kPairList:
    case CapForm::kPair32:
      return 8;
    default:
      // Four bytes hold a list's DWORD and a single value, and also the two WORDs of a 16-bit
      // pair.
      return 4;
  }
}
