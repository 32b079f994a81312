// The static status-item table: one row per id 1-79 and 257-269, the record
// sizes and lowest API levels of the items with several record revisions, the
// per-level id limits and the items' selection switches.
#include "exclude/status/status_families.h"
#include "exclude/status/status_items.h"

#include "common/tables/option_ids.h"
#include "exclude/query/query_session.h"

namespace {

using namespace opt;

// Rows whose family lives in items_families.cpp carry null operations.
constexpr const StatItemOps* kOwn = nullptr;

// The arguments after `ops` become the row's option list, with the main option usually repeated
// first. A 0 as the main option marks an item that has no single one, such as 66 or 262.
#define ROW(id, enabled, rev, main, ops, ...)    \
  StatItemRow {                                  \
    id, enabled, rev, main, ops, { __VA_ARGS__ } \
  }

// The lookups take row id - 1 without comparing the id stored in it, so the rows must stay in id
// order without a gap: item 7 is at index 6. An item that is switched off keeps its place, as 37
// and 44 do with `enabled` 0 and empty operations.
const StatItemRow kLowRows[kStatLowRows] = {
    ROW(1, 1, 1, 0, kOwn, 0),
    ROW(2, 1, 1, dmDefaultSource, &kStatPlainFlagOps, dmDefaultSource),
    ROW(3, 1, 1, kdmMediaType, &kStatPlainOps, kdmMediaType),
    ROW(4, 1, 1, kdmOutputTrayID, &kStatPlainOps, kdmOutputTrayID),
    ROW(5, 1, 1, dmColor, &kStatPlainFlagOps, dmColor),
    ROW(6, 1, 1, dmOrientation, &kStatPlainFlagOps, dmOrientation),
    ROW(7, 1, 2, dmPaperSize, kOwn, dmPaperSize, dmPaperWidth, dmPaperLength),
    ROW(8, 1, 3, kdmOutPaperSize, kOwn, kdmOutPaperSize),
    ROW(9, 1, 1, dmCopies, &kStatPlainFlagOps, dmCopies),
    ROW(10, 1, 3, kdmPrnMethod, kOwn, kdmPrnMethod, kdmUserID, kdmJOBPassword, kdmStoredPassword,
        kdmOwnerName, kdmDocumentName, kdmMergeFileName, wdmOvlPath),
    ROW(11, 1, 2, kdmFuncSelectScale, kOwn, kdmFuncSelectScale, kdmScaleType, kdmScaleH, kdmScaleV),
    ROW(12, 1, 1, kdmFuncSelectCover, kOwn, kdmFuncSelectCover, kdmCoverType, kdmCoverInputTray),
    ROW(13, 1, 1, kdmFuncSelectMark, kOwn, kdmFuncSelectMark, kdmMarkPaperType, kdmMPInputTray),
    ROW(14, 1, 2, kdmFuncSelectNup, kOwn, kdmFuncSelectNup, kdmNUPPOSTKind, kdmNUPType),
    ROW(15, 1, 1, kdmFuncSelectDuplex, kOwn, kdmFuncSelectDuplex, kdmDuplexType),
    ROW(16, 1, 3, 0, kOwn, 0),
    ROW(17, 1, 1, kdmFuncSelectWaterMark, kOwn, kdmFuncSelectWaterMark, kdmWmID),
    ROW(18, 1, 1, kdmFuncSelectMargin, kOwn, kdmFuncSelectMargin, kdmShiftDir),
    ROW(19, 1, 2, kdmFuncSelectSort, kOwn, kdmFuncSelectSort, kdmSortType, kdmExtOutput2SeparationSheet,
        kdmSeparationSheetCycle),
    ROW(20, 1, 1, kdmFuncSelectStaple, kOwn, kdmFuncSelectStaple, kdmStapleType),
    ROW(21, 1, 1, kdmFuncSelectPunch, kOwn, kdmFuncSelectPunch, kdmPunchType),
    ROW(22, 1, 1, kdmExtOutputDirection, &kStatPlainOps, kdmExtOutputDirection),
    ROW(23, 1, 1, kdmExtOutputOrderly, &kStatPlainOps, kdmExtOutputOrderly),
    ROW(24, 1, 1, kdmExtOutputWhitePaper, &kStatPlainOps, kdmExtOutputWhitePaper),
    ROW(25, 1, 1, kdmEmulation, &kStatPlainOps, kdmEmulation),
    ROW(26, 1, 1, kdmUserID, kOwn, kdmUserID),
    ROW(27, 1, 1, kdmExtPrintArea, &kStatPlainOps, kdmExtPrintArea),
    ROW(28, 1, 3, kdmExtOutputPaperRotation, kOwn, kdmExtOutputPaperRotation, kdmRotationMode, kdmNupLayout,
        kdmBookLayout),
    ROW(29, 1, 1, kdmActionMarge, &kStatActionOps, kdmActionMarge),
    ROW(30, 1, 1, kdmActionProof, &kStatActionOps, kdmActionProof),
    ROW(31, 1, 1, kdmActionSecurity, &kStatActionOps, kdmActionSecurity),
    ROW(32, 1, 1, kdmActionStored, &kStatActionOps, kdmActionStored),
    ROW(33, 1, 1, kdmActionOverlay, &kStatActionOps, kdmActionOverlay),
    ROW(34, 1, 1, kdmDstResolutionW, &kStatResolutionOps, kdmDstResolutionW, kdmDstResolutionBoth),
    ROW(35, 1, 1, kdmPlaneUseCMYKCyan, &kStatPlanesOps, kdmPlaneUseCMYKCyan, kdmPlaneUseCMYKMagenta,
        kdmPlaneUseCMYKYellow, kdmPlaneUseCMYKBlack),
    ROW(36, 1, 1, 0, &kStatNoOps, 0),
    ROW(37, 0, 1, 0, &kStatNoOps, 0),
    ROW(38, 1, 1, kdmAdjustMode, &kStatPlainOps, kdmAdjustMode),
    ROW(39, 1, 1, kdmColorMode, &kStatObjectValueOps, kdmColorMode),
    ROW(40, 1, 1, kdmBrightness, &kStatObjectValueOps, kdmBrightness),
    ROW(41, 1, 1, kdmContrast, &kStatObjectValueOps, kdmContrast),
    ROW(42, 1, 1, kdmSaturation, &kStatObjectValueOps, kdmSaturation),
    ROW(43, 1, 1, kdmColorBalanceR, &kStatBalanceOps, kdmColorBalanceR, kdmColorBalanceG, kdmColorBalanceB),
    ROW(44, 0, 1, 0, &kStatNoOps, 0),
    ROW(45, 1, 1, kdmExtOutput2A4Fit, &kStatPlainOps, kdmExtOutput2A4Fit),
    ROW(46, 1, 1, kdmQualityFuncColorRevision, &kStatObjectValueOps, kdmQualityFuncColorRevision),
    ROW(47, 1, 2, kdmHFFuncSelectDate, kOwn, kdmHFFuncSelectDate, kdmHFFuncSelectPage, kdmHFFuncSelectString,
        kdmHFDatePosi, kdmHFPagePosi, kdmHFStrPosi, kdmHFFuncSelectOrder, kdmHFString),
    ROW(48, 1, 1, kdmExtOutputEMFSpool, &kStatPlainOps, kdmExtOutputEMFSpool),
    ROW(49, 1, 1, kdmImagePrint, &kStatPlainOps, kdmImagePrint),
    ROW(50, 1, 1, 0, kOwn, 0),
    ROW(51, 1, 1, kdmFuncSelectFold, kOwn, kdmFuncSelectFold, kdmFoldType),
    ROW(52, 1, 1, kdmFunc2SelectJobComplete, &kStatCapabilityOps, kdmFunc2SelectJobComplete),
    ROW(53, 1, 1, kdmFunc2SelectJobErr, &kStatCapabilityOps, kdmFunc2SelectJobErr),
    ROW(54, 1, 1, kdmPrnFuncAuthenticationMode, kOwn, kdmPrnFuncAuthenticationMode,
        kdmPrnFuncAuthenticationSecureMode),
    ROW(55, 1, 1, kdmFuncSelectCopyProtect, kOwn, kdmFuncSelectCopyProtect),
    ROW(56, 1, 2, kdmPresetNo, kOwn, kdmPresetNo),
    ROW(57, 1, 1, kdmPreviewPrint, &kStatCapabilityOps, kdmPreviewPrint),
    ROW(58, 1, 1, kdmExtOutput2OrientationManualTray, kOwn, kdmExtOutput2OrientationManualTray,
        kdmOrientationManualTray),
    ROW(59, 1, 1, kdmPrnFuncAuthenticationMode, kOwn, kdmPrnFuncAuthenticationMode,
        kdmPrnFuncAuthenticationSecureMode, wdmAuthenticationUserName, wdmAuthenticationPassword),
    ROW(60, 1, 1, kdmPrnFuncAuthenticationMode, kOwn, kdmPrnFuncAuthenticationMode,
        kdmPrnFuncAuthenticationSecureMode, wdmAuthenticationNetworkKey),
    ROW(61, 1, 1, kdmLoadShare, kOwn, kdmLoadShare),
    ROW(62, 1, 1, kdmExtOutputIndexRotation, kOwn, kdmExtOutputIndexRotation, kdmExtOutputShiftPrint),
    ROW(63, 1, 1, 0, kOwn, 0),
    ROW(64, 1, 1, kdmFuncSelectBack, kOwn, kdmFuncSelectBack, kdmBackCoverType, kdmBackCoverInputTray),
    ROW(65, 1, 1, kdmFuncSelectReverseCover, kOwn, kdmFuncSelectReverseCover, kdmReverseCoverType,
        kdmReverseCoverInputTray),
    ROW(66, 1, 1, 0, kOwn, kdmCoverMediaType, kdmBackCoverMediaType, kdmMPInputMediaType, kdmChapterMediaType,
        kdmReverseCoverMediaType),
    ROW(67, 1, 2, kdmFuncSelectChapter, kOwn, kdmFuncSelectChapter, wdmChapterUseTray1, wdmChapterUseTray2,
        wdmChapterUseTray3, wdmChapterUseTray4, wdmChapterUseTray5, wdmChapterUseTray6, wdmChapterUseTray7),
    ROW(68, 1, 1, kdmFunc2SelectEdgeCorner, kOwn, kdmFunc2SelectEdgeCorner, kdmCornerPosi),
    ROW(69, 1, 1, kdmFuncSelectMarginOverlap, kOwn, kdmFuncSelectMarginOverlap),
    ROW(70, 1, 1, kdmFuncSelectCrops, kOwn, kdmFuncSelectCrops, kdmFuncSelectCropsFirst),
    ROW(71, 1, 1, kdmCreepMarginInside, kOwn, kdmCreepMarginInside, kdmCreepMarginOutside),
    ROW(72, 1, 1, kdmExtOutput2PaperFace, &kStatPlainOps, kdmExtOutput2PaperFace),
    ROW(73, 1, 1, kdmFunc2SelectPageSeparation, kOwn, kdmFunc2SelectPageSeparation),
    ROW(74, 1, 1, kdmExtOutput2NearStandard, &kStatPlainOps, kdmExtOutput2NearStandard),
    ROW(75, 1, 1, kdmPrnFuncReduceFont, &kStatGetOnlyOps, kdmPrnFuncReduceFont),
    ROW(76, 1, 1, kdmActionPause, &kStatActionOps, kdmActionPause),
    ROW(77, 1, 1, kdmActionSave, &kStatActionOps, kdmActionSave),
    ROW(78, 1, 1, kdmActionPrintAndSave, &kStatActionOps, kdmActionPrintAndSave),
    ROW(79, 1, 1, kdmFunc2SelectFolding, kOwn, kdmFunc2SelectFolding, kdmFunc2SelectFoldingPunch,
        kdmFunc2SelectFoldingCorner, kdmFoldingType, kdmFoldingLongFanType, kdmFoldingCustomType,
        kdmFoldingProgramType),
};

// Indexed by id - kStatHighFirst, so 257 is at 0 and 269 at 12, and the order matters here as
// well. Items 258 to 261 have no operations of their own; their four options are listed together
// under 262.
const StatItemRow kHighRows[kStatHighLast - kStatHighFirst + 1] = {
    ROW(257, 1, 1, kdmAdjustObject, &kStatPlainOps, kdmAdjustObject),
    ROW(258, 1, 1, kdmUseUserMacro, &kStatNoOps, kdmUseUserMacro),
    ROW(259, 1, 1, kdmPrintMacro, &kStatNoOps, kdmPrintMacro),
    ROW(260, 1, 1, kdmBalanceMacro, &kStatNoOps, kdmBalanceMacro),
    ROW(261, 1, 1, kdmUserPrintMacro, &kStatNoOps, kdmUserPrintMacro),
    ROW(262, 1, 1, 0, &kStatMacroOps, kdmUseUserMacro, kdmPrintMacro, kdmBalanceMacro, kdmUserPrintMacro),
    ROW(263, 1, 1, kdmQualityFuncEcoColor, &kStatPlainOps, kdmQualityFuncEcoColor),
    ROW(264, 1, 1, kdmFuncSelectTonerSave, &kStatTonerSaveOps, kdmFuncSelectTonerSave, kdmTonerSave),
    ROW(265, 1, 1, kdmColorMatching, &kStatMatchingOps, kdmColorMatching),
    ROW(266, 1, 1, kdmICMType, &kStatMatchingOps, kdmICMType),
    ROW(267, 1, 1, kdmICMIntent, &kStatMatchingObjectOps, kdmICMIntent),
    ROW(268, 1, 1, kdmExtOutputprinterSide, &kStatMatchingOps, kdmExtOutputprinterSide),
    ROW(269, 1, 1, kdmColorMatchingMode, &kStatMatchingObjectOps, kdmColorMatchingMode),
};

#undef ROW

// The items with several record revisions: {size, lowest level} of revisions
// 1-3 (a zero size past the newest).
struct RevisionRow {
  DWORD id;
  // Indexed by revision - 1. The lookups first bring the revision down to the newest one in the
  // item's row, so the zeros past it are not reached.
  DWORD size[3];
  // The lowest API level that may use each revision, indexed in the same way.
  DWORD level[3];
};
// Each item whose row names a revision above 1 needs an entry here, and the filled columns must
// reach that revision. A revision can change the level without changing the size: item 7 stays at
// 32 bytes, but its revision 2 needs level 12. Item 56 has neither a size nor a level for revision
// 1, only 824 bytes from level 11 for revision 2.
constexpr RevisionRow kRevisions[] = {
    {7, {32, 32, 0}, {1, 12, 0}},  {8, {32, 32, 32}, {1, 10, 12}},  {10, {392, 408, 484}, {1, 10, 14}},
    {11, {32, 32, 0}, {1, 14, 0}}, {14, {32, 32, 0}, {1, 10, 0}},   {16, {372, 412, 420}, {1, 3, 10}},
    {19, {32, 32, 0}, {1, 10, 0}}, {28, {32, 32, 32}, {1, 12, 14}}, {47, {104, 108, 0}, {8, 10, 0}},
    {56, {0, 824, 0}, {0, 11, 0}}, {67, {36, 40, 0}, {13, 15, 0}},
};

// Record sizes of the single-revision items that differ from 32 (0: no record).
struct SizeRow {
  DWORD id;
  DWORD size;
};
// Consulted only after the revision table, so an id listed in both would take its size from there.
// An id in neither gets kStatRecordSize.
constexpr SizeRow kSizes[] = {{1, 824},  {26, 392}, {36, 0},  {37, 0},  {44, 0},  {50, 300}, {55, 172},
                              {59, 524}, {60, 44},  {63, 56}, {258, 0}, {259, 0}, {260, 0},  {261, 0}};

// Null means that the id has a single revision or is unknown; callers tell the two apart by
// looking up the row.
const RevisionRow* FindRevisions(DWORD id) {
  for (const RevisionRow& r : kRevisions)
    if (r.id == id) return &r;
  return nullptr;
}

// Ties an item to the option that switches its function on, with flags for the caller; only items
// 12 and 13 have flags other than 0.
struct SelectRow {
  DWORD id;
  WORD option;
  DWORD flags;
};
// Searched by id, so the order of the rows is free. Not every item with a selection option is
// listed: 64, for one, has kdmFuncSelectBack as its main option but gets the answer 0 from the
// search.
constexpr SelectRow kSelect[] = {
    {11, kdmFuncSelectScale, 0},
    {12, kdmFuncSelectCover, 3},
    {13, kdmFuncSelectMark, 2},
    {14, kdmFuncSelectNup, 0},
    {15, kdmFuncSelectDuplex, 0},
    {17, kdmFuncSelectWaterMark, 0},
    {18, kdmFuncSelectMargin, 0},
    {19, kdmFuncSelectSort, 0},
    {20, kdmFuncSelectStaple, 0},
    {21, kdmFuncSelectPunch, 0},
    {262, kdmUseUserMacro, 0},
    {264, kdmFuncSelectTonerSave, 0},
    {51, kdmFuncSelectFold, 0},
    {55, kdmFuncSelectCopyProtect, 0},
    {58, kdmExtOutput2OrientationManualTray, 0},
    {79, kdmFunc2SelectFolding, 0},
};

}  // namespace

