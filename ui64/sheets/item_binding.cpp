/*
 * Ties the controls of the property-sheet dialogs to the option keys and description nodes they
 * show. DlgBindItems is the entry point: it first lets DlgSetAttributeFlags adjust flags, symbols,
 * field offsets and auxiliary lists, then resolves the symbol of each item to a key and a node,
 * loads cursors and brushes, and ends with a snapshot of the settings. The adjustments have to
 * come first, because the resolving step reads the symbols they change. The binding state and the
 * drawing objects live in the context's work area, while two rewritten auxiliary lists are
 * process-wide. DlgAddItems appends items to a dialog later and resolves them itself if the
 * binding has already been done.
 */
#include "ui64/sheets/item_binding.h"

#include <cstring>
#include <unordered_map>

#include "common/context/context_seams.h"
#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/context/feature_modules.h"
#include "common/description/compiled_image.h"
#include "common/description/desc_lookups.h"
#include "common/lists/custom_sizes.h"
#include "common/lists/presets.h"
#include "common/lists/quality_list.h"
#include "common/modules/chapter_list.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/settings_block.h"
#include "common/optionkeys/snapshots.h"
#include "common/settingsfiles/user_settings_files.h"
#include "common/sys/memory.h"
#include "common/tables/option_ids.h"
#include "common/tables/symbol_tables.h"
#include "common/valuemap/option_choices.h"
#include "ui64/controls/control_kinds.h"
#include "ui64/resources/ui_resources.h"
#include "ui64/sheets/dialog_proc.h"
#include "ui64/sheets/value_change.h"

