// The two dispatchers behind KELPDrvSetStatus and KELPDrvGetStatus. A set
// checks the caller's record against its size and the item's revision before
// anything reads it, takes copies of the whole settings block and the
// chapter-page list, runs the item's apply, the follow-up, and its check, and
// on any failure puts every section and every key it stored back as it was.
#include <cstring>
#include <initializer_list>
#include <new>

#include "common/context/driver_context.h"
#include "common/derived/lock_helpers.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/storage/stored_options.h"
#include "common/sys/memory.h"
#include "common/tables/size_constants.h"
#include "common/valuemap/option_choices.h"
#include "exclude/helpers/query_helpers.h"
#include "exclude/status/status_journal.h"
#include "exclude/status/status_session.h"

namespace {

constexpr DWORD kNoPreset = 118;  // kdmPresetNo's choice of no preset (stored -1)
constexpr DWORD kUserBalanceMacro = 160;

bool IsOneOf(DWORD id, std::initializer_list<DWORD> ids) {
  for (DWORD v : ids)
    if (v == id) return true;
  return false;
}

// The record revision the handlers read: the caller's, 1 for 0, the item's
// newest for a newer one.
DWORD LayoutRevision(const StatItemRow* row, DWORD callerRevision) {
  if (callerRevision == 0) return 1;
  return callerRevision > row->revision ? row->revision : callerRevision;
}

// Bytes a record of that revision must hold (at least its revision word).
DWORD NeededBytes(DWORD id, DWORD revision) {
  const DWORD bytes = StatRecordSizeOf(id, revision);
  return bytes < 4 ? 4 : bytes;
}

DWORD ReadRevision(const BYTE* record) {
  return record[0] | (record[1] << 8) | (record[2] << 16) | (static_cast<DWORD>(record[3]) << 24);
}

void WriteRevision(BYTE* record, DWORD revision) {
  for (int i = 0; i < 4; ++i) record[i] = static_cast<BYTE>(revision >> (8 * i));
}

void Fail(StatusSessionView* view, LONG code) {
  StatusCall c{};
  c.session = view;
  StatSetError(c, code);
}

// A set refused before its apply leaves the caller's bitmap all zero too.
LONG Refuse(StatusSessionView* view, LONG code, BYTE* changed) {
  if (code != 0) Fail(view, code);
  if (changed) std::memset(changed, 0, StatChangedBytes(view->level));
  return -1;
}

// The printer of the call, opened by the session's device name; the
// context's own handles are put back at the end.
class CallPrinter {
 public:
  CallPrinter(DriverContext* ctx, int full) : ctx_(ctx), saved_(ctx->printer), saved2_(ctx->printer2) {
    if (StatServices().openPrinter) handle_ = StatServices().openPrinter(ctx, full);
    if (handle_) ctx->printer = ctx->printer2 = handle_;
  }
  ~CallPrinter() {
    if (!handle_) return;
    ctx_->printer = saved_;
    ctx_->printer2 = saved2_;
    ClosePrinter(handle_);
  }
  bool open() const { return handle_ != nullptr; }

