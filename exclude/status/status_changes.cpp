// Change detection around a status set: the rule states of every item's
// options before the apply, the follow-up that re-runs the rules and brings
// the device mode in line after it, and the changed-items bitmap that tells
// the caller which other items now read differently.
#include <cstring>
#include <initializer_list>
#include <new>

#include "common/context/driver_context.h"
#include "common/devmode/option_sync.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/rules/rule_eval.h"
#include "common/storage/lock_data.h"
#include "exclude/helpers/query_helpers.h"
#include "exclude/status/status_families.h"
#include "exclude/status/status_session.h"

namespace {

using namespace opt;

constexpr DWORD kPaperCustom = 256;
constexpr DWORD kFieldPaperSize = 0x2, kFieldPaperLength = 0x4, kFieldPaperWidth = 0x8;

// Every id with an enabled row within the level's limits, low ids first.
template <typename Visit>
void ForEachItem(DWORD level, Visit visit) {
  // Both walks are bounded by the level's limit and by the table's own end, because the row
  // pointer is used without a null check.
  const DWORD low = StatIdLimit(level, 0), high = StatIdLimit(level, 1);
  for (DWORD id = 1; id <= low && id <= kStatLowRows; ++id)
    if (StatRowOf(id)->enabled) visit(StatRowOf(id));
  for (DWORD id = kStatHighFirst; id <= high && id <= kStatHighLast; ++id)
    if (StatRowOf(id)->enabled) visit(StatRowOf(id));
}

// Finds the two LONGs kept for one option slot of an item: first the disabled state, then the
// display state, as StatSnapshotStates writes them. With S slots per item, slot 1 of id 3 starts
// at element (2 * S + 1) * 2. Ids beyond stateIds have no pair and give null.
LONG* StatePair(StatusSessionView* view, DWORD id, UINT slot) {
  if (view->states == nullptr || id == 0 || id > view->stateIds) return nullptr;
  return view->states + ((id - 1) * kStatOptionSlots + slot) * 2;
}

// Chooses how Differs compares: these value types by the bytes of their field, the others as raw
// numbers.
bool IsTextKey(const OptionKey* key) {
  const UINT vt = TblValueType(key->typeCode);
  return vt == 7 || vt == 10 || vt == 11 || vt == 13 || vt == 14 || vt == 15;
}

// The option differs from the baseline (texts by their field's bytes).
bool Differs(DriverContext* ctx, WORD option) {
  OptionKey* key = OptFindKey(ctx, option);
  // An option absent from the key table counts as unchanged.
  if (key == nullptr) return false;
  if (IsTextKey(key)) {
    const BYTE* now = OptGetValuePtr(ctx, key);
    const BYTE* before = OptGetBaselineValuePtr(ctx, key);
    // If just one side has a value, that is a difference; if neither has, it is not.
    if (now == nullptr || before == nullptr) return now != before;
    return std::memcmp(now, before, TblTypeSize(key->typeCode)) != 0;
  }
  return OptLoadRaw(ctx, key) != OptLoadBaselineRaw(ctx, key);
}

// OptionMarks accepts a difference in these options at once, before it looks at switches or rule
// states.
bool IsUserText(WORD option) {
  return option == kdmUserID || option == kdmJOBPassword || option == kdmStoredPassword ||
         option == kdmOwnerName || option == kdmDocumentName || option == kdmMergeFileName ||
         option == wdmOvlPath;
}

bool IsPerObjectItem(DWORD id) {
  return id == 39 || id == 40 || id == 41 || id == 42 || id == 43 || id == 46 || id == 267 || id == 269;
}

// Whether a changed option of another item marks it.
bool OptionMarks(StatusCall& call, const StatItemRow* row, UINT slot, WORD option) {
  DriverContext* ctx = call.ctx;
  if (!Differs(ctx, option)) return false;
  if (IsUserText(option)) return true;
  DWORD flags = 0;
  const WORD sw = StatFindSelectOption(row->id, &flags);
  // The switch option itself is not filtered by its own state, so a change of the switch can still
  // mark the item.
  if (sw != 0 && sw != option) {
    // With bit 1, a switch whose value 0 is disabled or has display state 1 hides changes of the
    // item's other options.
    if (flags & 1) {
      const DescOptionNode* n = StatFindNode(ctx, sw);
      if (n && (RuleIsValueDisabled(n, 0, ctx) == 1 || RuleGetValueDisplayState(n, 0, ctx) == 1))
        return false;
    }
    // With bit 2, a new cover type or mark paper type does not count while the item's switch is
    // off.
    if ((flags & 2) && (option == kdmCoverType || option == kdmMarkPaperType) && OptGetRaw(ctx, sw) == 0)
      return false;
  }
  const DescOptionNode* node = StatFindNode(ctx, option);
  const LONG* pair = StatePair(call.session, row->id, slot);
  // Without a rule node or a saved state there is nothing to weigh, so the difference alone marks
  // the item.
  if (node == nullptr || pair == nullptr) return true;
  if (RuleIsValueDisabled(node, 0, ctx) == 1) return false;
  // Display state 1 suppresses the mark only if it already held before the apply. An option that
  // has just entered that state still marks its item.
  if (RuleGetValueDisplayState(node, 0, ctx) == 1 && pair[1] == 1) return false;
  return true;
}

// Marks for an item other than the one just set.
bool OtherItemChanged(StatusCall& call, const StatItemRow* row) {
  DriverContext* ctx = call.ctx;
  const DWORD id = row->id;
  // Item 18 depends on its switch option: unless that changed, its other options are not looked
  // at.
  if (id == 18 && !Differs(ctx, kdmFuncSelectMargin)) return false;
  int resolutionKind = id == 34 ? OptGetResolutionOptionKind(ctx) : 0;
  if (id == 34 && resolutionKind == -1) return false;
  const DWORD scaleType = static_cast<DWORD>(OptGetRaw(ctx, kdmScaleType));
  // A zero entry ends the option list of a row.
  for (UINT slot = 0; slot < kStatOptionSlots && row->options[slot] != 0; ++slot) {
    const WORD option = row->options[slot];
    if ((option == kdmExtOutput2SeparationSheet || option == kdmSeparationSheetCycle) &&
        call.session->level <= 9)
      continue;
    // The changed switch only opens the way for the other options of item 18; it does not mark the
    // item by itself.
    if (id == 18 && option == kdmFuncSelectMargin) continue;
    // Just one form of the resolution counts: kind 1 leaves out kdmDstResolutionW and kind 0
    // leaves out kdmDstResolutionBoth.
    if (id == 34 && ((resolutionKind == 1 && option == kdmDstResolutionW) ||
                     (resolutionKind == 0 && option == kdmDstResolutionBoth)))
      continue;
    if (id == 7 && (option == dmPaperLength || option == dmPaperWidth)) {
      const DWORD fields = static_cast<DWORD>(OptGetRaw(ctx, dmFields));
      // The paper extent counts only if width and length are both nonzero and both flagged in
      // dmFields; otherwise a difference in either is ignored.
      const bool extent = OptGetRaw(ctx, dmPaperWidth) != 0 && OptGetRaw(ctx, dmPaperLength) != 0 &&
                          (fields & kFieldPaperWidth) && (fields & kFieldPaperLength);
      if (extent && Differs(ctx, option)) return true;
      continue;
    }
    // Scale types 0 to 2 ignore the vertical scale, so a leftover change in it must not mark item
    // 11.
    if (id == 11 && option == kdmScaleV && scaleType <= 2) continue;
    // Here a plain difference is enough; switches and rule states are not consulted.
    if ((id == 11 && option == kdmScaleH && scaleType == 2) || id == 265 || id == 268) {
      if (Differs(ctx, option)) return true;
      continue;
    }
    if (IsPerObjectItem(id)) {
      // Pass -1 tests the option itself, passes 0 to 2 its per-object variants. All four use the
      // saved state of the same slot, and the first hit marks the item.
      for (int object = -1; object < 3; ++object) {
        const WORD variant = object < 0 ? option : QryObjectOptionVariant(option, static_cast<DWORD>(object));
        if (OptionMarks(call, row, slot, variant)) return true;
      }
      continue;
    }
    if (OptionMarks(call, row, slot, option)) return true;
  }
  return false;
}

// Compares the type in force after the rules with the type the caller asked for. The pairs are not
// symmetric: asked 2 and now 3 marks, but asked 3 and now 2 does not. Combinations not listed
// leave the item unmarked.
bool NupTypeMarks(DWORD now, DWORD asked) {
  return (now == 1 && asked == 3) || (now == 3 && (asked == 1 || asked == 2)) ||
         (now == 129 && asked == 130) || (now == 130 && asked == 129) || (now == 161 && asked == 163) ||
         (now == 163 && (asked == 161 || asked == 162));
}

// Works like NupTypeMarks for duplex types, again one-sided: asked 19 and now 17 marks, asked 17
// and now 19 does not.
bool DuplexTypeMarks(DWORD now, DWORD asked) {
  return (now == 18 && asked == 17) || (now == 17 && (asked == 18 || asked == 19)) ||
         (now == 21 && asked == 20) || (now == 20 && (asked == 21 || asked == 22));
}

// Marks for the item just set (and item 66's covers).
void MarkSetItem(StatusCall& call, BYTE* bitmap, DWORD bytes, const BYTE* chaptersBefore) {
  DriverContext* ctx = call.ctx;
  // The marks below mostly tell the caller that the stored result is not what its record asked
  // for.
  const DWORD asked = StatValue(call);
  switch (call.id) {
    case 14:
      if (NupTypeMarks(static_cast<DWORD>(OptGetRaw(ctx, kdmNUPType)), asked)) StatMark(bitmap, bytes, 14);
      break;
    case 15:
      if (DuplexTypeMarks(static_cast<DWORD>(OptGetRaw(ctx, kdmDuplexType)), asked))
        StatMark(bitmap, bytes, 15);
      break;
    case 19:
      // The cycle is compared with the record only while separation sheets are on and capability
      // 76 is present.
      if (StatCapPresent(call, 76) && OptGetRaw(ctx, kdmExtOutput2SeparationSheet) != 0 &&
          StatGetU32(call, 12) != static_cast<DWORD>(OptGetRaw(ctx, kdmSeparationSheetCycle)))
        StatMark(bitmap, bytes, 19);
      break;
    case 28:
      // A changed rotation counts only together with a changed N-up or booklet layout.
      if (call.session->level >= 14 && Differs(ctx, kdmRotationMode) &&
          (Differs(ctx, kdmNupLayout) || Differs(ctx, kdmBookLayout)))
        StatMark(bitmap, bytes, 28);
      break;
    case 66:
      // Item 66 marks another item, never itself: 64 if the back cover is available, otherwise 65
      // if the reverse cover is.
      if (Differs(ctx, kdmExtOutput2ReverseCoverOutside)) {
        if (StatItemAvailable(ctx, kdmFuncSelectBack, 0, 3))
          StatMark(bitmap, bytes, 64);
        else if (StatItemAvailable(ctx, kdmFuncSelectReverseCover, 0, 3))
          StatMark(bitmap, bytes, 65);
      }
      break;
    case 67:
      if (static_cast<DWORD>(OptGetRaw(ctx, kdmFuncSelectChapter)) != asked) StatMark(bitmap, bytes, 67);
      break;
  }
  StatusSessionView* view = call.session;
  bool listsDiffer = false;
  // Compares the list copied before the rules ran with the current one. Without a copy, a current
  // list or the service, the lists count as equal.
  if (chaptersBefore && view->chapters && StatServices().chaptersDiffer)
    listsDiffer = StatServices().chaptersDiffer(ctx, chaptersBefore, view->chapters, view->chapterBytes) != 0;
  if (listsDiffer) StatMark(bitmap, bytes, 67);
  if (call.id == 67 || listsDiffer) {
    StoreSaveWorkKeys(ctx);  // the work section holds the chapter keys
  }
}

void RunPrintMethodOptions(StatusCall& call) {
  DriverContext* ctx = call.ctx;
  const DWORD method = StatValue(call), f = StatGetU32(call, 8);
  // Any one bit of the mask is enough: method 1 with flags 0x80 runs kdmJOBPassword through mask
  // 0x82 but not kdmUserID.
  auto run = [&](DWORD mask, WORD option) {
    if (f & mask) StatRunOption(ctx, option);
  };
  // The same option hangs on different bits by method; kdmDocumentName needs 0x10 for method 3 but
  // 0x200 for method 8. Methods not listed run nothing.
  switch (method) {
    case 0:
    case 2:
      run(0x1, kdmUserID);
      break;
    case 1:
      run(0x1, kdmUserID);
      run(0x82, kdmJOBPassword);
      break;
    case 3:
      run(0x1, kdmUserID);
      run(0x104, kdmStoredPassword);
      run(0x8, kdmOwnerName);
      run(0x10, kdmDocumentName);
      break;
    case 5:
      run(0x20, kdmMergeFileName);
      break;
    case 7:
      run(0x40, wdmOvlPath);
      break;
    case 8:
      run(0x1, kdmUserID);
      run(0x200, kdmDocumentName);
      break;
    case 9:
      run(0x1, kdmUserID);
      run(0x400, kdmDocumentName);
      run(0x800, kdmStoredPassword);
      run(0x4000, kdmSharedPrnData);
      break;
    case 10:
      run(0x1, kdmUserID);
      run(0x1000, kdmDocumentName);
      run(0x2000, kdmStoredPassword);
      run(0x4000, kdmSharedPrnData);
      break;
  }
}

void RunItemOptions(StatusCall& call) {
  DriverContext* ctx = call.ctx;
  auto run = [&](std::initializer_list<WORD> options) {
    for (WORD o : options) StatRunOption(ctx, o);
  };
  switch (call.id) {
    case 262:
      // The flag is 1 only while these four options run, and is left at 0 whatever it held before.
      OptSetRaw(ctx, wdmCtrlWorkPrompt, 1);
      run({kdmUseUserMacro, kdmPrintMacro, kdmBalanceMacro, kdmUserPrintMacro});
      OptSetRaw(ctx, wdmCtrlWorkPrompt, 0);
      break;
    case 3:
      // Set only around the media type's rules, then cleared in the same way.
      OptSetRaw(ctx, wdmUIStart, 1);
      run({kdmMediaType});
      OptSetRaw(ctx, wdmUIStart, 0);
      break;
    case 19:
      run({kdmSortType});
      break;
    case 10:
      RunPrintMethodOptions(call);
      break;
    case 11: {
      run({kdmScaleType});
      // Read after the type's own rules, which may have changed it. Type 3 then runs both scales,
      // type 1 only the horizontal one.
      const UINT64 type = OptGetRaw(ctx, kdmScaleType);
      if (type == 3) run({kdmScaleV});
      if (type == 1 || type == 3) run({kdmScaleH});
      break;
    }
    case 14:
      run({kdmNUPPOSTKind, kdmNUPType});
      break;
    case 15:
      run({kdmDuplexType});
      break;
    case 20:
      run({kdmStapleType});
      break;
    case 21:
      run({kdmPunchType});
      break;
    case 35:
      run({kdmPlaneUseCMYKMagenta, kdmPlaneUseCMYKYellow, kdmPlaneUseCMYKBlack});
      break;
    case 51:
      run({kdmFoldType});
      break;
    case 79:
      run({kdmFunc2SelectFoldingPunch, kdmFunc2SelectFoldingCorner, kdmFoldingType, kdmFoldingLongFanType,
           kdmFoldingCustomType, kdmFoldingProgramType});
      break;
  }
}

}  // namespace