namespace {

using namespace opt;

// Choice number of preset slot 0; with 16 slots the valid choices run from 119 to 134, as in
// kPresetMap.
constexpr WORD kPresetChoiceBase = 119;
constexpr WORD kPresetSlots = 16;
// Raw value of the user macro option that stands for quality slot 0, so raw 35 loads slot 3.
constexpr WORD kUserMacroBase = 32;
constexpr WORD kNoticeCursor = 8000;
constexpr WORD kPressedCursor = 8001;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr DWORD kNoticeOnLock = 0x1;
constexpr WORD kSwitchSettingLocks = 2;

// Key flags: the stores of these keys make the refresh initialise the
// controls that carry the same item flag.
constexpr UINT64 kKeyReinit = kItemReinitSource | kItemReinitPaper | kItemReinitFold;
constexpr WORD kReinitKeys[] = {dmOrientation,     dmPaperSize,        dmDefaultSource,  kdmOutPaperSize,
                                kdmMediaType,      kdmFuncSelectScale, kdmFuncSelectNup, kdmFuncSelectDuplex,
                                kdmFuncSelectFold, kdmNUPPOSTKind,     kdmDuplexType,    kdmPrnMethod,
                                kdmFoldType};
static_assert(dmOrientation == 7 && kdmFuncSelectFold == 78 && kdmFoldType == 511,
              "the paper and layout keys");
// Printer configuration: memory, option units, trays, output options, tray
// orientation and paper extents.
constexpr WORD kReinitPrinterKeys[] = {10013, 10014, 10018, 10020, 10021, 10023, 10047, 10048, 10049, 10056,
                                       10057, 10058, 10059, 10062, 10066, 10067, 10068, 10069, 10070, 10290};
// Both ends belong to the range.
constexpr WORD kReinitPrinterFirst = 10143, kReinitPrinterLast = 10206;
constexpr WORD kMarginKeys[] = {kdmShiftMarginX, kdmShiftMarginY,      kdmMarginOdd,
                                kdmMarginEven,   kdmCreepMarginInside, kdmCreepMarginOutside};
constexpr WORD kOutputOptionKeys[] = {10062, 10070};  // remote and hard-disk output

// Item flags by control id, in every dialog.
struct ControlFlag {
  WORD control;
  DWORD flag;
};
// These flags replace what the item had, whereas the lists below add to it.
constexpr ControlFlag kAssignedFlags[] = {{2032, kItemReinitOutput},
                                          {2041, kItemReinitOutput},
                                          {2100, kItemReinitSource},
                                          {2102, kItemReinitPaper},
                                          {2895, kItemReinitFold}};
constexpr DWORD kFlagPresetButton = 0x2000000;
constexpr WORD kPresetButtons[] = {2038, 2080, 2097, 2115, 2715, 2923, 3115};
constexpr DWORD kFlagPictureCursor = 0x200000;
constexpr WORD kPictureCursorItems[] = {2263, 2266, 2269, 2272, 2274, 2276, 2322, 2325, 2328, 2344, 2419,
                                        2421, 2470, 2602, 2649, 2935, 2953, 2956, 2965, 3031, 3034, 3037};
constexpr WORD kShortTextItems[] = {2341, 2586};
constexpr WORD kKeepBlanksItems[] = {2243, 2423, 2532, 2988, 2996, 2999, 3003, 3006, 3058, 3059, 3107};
constexpr DWORD kFlagSecret = 0x20000000;
// The flag is set just for items of the owner-drawn list kind; a control listed here with another
// kind is left alone.
constexpr WORD kValuePictureLists[] = {2085, 2087, 2100, 2102, 2895, 2941, 2457};
constexpr WORD kNoReinitLists[] = {2164, 2036, 2078, 2095, 2921, 3112, 2109, 2713, 2134, 2384};

// The preset number's map: stored index -1 ... 15 to choices 118 ... 134.
constexpr ValuePair kPresetMap[] = {{0xFFFFFFFFu, 118}, {0, 119},  {1, 120},  {2, 121},  {3, 122},  {4, 123},
                                    {5, 124},           {6, 125},  {7, 126},  {8, 127},  {9, 128},  {10, 129},
                                    {11, 130},          {12, 131}, {13, 132}, {14, 133}, {15, 134}, {0, 0}};

// Keys whose field a second key shares.
struct SharedField {
  WORD from;
  WORD to;
};
// The second key takes over the type and offset of the first, so both read and write the same
// stored value. One source may serve several keys, as kdmPaperFreeSizeOrient does.
constexpr SharedField kSharedFields[] = {
    {kdmNUPType, wdmNUPType},
    {kdmDuplexType, wdmDuplexType},
    {kdmPunchType, wdmPunchType},
    {kdmStapleType, wdmStapleType},
    {kdmFoldType, wdmFoldType},
    {kdmCopyProtectTileMask, wdmCopyProtectTileMask},
    {kdmPaperFreeSizeOrient, wdmPaperFreeSizeOrient2},
    {kdmPaperFreeSizeOrient, wdmPaperFreeSizeOrient3},
    {kdmPrintFreeSizeOrient, wdmPrintFreeSizeOrient2},
    {kdmPrintFreeSizeOrient, wdmPrintFreeSizeOrient3},
    {wdmFreeSizeOrient, wdmFreeSizeOrient2},
    {wdmFreeSizeOrient, wdmFreeSizeOrient3},
};
static_assert(kdmNUPType == 92 && wdmNUPType == 954 && wdmFreeSizeOrient == 919 && wdmFreeSizeOrient3 == 1168,
              "the keys that share a field");

// Process-wide copies of the two auxiliary lists the binding rewrites.
constexpr int kColourListWords = 9;     // tag, two words, six slider controls
constexpr int kOverviewListWords = 15;  // tag, fourteen option symbols
// Items keep pointers to these two arrays after the binding, so the arrays must outlive the
// dialogs and cannot be locals.
WORD g_colourList[kColourListWords];
WORD g_overviewList[kOverviewListWords];
constexpr WORD kFirstColourOption = 138;  // kdmBrightness
constexpr WORD kWatermarkFontName = 945;  // wdmWmFontName
static_assert(kdmBrightness == kFirstColourOption && wdmWmFontName == kWatermarkFontName,
              "the picture options");

// Hands out references, so a visitor may change the item in place. It must not replace a dialog's
// item array while the loop runs. A missing dialog table or item array simply yields no visits.
template <typename Visit>
void ForEachItem(DriverContext* ctx, Visit visit) {
  for (WORD d = 0; ctx->dialogs && d < ctx->dialogs->count; ++d) {
    DialogDesc& dialog = ctx->dialogs->records[d];
    for (SHORT i = 0; dialog.items && i < dialog.itemCount; ++i) visit(dialog, dialog.items[i]);
  }
}

template <size_t N>
bool Listed(const WORD (&ids)[N], WORD id) {
  for (WORD x : ids)
    if (x == id) return true;
  return false;
}

// Null when the dialog or the control does not exist, which lets the callers below name controls
// that a model may lack.
DialogItem* ItemOf(DriverContext* ctx, WORD dialogId, WORD controlId) {
  const DialogDesc* dialog = TblFindDialog(ctx, dialogId);
  return dialog ? TblFindDialogItem(ctx, dialog, controlId) : nullptr;
}
// Goes through the item's symbol instead of item->key, because the item keys are not set yet when
// the attribute step runs.
OptionKey* KeyOfItem(DriverContext* ctx, WORD dialogId, WORD controlId) {
  const DialogItem* item = ItemOf(ctx, dialogId, controlId);
  return item ? OptFindKeyBySymbol(ctx, item->uiId) : nullptr;
}
// Makes the target control show the source's option by copying its symbol. This takes effect when
// DlgBindItems later resolves the symbol to a key; if either control is absent nothing changes.
void ShareUiId(DriverContext* ctx, WORD fromDialog, WORD fromControl, WORD toDialog, WORD toControl) {
  const DialogItem* from = ItemOf(ctx, fromDialog, fromControl);
  DialogItem* to = ItemOf(ctx, toDialog, toControl);
  if (from && to) to->uiId = from->uiId;
}
// Points one key at the stored field of another. Without withType the target keeps its own type
// code and just the location is shared. A null key on either side leaves both untouched.
void ShareField(OptionKey* from, OptionKey* to, bool withType) {
  if (!from || !to) return;
  if (withType) to->typeCode = from->typeCode;
  to->offset = from->offset;
}

void SetKeyFlags(DriverContext* ctx) {
  OptionKey* keys = OptKeyRecords(ctx);
  for (WORD i = 0, n = OptKeyCount(ctx); keys && i < n; ++i) {
    OptionKey& k = keys[i];
    const auto id = static_cast<WORD>(k.id);
    // Starting from zero makes a repeated run give the same result, since the later tests add
    // bits. Key 10062 is in two lists: it first gets kKeyReinit, then kItemReinitOutput on top.
    k.uiFlags = 0;
    if (Listed(kReinitKeys, id) || Listed(kReinitPrinterKeys, id) ||
        (id >= kReinitPrinterFirst && id <= kReinitPrinterLast))
      k.uiFlags = kKeyReinit;
    if (Listed(kMarginKeys, id)) k.uiFlags |= kUiLengthInUserUnit;
    if (Listed(kOutputOptionKeys, id)) k.uiFlags |= kItemReinitOutput;
  }
}

void SetItemFlags(DriverContext* ctx) {
  // The secret flag further down is added just when the raw property type is 0.
  const bool viewing = OptGetRaw(ctx, kdmPropertyType) == 0;
  const bool locks = UcfFeatureEnabled(ctx, kSwitchSettingLocks, 0) != FALSE;
  ForEachItem(ctx, [&](DialogDesc& dialog, DialogItem& item) {
    // Must stay ahead of the other tests, because it assigns instead of adding. Control 2100 gets
    // kItemReinitSource here and, as an owner-drawn list, keeps it when kItemFlagValuePictures is
    // added below; in the reverse order the picture flag would be lost.
    for (const ControlFlag& f : kAssignedFlags)
      if (item.controlId == f.control) item.flags = f.flag;
    if (Listed(kPresetButtons, item.controlId)) item.flags |= kFlagPresetButton;
    if (Listed(kPictureCursorItems, item.controlId)) item.flags |= kFlagPictureCursor;
    if (Listed(kShortTextItems, item.controlId)) item.flags |= kItemFlagShortText;
    if (Listed(kKeepBlanksItems, item.controlId) || (dialog.id == 1039 && item.controlId == 2667))
      item.flags |= kItemFlagKeepBlanks;
    if (viewing &&
        ((dialog.id == 1025 && item.controlId == 2361) || (dialog.id == 4027 && item.controlId == 3085)))
      item.flags |= kFlagSecret;
    if (item.kind == kKindOwnerList && Listed(kValuePictureLists, item.controlId))
      item.flags |= kItemFlagValuePictures;
    if (CtlIsListKind(item.kind) && Listed(kNoReinitLists, item.controlId)) item.flags |= kItemFlagNoReinit;
    // Needs the setting-locks feature, dialog 4031 and an item that has a lock notice, all three
    // together.
    if (locks && dialog.id == 4031 && item.lockNotice) item.noticeFlags |= kNoticeOnLock;
  });
}

// The colour-balance sample shows the six slider options; the page-overview
// pictures show the options of the stamp.
void RewriteAuxLists(DriverContext* ctx) {
  DialogItem* sample = ItemOf(ctx, 1038, 2249);
  // The list is copied before it is changed, so the description's own table stays as it was; the
  // sample is then pointed at the copy.
  if (const WORD* list = CtlAuxList(sample, kAuxColourSliders)) {
    std::memcpy(g_colourList, list, sizeof g_colourList);
    const DialogDesc* dialog = TblFindDialog(ctx, 1038);
    // Words 3 to 8 name slider controls and are turned into the option ids behind them. A slider
    // that is missing or has no key falls back to its place in the run starting at 138: word 5
    // becomes 138 + 2 = 140.
    for (int i = 3; i <= 8; ++i) {
      const DialogItem* slider = g_colourList[i] ? TblFindDialogItem(ctx, dialog, g_colourList[i]) : nullptr;
      const OptionKey* key = slider ? OptFindKeyBySymbol(ctx, slider->uiId) : nullptr;
      g_colourList[i] = key ? static_cast<WORD>(key->id) : 0;
      if (g_colourList[i] == 0) g_colourList[i] = static_cast<WORD>(kFirstColourOption + (i - 3));
    }
    sample->auxList = g_colourList;
  }
  const DialogItem* preview = ItemOf(ctx, 1002, 2039);
  if (const WORD* list = CtlAuxList(preview, kAuxOverview)) {
    std::memcpy(g_overviewList, list, sizeof g_overviewList);
    // Replaces option symbols by option ids. A zero entry stays zero, and a symbol without a key
    // keeps its symbol number.
    for (int i = 1; i <= 14; ++i)
      if (g_overviewList[i])
        if (const OptionKey* key = OptFindKeyBySymbol(ctx, g_overviewList[i]))
          g_overviewList[i] = static_cast<WORD>(key->id);
    // Set after the loop so that the font name wins over whatever the lookup put in this entry.
    g_overviewList[2] = kWatermarkFontName;
    // The two list controls and the items numbered 2039 in all dialogs share the one array, so a
    // change to it shows in all of them.
    if (DialogItem* list1001 = ItemOf(ctx, 1001, 2001)) list1001->auxList = g_overviewList;
    if (DialogItem* list1007 = ItemOf(ctx, 1007, 2139)) list1007->auxList = g_overviewList;
    ForEachItem(ctx, [](DialogDesc&, DialogItem& item) {
      if (item.controlId == 2039) item.auxList = g_overviewList;
    });
  }
}

// Controls of several pages that show one option.
struct Place {
  WORD dialog;
  WORD control;
};
// These take over the symbol of control 2036 in dialog 1002.
constexpr Place kPresetCombos[] = {{1003, 2078}, {1004, 2095}, {4016, 2921},
                                   {4030, 3112}, {1005, 2109}, {1042, 2713}};
constexpr Place kPresetNameFields[] = {{1002, 2388}, {1003, 2389}, {1004, 2390}, {4016, 2924},
                                       {4030, 3113}, {1005, 2391}, {1042, 2733}};
// The inch fields of the custom size and the millimetre fields whose option
// they keep.
constexpr WORD kInchFields[] = {2392, 2393, 2394, 2395};
// Paired by position with kInchFields: 2392 uses the field of 2220, 2395 that of 2225. The two
// arrays must keep the same length and order.
constexpr WORD kMillimetreFields[] = {2220, 2221, 2224, 2225};

void ShareItems(DriverContext* ctx) {
  for (const Place& p : kPresetCombos) ShareUiId(ctx, 1002, 2036, p.dialog, p.control);
  OptionKey* name = KeyOfItem(ctx, 1007, 2145);
  // Shares the offset alone, so the name keys keep their own type codes.
  for (const Place& p : kPresetNameFields) ShareField(name, KeyOfItem(ctx, p.dialog, p.control), false);
  ShareUiId(ctx, 1007, 2145, 1001, 2408);
  ShareUiId(ctx, 1007, 2145, 1032, 2452);
  ShareUiId(ctx, 1007, 2146, 1032, 2453);
  ShareUiId(ctx, 1021, 2281, 1033, 2455);
  // The TrueType substitution lists.
  ShareUiId(ctx, 4004, 2289, 4004, 2385);
  ShareUiId(ctx, 1009, 2380, 1009, 2385);
  ShareUiId(ctx, 4004, 2290, 4004, 2384);
  ShareUiId(ctx, 1009, 2382, 1009, 2384);
  // The type goes along with the offset here, so an inch key reads the stored value in the same
  // form as its millimetre key.
  for (size_t i = 0; i < sizeof kInchFields / sizeof kInchFields[0]; ++i)
    ShareField(KeyOfItem(ctx, 1017, kMillimetreFields[i]), KeyOfItem(ctx, 1017, kInchFields[i]), true);
  for (const SharedField& s : kSharedFields) ShareField(OptFindKey(ctx, s.from), OptFindKey(ctx, s.to), true);
}

// Puts the same map on the preset number's key and on the key behind list 2139, so that both count
// presets alike: stored 2 is choice 121, and stored -1 is choice 118. A key without an info record
// is passed over.
void SetPresetMaps(DriverContext* ctx) {
  OptionKey* keys[] = {OptFindKey(ctx, kdmPresetNo), KeyOfItem(ctx, 1007, 2139)};
  for (OptionKey* key : keys)
    if (key && key->info) key->info->valueMap = kPresetMap;
}

// The keys and description nodes by symbol number, as OptFindKeyBySymbol and
// OptGetDescNode find them (the first key whose symbol id it is, else the
// option its NAME record names; the first node with that symbol), read in one
// pass over the keys and one over the nodes instead of one per item.
class SymbolIndex {
 public:
  // Keys with symbol 0 are left out. The index holds plain pointers into the key records and the
  // description, so it must not outlive either; DlgBindItems keeps it as a local.
  explicit SymbolIndex(DriverContext* ctx) : ctx_(ctx) {
    OptionKey* keys = OptKeyRecords(ctx);
    for (WORD i = 0, n = OptKeyCount(ctx); keys && i < n; ++i)
      if (const auto symbol = static_cast<WORD>(keys[i].symbolId)) keys_.emplace(symbol, &keys[i]);
    const DescOptionNode* first = ctx->description ? ctx->description->header.firstNode : nullptr;
    for (const DescOptionNode* node = first; node; node = DescNodeNext(node))
      nodes_.emplace(static_cast<WORD>(DescNodeSymbol(node)), node);
  }
  OptionKey* Key(WORD symbol) const {
    if (symbol == 0) return nullptr;
    auto it = keys_.find(symbol);
    if (it != keys_.end()) return it->second;
    // Second chance for a symbol that no key carries itself: its name record may give an option
    // id, and the key is then found by that id. A name record with option id 0 counts as no match.
    const NameRecord* name = TblFindNameBySymbol(ctx_, symbol);
    return name && name->optionId ? OptFindKey(ctx_, name->optionId) : nullptr;
  }
  const DescOptionNode* Node(WORD symbol) const {
    auto it = nodes_.find(symbol);
    return it == nodes_.end() ? nullptr : it->second;
  }