 private:
  DriverContext* ctx_;
  HANDLE saved_, saved2_;
  HANDLE handle_ = nullptr;
};

bool InTerminalSession(DriverContext* ctx) { return !SysIsWin98Family() && OptGetRaw(ctx, opt::kdmTSE) != 0; }

bool UserMacroIsUserBalance(DriverContext* ctx) {
  return OptGetRaw(ctx, opt::kdmUseUserMacro) != 0 &&
         OptGetRaw(ctx, opt::kdmUserPrintMacro) == kUserBalanceMacro;
}

bool IsColourItem(DWORD id) {
  return IsOneOf(id, {34, 35, 38, 39, 40, 41, 42, 43, 46, 49, 257, 265, 266, 267, 268, 269});
}

// The rule test of the main option: 1 when the item may go on.
bool PassesRuleTest(StatusCall& call, const StatItemRow* row) {
  if (row->mainOption == 0) return true;
  const DescOptionNode* node = StatFindNode(call.ctx, row->mainOption);
  if (node == nullptr) return true;
  const bool disabled = RuleIsValueDisabled(node, 0, call.ctx) == 1;
  const bool state1 = RuleGetValueDisplayState(node, 0, call.ctx) == 1;
  if (!disabled && !state1) return true;
  switch (call.id) {
    case 19:
      if (!state1 || StatSwitch(call) == 0) return false;
      if (const DescOptionNode* sort = StatFindNode(call.ctx, opt::kdmSortType))
        return RuleIsValueDisabled(sort, 0, call.ctx) != 1 &&
               RuleGetValueDisplayState(sort, 0, call.ctx) != 1;
      return true;
    case 28:
      return state1;
    case 265:
    case 266:
    case 267:
    case 268:
    case 269:
      return true;
    case 15:
      return OptIsDuplexLocked(call.ctx) != FALSE;
    case 14:
      return OptIsNupLocked(call.ctx) != FALSE;
  }
  return false;
}

}  // namespace

DWORD StatCheckRecord(DWORD, const BYTE* record, DWORD itemRevision, int mode) {
  if (record == nullptr) return 2;
  if (itemRevision >= ReadRevision(record)) return 0;
  return mode == kStatModeProbe ? 2 : 1;
}

DWORD StatCompareRevision(DWORD, DWORD itemRevision, DWORD callerRevision) {
  if (callerRevision == 0 || callerRevision == itemRevision) return 0;
  return callerRevision < itemRevision ? 1 : 2;
}