// 32 bytes hold ids 1 to 256 and 64 bytes ids 1 to 512. The follow-up clears this many bytes, so
// the caller's buffer must be at least this large.
DWORD StatChangedBytes(DWORD level) { return level < 6 ? 32 : 64; }

void StatMark(BYTE* bitmap, DWORD bytes, DWORD id) {
  if (bitmap == nullptr || id == 0 || (id - 1) / 8 >= bytes) return;
  // Ids count from 1 and fill each byte from its highest bit: id 1 is 0x80 in byte 0, id 14 is
  // 0x04 in byte 1. Ids beyond the bitmap were dropped above.
  bitmap[(id - 1) / 8] |= static_cast<BYTE>(0x80 >> ((id - 1) % 8));
}

bool StatMarked(const BYTE* bitmap, DWORD bytes, DWORD id) {
  if (bitmap == nullptr || id == 0 || (id - 1) / 8 >= bytes) return false;
  return (bitmap[(id - 1) / 8] & (0x80 >> ((id - 1) % 8))) != 0;
}

void StatSnapshotStates(StatusSessionView* view) {
  if (view == nullptr || view->states == nullptr) return;
  // Clearing first gives disabled rows, unused slots and options without a rule node a defined
  // state of 0.
  std::memset(view->states, 0, static_cast<size_t>(view->stateIds) * kStatOptionSlots * 2 * sizeof(LONG));
  DriverContext* ctx = view->ctx;
  ForEachItem(view->level, [&](const StatItemRow* row) {
    for (UINT slot = 0; slot < kStatOptionSlots && row->options[slot] != 0; ++slot) {
      const DescOptionNode* node = StatFindNode(ctx, row->options[slot]);
      LONG* pair = StatePair(view, row->id, slot);
      if (node == nullptr || pair == nullptr) continue;
      pair[0] = RuleIsValueDisabled(node, 0, ctx) == 1 ? 1 : 0;
      pair[1] = RuleGetValueDisplayState(node, 0, ctx) == 1 ? 1 : 0;
    }
  });
}