 private:
  DriverContext* ctx_;
  std::unordered_map<WORD, OptionKey*> keys_;  // emplace keeps the first
  std::unordered_map<WORD, const DescOptionNode*> nodes_;
};

// The bound mark counts just while a description is present. Otherwise one item of the given
// dialog with a node is enough to call the dialogs bound.
bool Bound(DriverContext* ctx, const DialogDesc* dialog) {
  if (ctx->description && ctx->work->binding.bound) return true;
  for (SHORT i = 0; dialog && dialog->items && i < dialog->itemCount; ++i)
    if (dialog->items[i].node) return true;
  return false;
}

// May run again on a context that already has brushes, so the old objects are deleted before new
// ones are made. Without the resource library both cursors are null, but the brushes are still
// created.
void LoadDrawingObjects(DriverContext* ctx) {
  SheetBinding& b = ctx->work->binding;
  HMODULE library = UiResLoad(ctx);
  b.noticeCursor = library ? LoadCursorW(library, MAKEINTRESOURCEW(kNoticeCursor)) : nullptr;
  b.pressedCursor = library ? LoadCursorW(library, MAKEINTRESOURCEW(kPressedCursor)) : nullptr;
  b.savedCursor = nullptr;
  b.faceColour = GetSysColor(COLOR_BTNFACE);
  for (HGDIOBJ& o : ctx->work->drawing) {
    if (o) DeleteObject(o);
    o = nullptr;
  }
  ctx->work->drawing[0] = CreateSolidBrush(b.faceColour);
  ctx->work->drawing[1] = CreateSolidBrush(kWhite);
}

// Clears each slot after deleting it, so a second call finds nothing left to delete. It is
// installed as a seam, for callers outside the sheets.
void DeleteDrawingObjects(DriverContext* ctx) {
  if (!ctx || !ctx->work) return;
  for (HGDIOBJ& o : ctx->work->drawing) {
    if (o) DeleteObject(o);
    o = nullptr;
  }
}

}  // namespace

