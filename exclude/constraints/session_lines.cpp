// The command text of a session: the lines of what the session set, the feed
// direction kept in step with stapling and punching, and the change list with
// the new command base after a value was applied.
#include <cstring>

#include "common/context/driver_context.h"
#include "common/devmode/constraint_resolver.h"
#include "common/sys/memory.h"
#include "common/tables/pjl_variables.h"
#include "exclude/constraints/session.h"
#include "exclude/constraints/values.h"
#include "exclude/pjl/command_text.h"

namespace {

// Shortens the text to an earlier length and puts the NUL back there, so a half-written line
// leaves no trace.
void CutBack(ExcText* text, INT32 mark) {
  text->length = mark;
  if (text->bytes) text->bytes[mark] = 0;
}

int AppendRaw(ExcText* text, const char* s) { return ExcTextAppend(text, s); }

// A NUL-terminated copy of a text's bytes in use; null without memory.
char* CopyText(const ExcText& text, UINT* length) {
  // The reported length counts the NUL, as the session's baseLength and changeLength do.
  const UINT n = static_cast<UINT>(text.length) + 1;
  char* copy = static_cast<char*>(SysAllocZero(n));
  if (!copy) return nullptr;
  if (text.length > 0) std::memcpy(copy, text.bytes, static_cast<size_t>(text.length));
  copy[n - 1] = 0;
  if (length) *length = n;
  return copy;
}

}  // namespace

// Writes one variable's line with its value as a word. On failure the text is cut back to where it
// began and -1 returned; an option without a description node adds nothing and counts as success.
int ExcEmitEnumLine(ExcText* text, ExcSession* session, const PjlVariable* variable, INT32 value) {
  const INT32 mark = text->length;
  if (variable->flags & kPjlFromDescription) {
    const DescOptionNode* node =
        ExcFindOptionNode(session->context, static_cast<DWORD>(variable->optionId), variable->subId);
    if (!node) return 0;
    if (AppendRaw(text, ExcNodeCommandBefore(node)) ||
        ExcAppendNodeValue(text, session->context, node, value, variable->kind) ||
        AppendRaw(text, ExcNodeCommandAfter(node))) {
      CutBack(text, mark);
      return -1;
    }
    return 0;
  }
  if (AppendRaw(text, "@PJL SET ") || ExcAppendVariableName(text, session, variable, value) ||
      AppendRaw(text, " = ") || ExcAppendEnumWord(text, session, variable, value) ||
      AppendRaw(text, " \r\n")) {
    CutBack(text, mark);  // the variable gets no line
    return -1;
  }
  int index = -1;
  ExcFindValueRecordText(session, variable, value, 0, nullptr, false, &index);
  // A value record can bring further lines with it. They follow the main line, and only once that
  // line is complete.
  if (index >= 0) ExcEmitLinkedLines(text, TblPjlValuesOf(*variable)->records[index].lines);
  return 0;
}

// The counterpart of ExcEmitEnumLine for other kinds: the value is written as a number, and no
// linked lines follow.
int ExcEmitValueLine(ExcText* text, ExcSession* session, const PjlVariable* variable, INT32 value) {
  if (variable->flags & kPjlFromDescription) {
    const INT32 mark = text->length;
    const DescOptionNode* node =
        ExcFindOptionNode(session->context, static_cast<DWORD>(variable->optionId), variable->subId);
    if (!node) return 0;
    if (AppendRaw(text, ExcNodeCommandBefore(node)) ||
        ExcAppendNodeValue(text, session->context, node, value, variable->kind) ||
        AppendRaw(text, ExcNodeCommandAfter(node))) {
      CutBack(text, mark);
      return -1;
    }
    return 0;
  }
  const INT32 mark = text->length;
  if (AppendRaw(text, "@PJL SET ") || AppendRaw(text, variable->name ? variable->name : "") ||
      AppendRaw(text, " = ") || ExcAppendNumber(text, session, variable, value) || AppendRaw(text, " \r\n")) {
    CutBack(text, mark);
    return -1;
  }
  return 0;
}

// Walks the slots in order and writes a line for each touched option that has a job-command
// variable, directly or through its alias. A line that fails is left out without failing the
// whole.
int ExcEmitTouchedLines(ExcText* text, ExcSession* session) {
  if (!session || !session->touched) return -1;
  BYTE emitted[kExcSlotCount] = {};
  for (DWORD i = 0; i < kExcSlotCount; ++i) {
    if (!session->touched[i]) continue;
    DWORD slot = i;
    const PjlVariable* v = ExcFindVariableByOption(i + 1, kPjlJobCommand, session->context);
    if (!v) {
      const DWORD alias = ExcMapOptionAlias(i + 1);
      if (alias == 0 || alias > kExcSlotCount) continue;
      v = ExcFindVariableByOption(alias, kPjlJobCommand, session->context);
      if (!v) continue;
      // Slots are ids less one, so an alias of id 20 would move to slot 19. The value is then read
      // from the alias's slot, not from the touched one.
      slot = alias - 1;
    }
    // An option and its alias can both be touched; this keeps their shared variable to one line.
    if (emitted[slot]) continue;
    emitted[slot] = 1;
    if (v->kind == kPjlEnumerated || v->kind == kPjlTwoState)
      ExcEmitEnumLine(text, session, v, session->values[slot]);
    else
      ExcEmitValueLine(text, session, v, session->values[slot]);
  }
  if (ExcTextAppendChar(text, 0) != 0) return -1;
  return 0;
}