// Has to run before the apply changes any option: Differs later compares against the baseline made
// here, and OptionMarks against the states saved here.
void StatPrepareApply(StatusCall& call) {
  DriverContext* ctx = call.ctx;
  if (ctx->work == nullptr || ctx->work->baseline == nullptr) return;
  // The lists of the previous baseline are released before a new one is made.
  CtxFreeBaselineLists(ctx);
  CtxMakeBaseline(ctx);
  StatSnapshotStates(call.session);
}

void StatApplyFollowUp(StatusCall& call) {
  DriverContext* ctx = call.ctx;
  StatusSessionView* view = call.session;
  // Without a baseline there is nothing to compare with. Returning before the mode flag is touched
  // also means it need not be put back here.
  if (ctx->work == nullptr || ctx->work->baseline == nullptr) return;
  const bool uiMode = OptGetRaw(ctx, kdmUIModeChange) == 1;
  // Held at 0 while the rules and the merge run and set to 1 again at the very end, so a new exit
  // in between must restore it too.
  if (uiMode) OptSetRaw(ctx, kdmUIModeChange, 0);

  BYTE* chaptersBefore = nullptr;
  // Separates a failed allocation from having no chapters: after a failure the rules, the sync and
  // the marking are all skipped, while no chapters lets them run with a null copy.
  bool chaptersCopied = true;
  if (view->chapters && view->chapterBytes) {
    chaptersBefore = new (std::nothrow) BYTE[view->chapterBytes];
    if (chaptersBefore)
      std::memcpy(chaptersBefore, view->chapters, view->chapterBytes);
    else
      chaptersCopied = false;
  }
  if (chaptersCopied) {
    const StatItemRow* row = StatRowOf(call.id);
    // The main option's rules go first, followed by the options particular to the item.
    if (row && row->mainOption) StatRunOption(ctx, row->mainOption);
    RunItemOptions(call);
    StatSaveKey(call, kdmPrnMethod);
    // Size and extent are taken before the sync, which can overwrite them, so that a custom paper
    // can be put back below.
    const bool custom = OptGetRaw(ctx, dmPaperSize) == kPaperCustom;
    const UINT64 width = OptGetRaw(ctx, dmPaperWidth), length = OptGetRaw(ctx, dmPaperLength);
    DmSyncPublicFromOptions(ctx->settings, ctx, 3);
    const DWORD fields = static_cast<DWORD>(OptGetRaw(ctx, dmFields));
    // When item 7 itself asks for custom paper, the extent comes from the record, cut to 16 bits,
    // and not from the options.
    if (call.id == 7 && StatValue(call) == kPaperCustom) {
      OptSetRaw(ctx, dmPaperSize, kPaperCustom);
      OptSetRaw(ctx, dmPaperWidth, static_cast<WORD>(StatGetU32(call, 8)));
      OptSetRaw(ctx, dmPaperLength, static_cast<WORD>(StatGetU32(call, 12)));
      // A custom extent and a size code exclude each other in the flags: 0x2 becomes (0x2 | 0x8 |
      // 0x4) & ~0x2 = 0xC.
      OptSetRaw(ctx, dmFields, (fields | kFieldPaperWidth | kFieldPaperLength) & ~kFieldPaperSize);
    } else if (custom && OptGetRaw(ctx, dmPaperSize) == kPaperCustom) {
      OptSetRaw(ctx, dmPaperWidth, width);
      OptSetRaw(ctx, dmPaperLength, length);
      OptSetRaw(ctx, dmFields, (fields | kFieldPaperWidth | kFieldPaperLength) & ~kFieldPaperSize);
    }
    if (view->level < 6 && call.id == 35) OptSetRaw(ctx, kdmUseUserMacro, 1);
    // The merge comes before the marking, so the bitmap describes the options as they finally
    // stand.
    if (StatServices().mergeDevmode) StatServices().mergeDevmode(ctx);
    DmRaiseEvent11(ctx);
    if (call.changed) {
      const DWORD bytes = StatChangedBytes(view->level);
      std::memset(call.changed, 0, bytes);
      ForEachItem(view->level, [&](const StatItemRow* row) {
        if (row->id == call.id) {
          // The item just set is judged against the request, the others against the baseline.
          // MarkSetItem can also mark items 64, 65 and 67, which the test below then passes over.
          MarkSetItem(call, call.changed, bytes, chaptersBefore);
        } else if (!StatMarked(call.changed, bytes, row->id) && OtherItemChanged(call, row)) {
          StatMark(call.changed, bytes, row->id);
        }
      });
    }
  }
  delete[] chaptersBefore;
  if (uiMode) OptSetRaw(ctx, kdmUIModeChange, 1);
}