// Stands in wherever an item has no operations, so that callers get a table rather than null; they
// must still test each entry before calling it.
const StatItemOps kStatNoOps = {nullptr, nullptr, nullptr};

// `which` 0 asks for the limit of the low ids, any other value for that of the high ids.
DWORD StatIdLimit(DWORD level, int which) {
  return QryStatusIdLimitAt(static_cast<int>(level), which == 0 ? 0 : 1);
}

// Looks only at the id, not at the level or at `enabled`, which suits questions about sizes and
// revisions. Ids in the gap, such as 80 or 256, give null.
const StatItemRow* StatRowOf(DWORD id) {
  if (id >= 1 && id <= kStatLowRows) return &kLowRows[id - 1];
  if (id >= kStatHighFirst && id <= kStatHighLast) return &kHighRows[id - kStatHighFirst];
  return nullptr;
}

// An id must pass both the limit of the level and the end of the table, so a limit beyond the last
// row cannot lead to a read outside it. `enabled` is not tested: a row that is switched off is
// returned too, and the caller has to look at the field.
const StatItemRow* QryFindStatusItem(DWORD id, DWORD level) {
  if (id == 0) return nullptr;
  if (id <= StatIdLimit(level, 0) && id <= kStatLowRows) return &kLowRows[id - 1];
  if (id >= kStatHighFirst && id <= StatIdLimit(level, 1) && id <= kStatHighLast)
    return &kHighRows[id - kStatHighFirst];
  return nullptr;
}