// Returns 0 only when the request itself names the feed variable, which tells ExcBuildChangeList
// to leave the base alone; otherwise 1. Nothing is written unless option 62 or 63 was touched and
// the base has a feed line.
int ExcUpdateForceFeedLine(ExcText* text, ExcSession* session, const char* requested, int emit) {
  if (!ExcIsTouched(session, 63) && !ExcIsTouched(session, 62)) return 1;
  char baseValue[kExcTokenSize];
  bool inBase = false;
  ExcFindSetLine(session->base, kPjlFeedVariable, baseValue, &inBase);
  if (!inBase) return 1;
  if (requested) {
    char name[kExcTokenSize], value[kExcTokenSize];
    if (ExcParseSetLine(requested, name, value) > 0 && std::strcmp(name, kPjlFeedVariable) == 0) {
      // The feed direction is not the caller's to change.
      if (std::strcmp(value, baseValue) != 0) ExcEmitSetLine(text, kPjlFeedVariable, baseValue);
      return 0;
    }
  }
  // Tries directions 0 and 1 and takes the first that passes; d ends as 2 when neither does, and
  // that index then picks the word.
  int d = 0;
  while (d < 2 && !ExcTestForceFeed(session, d)) ++d;
  if (emit == 1) {
    // ExcEmitTouchedLines ends its text with a NUL. It has to go first, or the feed line would lie
    // behind the end of the string.
    if (text->length > 0 && text->bytes[text->length - 1] == 0) --text->length;
    ExcEmitSetLine(text, kPjlFeedVariable, TblGetPjlFeedWord(static_cast<UINT>(d)));
  }
  return 1;
}

// Settles the options by the rules, writes them as a block of lines, compares that with the base
// to get the change list, and then merges it into a new base. The comparison must come before the
// merge, since it needs the old base. Returns 1 with a change list, 0 without one and -1 on
// failure.
int ExcBuildChangeList(ExcSession* session, const char* requested, int applyKind) {
  if (!session || !session->context) return -1;
  if (applyKind != 2) {
    RuleResolveConstraints(session->context);
    ExcValidateTouched(session);
    // The punch option is synced after validation and before the read-back, so the values recorded
    // for the session include its effect.
    if (applyKind == 3) ExcSyncPunchOption(session);
    ExcReadBackTouched(session, 1);
  }
  ExcText text{};
  if (ExcTextInit(&text) != 0) return -1;
  int result = 0;
  char* newBlock = nullptr;
  if (ExcEmitTouchedLines(&text, session) != 0) result = -1;
  if (result == 0) {
    ExcUpdateForceFeedLine(&text, session, requested, 1);
    // The block is copied because the same text buffer is emptied and reused for the comparison
    // and again for the merge.
    newBlock = CopyText(text, nullptr);
    if (!newBlock) result = -1;
  }
  if (result == 0) {
    CutBack(&text, 0);
    // A change list that could not be written whole is not handed out.
    if (ExcDiffLines(&text, session->base, newBlock, requested) != 0) result = -1;
    // With emit 0 no computed direction is written; only a request for a different feed direction
    // adds a line, restoring the base's value for the caller.
    const int feed = result == 0 ? ExcUpdateForceFeedLine(&text, session, requested, 0) : 0;
    if (result == 0 && text.length > 0) {
      UINT length = 0;
      char* change = CopyText(text, &length);
      if (!change) {
        result = -1;
      } else {
        SysFree(session->change);
        session->change = change;
        session->changeLength = length;
        result = 1;
      }
    }
    if (feed != 0 && result != -1) {
      // The new base; when it cannot be kept the old one stays (a change list
      // already handed out still matches it).
      CutBack(&text, 0);
      if (ExcMergeCommandBase(&text, session->base, newBlock, requested) != 0) {
        // A line of the new base could not be written: the old base stays and
        // no change list is handed out for it.
        ExcClearChangeList(session);
        result = -1;
      } else if (text.length == 0) {
        // A merge that leaves no lines means no base at all: null with length 0, not an empty
        // string of length 1.
        SysFree(session->base);
        session->base = nullptr;
        session->baseLength = 0;
      } else if (char* merged = CopyText(text, nullptr)) {
        SysFree(session->base);
        session->base = merged;
        session->baseLength = static_cast<UINT>(text.length) + 1;
      } else {
        result = -1;
      }
    }
  }
  SysFree(newBlock);
  ExcTextFree(&text);
  return result;
}