void DlgSetAttributeFlags(DriverContext* ctx) {
  if (!ctx || !ctx->work) return;
  SetKeyFlags(ctx);
  SetItemFlags(ctx);
  SetPresetMaps(ctx);
  ShareItems(ctx);
  RewriteAuxLists(ctx);
}

void DlgBindItems(DriverContext* ctx, DialogDesc* dialog) {
  if (!ctx || !ctx->work || !ctx->keys || !ctx->dialogs) return;
  OptionKey* uiStart = nullptr;
  // A start value of 0 becomes 1, and the change bits are removed at once so that this store does
  // not look like a change of the settings. It runs ahead of the bound test, so on repeated calls
  // too.
  if (OptGetRaw(ctx, wdmUIStart, &uiStart) == 0 && uiStart) {
    OptStoreRaw(ctx, uiStart, 1);
    uiStart->state &= ~static_cast<UINT64>(kStateChangeMask);
  }
  // The chapter entries are sized by the model's limit: it is read before
  // the array is made (as the query library's sessions do), else the array
  // would have no room for any entry.
  if (!ctx->work->chapter.entries) {
    CtxLoadChapterLimits(ctx);
    if (UcfChapterEntries(ctx)) CtxRaiseLoadStored(ctx);
  }
  // With no dialog given, the first one stands in for the bound test; the binding itself covers
  // all dialogs either way.
  if (!dialog && ctx->dialogs->count) dialog = &ctx->dialogs->records[0];
  if (Bound(ctx, dialog)) return;

  DlgInstallRuleUiSeams();
  CtxSeams().sheets.deleteDrawingObjects = DeleteDrawingObjects;
  // Has to precede the resolving loop: control 2078 of dialog 1003, for example, gets the symbol
  // of control 2036 here, and the loop then finds the key for that symbol.
  DlgSetAttributeFlags(ctx);
  const SymbolIndex index(ctx);
  ForEachItem(ctx, [ctx, &index](DialogDesc& d, DialogItem& item) {
    item.key = index.Key(item.uiId);
    item.node = nullptr;
    if (ctx->description) {
      item.node = index.Node(item.uiId);
      // A spin control takes its node from the control it is linked to, while its key still comes
      // from its own symbol. If the linked control is not found, the node of its own symbol stays.
      if (item.kind == kKindSpin && item.linkedControl)
        if (const DialogItem* buddy = TblFindDialogItem(ctx, &d, item.linkedControl))
          item.node = index.Node(buddy->uiId);
    }
    if (item.secondId == 0) item.secondId = item.controlId;
  });
  // Stays 0 without a description, so a later call can bind again once there is one.
  ctx->work->binding.bound = ctx->description ? 1 : 0;
  OptRaiseChangeFlags(ctx, 0);
  ListLoadAllCustomSizes(ctx);
  LoadDrawingObjects(ctx);
  // Expects the choice numbers of kPresetMap: 121 gives slot 2. Choice 118, no slot, gives -1,
  // which wraps to 65535 as a WORD and fails the range test, so one comparison covers both ends.
  const auto preset = static_cast<WORD>(OptGet(ctx, kdmPresetNo) - kPresetChoiceBase);
  if (preset < kPresetSlots) ListReadPresetNameAndComment(ctx, preset);
  ListCheckSelectedStamp(ctx);
  if (OptGetRaw(ctx, kdmUseUserMacro) == 1)
    ListLoadQualitySlot(ctx, static_cast<int>(OptGetRaw(ctx, kdmUserPrintMacro)) - kUserMacroBase);
  ctx->work->sheet.refreshAll = 0;
  // Comes after the loads above so that marks they leave do not count as changes, and before the
  // snapshot, which is thus taken with the marks cleared.
  OptClearChangeMarks(ctx);
  CtxSnapshotPush(ctx);
}