// Does not return null. The row's own operations win; a kOwn row, such as item 7, is looked up by
// id among the families, and whatever is still without operations gets the empty set.
const StatItemOps* StatOpsOf(const StatItemRow* row) {
  if (row == nullptr) return &kStatNoOps;
  if (row->ops != nullptr) return row->ops;
  const StatItemOps* ops = StatFamilyOps(row->id);
  return ops != nullptr ? ops : &kStatNoOps;
}

// The answer 0 has two meanings: an unknown id, or an item that takes no record, such as 36. For
// items with a single revision the `revision` argument has no effect.
DWORD StatRecordSizeOf(DWORD id, DWORD revision) {
  const StatItemRow* row = StatRowOf(id);
  if (row == nullptr) return 0;
  if (const RevisionRow* r = FindRevisions(id)) {
    // Revision 0 and revisions newer than the row's count as the newest: for item 10, revision 2
    // gives 408 bytes, while 0 and 5 both give 484. The result is at least 1, which keeps the
    // index below in range.
    DWORD rev = revision == 0 || revision > row->revision ? row->revision : revision;
    return r->size[rev - 1];
  }
  for (const SizeRow& s : kSizes)
    if (s.id == id) return s.size;
  return kStatRecordSize;
}

// The lowest level at which a revision may be used. Item 10 gives 14 for revision 3, and also for
// 9, which is brought down to 3.
DWORD StatRevisionLevel(DWORD id, DWORD revision) {
  const StatItemRow* row = StatRowOf(id);
  const RevisionRow* r = FindRevisions(id);
  // Items with one revision, and unknown ids, are open from level 1. Revision 0 answers 0 here and
  // below, so it passes at any level.
  if (row == nullptr || r == nullptr) return revision == 0 ? 0 : 1;
  if (revision == 0) return 0;
  if (revision > row->revision) revision = row->revision;
  return r->level[revision - 1];
}

// Item 19 with revision 2 needs level 10, so level 9 is refused and level 10 passes. A revision
// newer than the item's is judged like its newest and is not refused for being unknown.
int StatRevisionAllowed(DWORD id, DWORD revision, DWORD level) {
  return StatRevisionLevel(id, revision) <= level ? 1 : 0;
}

// Returns -1 in every case, so a handler can return this call directly. The error code itself is
// stored only where StatSetError allows it, above level 8.
int StatRefuseRevision(StatusCall& call) {
  StatSetError(call, kStatErrRevision);
  return -1;
}

// An answer of 0 means that the item has no selection switch. `flags` may be null; otherwise it is
// written on a miss too, so the caller does not read an old value. Item 12 gives
// kdmFuncSelectCover with flags 3.
WORD StatFindSelectOption(DWORD id, DWORD* flags) {
  for (const SelectRow& s : kSelect)
    if (s.id == id) {
      if (flags != nullptr) *flags = s.flags;
      return s.option;
    }
  if (flags != nullptr) *flags = 0;
  return 0;
}

// The check for items that set no condition of their own: it answers 1 without looking at the
// call.
int StatCheckAlways(StatusCall&) { return 1; }