LONG QrySetStatus(StatusSessionView* view, DWORD id, BYTE* record, DWORD size, BYTE* changed, int mode) {
  if (view == nullptr || view->ctx == nullptr || view->ctx->settings == nullptr) return -1;
  DriverContext* ctx = view->ctx;
  const StatItemRow* row = QryFindStatusItem(id, view->level);
  if (row == nullptr) return Fail(view, kStatErrGeneral), -1;
  if (!row->enabled) return Fail(view, kStatErrUnsupported), -1;
  if (record == nullptr) return Refuse(view, kStatErrNoRecord, changed);
  const StatItemOps* ops = StatOpsOf(row);
  if (ops->apply == nullptr) return Refuse(view, kStatErrGeneral, changed);
  // The record: its revision word first, then the layout that revision names.
  if (size != kStatSizeOfRevision && size < 4) return Refuse(view, kStatErrNoRecord, changed);
  const DWORD layout = LayoutRevision(row, ReadRevision(record));
  const DWORD needed = NeededBytes(id, layout);
  if (size == kStatSizeOfRevision) size = needed;
  if (size < needed) return Refuse(view, kStatErrNoRecord, changed);

  CallPrinter printer(ctx, 1);
  if (!printer.open()) return Refuse(view, kStatErrGeneral, changed);
  const DWORD d = StatCheckRecord(id, record, row->revision, mode);
  if (d == 2) return static_cast<LONG>(row->revision);

  StatusCall call{ctx, view, id, record, size, layout, changed, mode};
  // The roll-back copy of the settings holds the passwords: it is wiped when
  // it goes.
  const DWORD blockBytes = OptSettingsBlockSize();
  BYTE* block = static_cast<BYTE*>(SysAllocZero(blockBytes));
  BYTE* chapters =
      view->chapters && view->chapterBytes ? new (std::nothrow) BYTE[view->chapterBytes] : nullptr;
  if (block == nullptr || (view->chapters && view->chapterBytes && chapters == nullptr)) {
    SysFreeWiped(block);
    delete[] chapters;
    return Refuse(view, 0, changed);
  }
  std::memcpy(block, ctx->settings, blockBytes);
  if (chapters) std::memcpy(chapters, view->chapters, view->chapterBytes);
  StatKeyJournal journal;

  LONG result = -1;
  LONG code = 0;
  const bool marginFollowUp = (id == 14 || id == 15) && OptGetRaw(ctx, opt::kdmFuncSelectMargin) != 0;
  StoreLoadSections(ctx->printer, kStoreDocumentSections, ctx);
  StatPrepareApply(call);
  do {
    if (IsOneOf(id, {5, 35, 39, 42, 43, 46, 48, 51, 79}) && !StatOptionUsable(ctx, row->mainOption)) {
      code = kStatErrUnsupported;
      break;
    }
    if (IsOneOf(id, {29, 30, 31, 32, 33, 76, 77, 78}) && InTerminalSession(ctx)) {
      code = kStatErrTerminal;
      break;
    }
    if (IsColourItem(id) && StatCapPresent(call, 270) && !UserMacroIsUserBalance(ctx)) {
      code = kStatErrUserMacro;
      break;
    }
    if ((id == 70 || id == 71) && view->level < 15) {
      code = kStatErrUnsupported;
      break;
    }
    if (!PassesRuleTest(call, row)) {
      code = kStatErrRules;
      break;
    }
    const LONG before = StatGetError(call);
    StatSetError(call, kStatErrRules);
    if (ops->apply(call) != 1) break;  // the handler's own code, else 7
    StatSetError(call, before);
    StatApplyFollowUp(call);
    const DWORD bitmapBytes = StatChangedBytes(view->level);
    if (changed && !StatCapPresent(call, 34))
      changed[(18 - 1) / 8] &= static_cast<BYTE>(~(0x80 >> ((18 - 1) % 8)));
    if (ops->check && ops->check(call) != 1) {
      code = kStatErrRules;
      break;
    }
    if (marginFollowUp && OptGetRaw(ctx, opt::kdmFuncSelectMargin) == 0 && StatServices().resetMarginOptions)
      StatServices().resetMarginOptions(ctx);
    (void)bitmapBytes;
    result = d == 1 ? static_cast<LONG>(row->revision) : 0;
    if (id != 56 && id != 50) OptSet(ctx, opt::kdmPresetNo, kNoPreset);
  } while (false);
  if (code != 0) StatSetError(call, code);

  if (result == -1) {
    std::memcpy(ctx->settings, block, blockBytes);
    if (chapters) std::memcpy(view->chapters, chapters, view->chapterBytes);
    if (changed) std::memset(changed, 0, StatChangedBytes(view->level));
    // What was stored during the call is stored again as it was.
    StoreSaveWorkKeys(ctx);
    journal.Restore(ctx);
  }
  SysFreeWiped(block);
  delete[] chapters;
  return result;
}

LONG QryGetStatus(StatusSessionView* view, DWORD id, BYTE* record, DWORD size, DWORD revision) {
  if (view == nullptr || view->ctx == nullptr || view->ctx->settings == nullptr) return -1;
  const StatItemRow* row = QryFindStatusItem(id, view->level);
  if (row == nullptr) return Fail(view, kStatErrGeneral), -1;
  if (!row->enabled) return Fail(view, kStatErrUnsupported), -1;
  const StatItemOps* ops = StatOpsOf(row);
  if (ops->get == nullptr) return -1;
  const DWORD c = StatCompareRevision(id, row->revision, revision);
  if (record != nullptr && c != 2) {
    const DWORD needed = NeededBytes(id, LayoutRevision(row, revision));
    if (size == kStatSizeOfRevision) size = needed;
    if (size < needed) return Fail(view, kStatErrNoRecord), -1;
  }
  if (record == nullptr) size = 0;

  CallPrinter printer(view->ctx, 0);
  if (!printer.open()) return Fail(view, kStatErrGeneral), -1;
  StatusCall call{view->ctx, view, id, record, size, revision, nullptr, 0};
  const LONG before = StatGetError(call);
  StatSetError(call, kStatErrGeneral);
  LONG result = -1;
  if (c == 2) {
    StatSetError(call, kStatErrRevision);
  } else {
    result = ops->get(call);
    if (record != nullptr) WriteRevision(record, c == 1 ? revision : row->revision);
  }
  if (result != -1) StatSetError(call, before);
  return result;
}