// Appends copies of the caller's items to a dialog and returns FALSE, with the dialog unchanged,
// if anything stands in the way. The copy is shallow: whatever the items point to must live as
// long as the dialog uses it.
BOOL DlgAddItems(DriverContext* ctx, WORD dialogId, const DialogItem* items, SHORT count) {
  DialogDesc* dialog = ctx && ctx->dialogs ? TblFindDialog(ctx, dialogId) : nullptr;
  // The last test keeps the total within a SHORT without overflowing itself: for 10 new items a
  // dialog may hold at most 32757.
  if (!dialog || !items || count <= 0 || dialog->itemCount > 0x7FFF - count) return FALSE;
  // The controls of an initialised dialog hold their items' addresses.
  for (SHORT i = 0; dialog->items && i < dialog->itemCount; ++i)
    if (dialog->items[i].savedWindowProc) return FALSE;
  // A count without an array is treated as zero, so the copy below never reads from null.
  const SHORT had = dialog->items ? dialog->itemCount : 0;
  auto* all = static_cast<DialogItem*>(SysAllocZero(sizeof(DialogItem) * static_cast<SIZE_T>(had + count)));
  if (!all) return FALSE;
  if (had) std::memcpy(all, dialog->items, sizeof(DialogItem) * static_cast<SIZE_T>(had));
  std::memcpy(all + had, items, sizeof(DialogItem) * static_cast<SIZE_T>(count));
  // Judged by the first dialog, as DlgBindItems does by default. If nothing is bound yet, the new
  // items keep their key and node as given, and the later binding fills them in.
  const bool bound = Bound(ctx, &ctx->dialogs->records[0]);
  for (SHORT i = had; i < had + count; ++i) {
    DialogItem& item = all[i];
    // The caller's template may carry window data; a new item has no window until its dialog is
    // initialised.
    item.savedWindowProc = nullptr;
    item.window = nullptr;
    if (!bound) continue;
    item.key = OptFindKeyBySymbol(ctx, item.uiId);
    item.node = ctx->description ? OptGetDescNode(ctx, item.uiId) : nullptr;
    if (item.secondId == 0) item.secondId = item.controlId;
  }
  // The old array is released once the new one is complete. Item pointers obtained before the call
  // are invalid from here on, which is why a dialog with hooked controls was refused above.
  SysFree(dialog->items);
  dialog->items = all;
  dialog->itemCount = static_cast<SHORT>(had + count);
  return TRUE;
}
