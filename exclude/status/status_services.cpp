// The record helpers, the services the item handlers share, and the default
// table of session-layer services.
#include <cstring>

#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/optionkeys/option_keys.h"
#include "common/rules/rule_eval.h"
#include "common/rules/rule_transacts.h"
#include "common/storage/stored_options.h"
#include "common/tables/option_key.h"
#include "common/validators/option_validation.h"
#include "exclude/caps/cap_table.h"
#include "exclude/query/query_devmode.h"
#include "exclude/query/query_session.h"
#include "exclude/query/query_support.h"
#include "exclude/status/status_journal.h"
#include "exclude/status/status_session.h"

// --- Record helpers ---------------------------------------------------------------------

namespace {

// The order of the tests keeps the arithmetic from wrapping: `offset` is known to be within the
// size before it is subtracted, and offset + bytes is never formed. With a 32-byte record, offset
// 30 and 4 bytes, 4 is more than the 2 left and the access is refused.
bool Fits(const StatusCall& call, UINT offset, UINT bytes) {
  return call.record != nullptr && offset <= call.size && bytes <= call.size - offset;
}

}  // namespace

// Little-endian whatever the alignment of the offset, since the value is put together from single
// bytes. A field outside the record reads as 0, which a caller cannot tell from a stored 0.
DWORD StatGetU32(const StatusCall& call, UINT offset) {
  if (!Fits(call, offset, 4)) return 0;
  const BYTE* p = call.record + offset;
  // The top byte is widened to DWORD before its shift so that a set bit 31 does not land in the
  // sign bit of an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}

void StatPutU32(StatusCall& call, UINT offset, DWORD value) {
  if (!Fits(call, offset, 4)) return;
  BYTE* p = call.record + offset;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(value >> (8 * i));
}

// The cast back to SHORT restores the sign: bytes FE FF give 0xFFFE, which is -2.
SHORT StatGetI16(const StatusCall& call, UINT offset) {
  if (!Fits(call, offset, 2)) return 0;
  const BYTE* p = call.record + offset;
  return static_cast<SHORT>(p[0] | (p[1] << 8));
}

void StatPutI16(StatusCall& call, UINT offset, SHORT value) {
  if (!Fits(call, offset, 2)) return;
  call.record[offset] = static_cast<BYTE>(value);
  call.record[offset + 1] = static_cast<BYTE>(static_cast<WORD>(value) >> 8);
}

// `out` must have room for `slot` bytes. At most slot - 1 characters are copied and the result is
// terminated, even when the record's text fills its slot without a zero. A slot that does not fit
// in the record gives an empty string.
void StatGetText(const StatusCall& call, UINT offset, UINT slot, char* out) {
  if (out == nullptr || slot == 0) return;
  UINT n = 0;
  if (Fits(call, offset, slot))
    while (n + 1 < slot && call.record[offset + n] != 0) {
      out[n] = static_cast<char>(call.record[offset + n]);
      ++n;
    }
  out[n] = 0;
}

void StatPutText(StatusCall& call, UINT offset, UINT slot, const char* text) {
  if (!Fits(call, offset, slot) || slot == 0) return;
  BYTE* p = call.record + offset;
  // Clearing the whole slot first supplies the terminator and leaves no bytes of an older, longer
  // text behind; a null `text` therefore stores an empty one.
  std::memset(p, 0, slot);
  if (text == nullptr) return;
  UINT n = 0;
  while (n + 1 < slot && text[n] != 0) {
    const BYTE c = static_cast<BYTE>(text[n]);
    if (IsDBCSLeadByte(c)) {
      // A double-byte character goes in whole or not at all, with a byte left for the terminator.
      // In a slot of 8, a lead byte at 5 fills 5 and 6 and leaves 7 zero; at 6 its trail byte
      // would take the last place, so the text ends there.
      if (n + 2 >= slot || text[n + 1] == 0) break;
      p[n] = c;
      p[n + 1] = static_cast<BYTE>(text[n + 1]);
      n += 2;
      continue;
    }
    p[n++] = c;
  }
}

// --- Shared services ------------------------------------------------------------------

DWORD StatLevel(const StatusCall& call) { return call.session ? call.session->level : 0; }

void StatSetError(StatusCall& call, LONG code) {
  if (call.session == nullptr || call.session->lastError == nullptr) return;
  // Up to level 8 the code is dropped and the store keeps its earlier value, so a caller at those
  // levels sees only the failing return value.
  if (static_cast<LONG>(call.session->level) <= 8) return;
  *call.session->lastError = code;
}

LONG StatGetError(const StatusCall& call) {
  return call.session && call.session->lastError ? *call.session->lastError : 0;
}

LONG StatCapBuffer(StatusCall& call, DWORD capId, void* buffer, DWORD size) {
  StatusServices& s = StatServices();
  if (s.capability == nullptr || call.session == nullptr) return -1;
  return s.capability(call.session, capId, buffer, size);
}

LONG StatCap(StatusCall& call, DWORD capId) { return StatCapBuffer(call, capId, nullptr, 0); }

// Both 0 and the failure answer -1 count as absent.
bool StatCapPresent(StatusCall& call, DWORD capId) {
  const LONG v = StatCap(call, capId);
  return v != 0 && v != -1;
}

int StatAllowed(DriverContext* ctx, WORD option, DWORD value) {
  return ValIsValueAllowed(option, value, ctx) == 1 ? 1 : 0;
}

DWORD StatRaw(const DriverContext* ctx, WORD option) { return static_cast<DWORD>(OptGetRaw(ctx, option)); }

void StatStore(DriverContext* ctx, WORD option, DWORD value) { OptSetRaw(ctx, option, value); }

// The walk goes on past the first match to the end of the chain, because more than one node may
// carry the same option id; nodes of other options are passed over.
void StatRunOption(DriverContext* ctx, WORD option) {
  const DescOptionNode* node = DescFindOptionNode(option, ctx);
  for (; node != nullptr; node = DescNodeNext(node))
    if (DescNodeOptionId(node) == option) RuleRunOptionTransact(node, ctx);
}

// Without an entry in the table the plain description lookup stands in, whereas the two queries
// below answer 0.
const DescOptionNode* StatFindNode(DriverContext* ctx, WORD option) {
  StatusServices& s = StatServices();
  return s.findNode ? s.findNode(ctx, option) : DescFindOptionNode(option, ctx);
}

int StatOptionUsable(DriverContext* ctx, WORD option) {
  StatusServices& s = StatServices();
  return s.optionUsable ? s.optionUsable(ctx, option) : 0;
}

int StatItemAvailable(DriverContext* ctx, WORD option, WORD value, int mode) {
  StatusServices& s = StatServices();
  return s.itemAvailable ? s.itemAvailable(ctx, option, value, mode) : 0;
}

void StatSaveKey(StatusCall& call, WORD option) {
  if (OptionKey* key = OptFindKey(call.ctx, option)) {
    // Noted before the save, so that a journal open on this thread can write the key again in
    // Restore.
    StatKeyJournal::Note(option, 0);
    StoreSaveKey(call.ctx->printer, call.ctx, key, nullptr);
  }
}

// --- The journal of stored keys -------------------------------------------------------------

namespace {

constexpr WORD kActionFieldFirst = 211;
// The innermost journal open on this thread, or null; the static functions do nothing to a journal
// when there is none.
thread_local StatKeyJournal* tJournal = nullptr;

void SaveAction(DriverContext* ctx) {
  if (OptionKey* first = OptFindKey(ctx, kActionFieldFirst))
    StoreSavePackedKeys(ctx->printer, ctx, first, kVtU16, TEXT("kdmAction"));
}

}  // namespace

// Journals nest like a stack: each remembers the one before it and its destructor makes that one
// current again. They must end in reverse order on the thread that began them, and an inner
// journal's notes are not passed to the outer.
StatKeyJournal::StatKeyJournal() : outer_(tJournal) { tJournal = this; }
StatKeyJournal::~StatKeyJournal() {
  StatFreeQualityEntry(entry_);
  tJournal = outer_;
}

bool StatKeyJournal::KeepQualityEntry(DriverContext* ctx, int n) {
  StatKeyJournal* j = tJournal;
  if (j == nullptr || j->entry_ != nullptr) return true;  // the state before the set is kept once
  bool ok = false;
  j->entry_ = StatKeepQualityEntry(ctx, n, &ok);
  return ok;
}

void StatKeyJournal::Note(WORD option, int kind) {
  StatKeyJournal* j = tJournal;
  if (j == nullptr) return;
  // Option and kind together make a note, so repeated saves of one key take one place. The search
  // comes before the test for a full journal, so a repeat does not count as an overflow.
  for (UINT i = 0; i < j->count_; ++i)
    if (j->options_[i] == option && j->kinds_[i] == kind) return;
  if (j->count_ == kMax) {
    j->overflow_ = true;
    return;
  }
  j->options_[j->count_] = option;
  j->kinds_[j->count_++] = static_cast<BYTE>(kind);
}

// The quality entry goes back first. The keys are then saved from `ctx` as it stands, so the other
// settings must already hold their wanted values when this is called.
void StatKeyJournal::Restore(DriverContext* ctx) {
  if (entry_) StatRestoreQualityEntry(ctx, entry_);
  for (UINT i = 0; i < count_; ++i) {
    if (kinds_[i] == 1) {
      SaveAction(ctx);
    } else if (OptionKey* key = OptFindKey(ctx, options_[i])) {
      StoreSaveKey(ctx->printer, ctx, key, nullptr);
    }
  }
  // More keys than the journal holds: every stored section again.
  if (overflow_) {
    StoreSaveDocumentSections(ctx->printer, ctx);
    StoreSavePrinterSection(ctx->printer, ctx);
  }
}

// The action fields are stored as one packed value, so a single note under the first field's id
// stands for all of them.
void StatSaveActionField(DriverContext* ctx) {
  StatKeyJournal::Note(kActionFieldFirst, 1);
  SaveAction(ctx);
}

// --- Default session-layer services ------------------------------------------------------

namespace {

// A caller that asks for full access may get a handle with default access instead, and the handle
// does not tell which.
HANDLE DefaultOpenPrinter(DriverContext* ctx, int full) {
  HANDLE printer = nullptr;
  if (full) {
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (QryOpenContextPrinter(ctx, &printer, &defaults)) return printer;
  }
  return QryOpenContextPrinter(ctx, &printer, nullptr) ? printer : nullptr;
}

const DescOptionNode* DefaultFindNode(DriverContext* ctx, WORD option) {
  return QryFindOptionNode(option, ctx);
}

int DefaultOptionUsable(DriverContext* ctx, WORD option) { return QryIsOptionUsable(option, ctx); }

int DefaultItemAvailable(DriverContext* ctx, WORD option, WORD value, int mode) {
  return QryIsItemAvailable(option, value, mode, ctx);
}

void DefaultMergeDevmode(DriverContext* ctx) { QryMergeDevmode(ctx, nullptr, 0); }

LONG DefaultProfileCount(DriverContext* ctx) { return QryProfileCount(ctx); }

int DefaultChaptersDiffer(DriverContext* ctx, const BYTE* a, const BYTE* b, DWORD) {
  QryProfileChapterBlock block{};
  block.listA = a;
  block.listB = b;
  // A failed operation answers 0, the same as lists that do not differ.
  return QryProfileChapterOp(ctx, 6, &block) && block.b[2] != 0 ? 1 : 0;
}

// A capability of the session as KELPDrvGetCaps answers it; a buffer holds as
// many elements as its size gives room for.
LONG SessionCapability(StatusSessionView* view, DWORD capId, void* buffer, DWORD size) {
  const DWORD each = QryCapElementBytes(capId);
  // Only whole elements count: 10 bytes with elements of 4 give room for 2. An element size of 0
  // gives no room rather than a division by zero, and without a buffer the query's default room
  // applies.
  const DWORD room = buffer ? (each ? size / each : 0) : CapQuery().room;
  return QryCapabilityOfSession(view->handle, capId, buffer, room);
}

}  // namespace

StatusServices StatDefaultServices() {
  StatusServices s{};
  s.capability = SessionCapability;
  s.openPrinter = DefaultOpenPrinter;
  s.findNode = DefaultFindNode;
  s.optionUsable = DefaultOptionUsable;
  s.itemAvailable = DefaultItemAvailable;
  s.mergeDevmode = DefaultMergeDevmode;
  s.resetMarginOptions = QryResetMarginOptions;
  s.reevaluateResolution = QryReevaluateResolution;
  s.profileCount = DefaultProfileCount;
  s.chaptersDiffer = DefaultChaptersDiffer;
  return s;
}

// One table for the whole process, handed out by reference: an entry replaced here is what the
// wrappers above call from then on.
StatusServices& StatServices() {
  static StatusServices services = StatDefaultServices();
  return services;
}
