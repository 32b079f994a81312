/*
 * Turns description text into a parse state by reading one statement at a time and handing it to
 * the dispatcher, whose status decides whether the loop goes on. A malformed or not understood
 * statement costs only itself and a note, while a refusal set by a handler, an overlong statement
 * or lack of memory discards the whole state. The buffer, whole-description and file entry points
 * narrow down to the same loop, adding the emptiness check and the file handling on the way. The
 * version probe runs its own loop over the reader and builds no parse state.
 */
#include "common/description/desc_parse.h"

#include <cstdio>
#include <cstring>

#include "common/description/desc_dispatch.h"
#include "common/text/text_convert.h"

namespace {

// Statements left out are noted one by one up to this count; the rest are
// counted in one last note.
constexpr int kMaxLeftOutNotes = 100;

// The notes of the statements a parse leaves out, with the line each began on.
// Lines are counted once over the whole text, so the notes keep the parse
// linear in the size of the description.
class LeftOut {
 public:
  explicit LeftOut(const DescReader* reader) : counted_(reader->base), end_(reader->base) {}

  // The statement read from `from` on (where the reader stood before it).
  void Note(DescParseState* state, const DescReader* reader, const uint8_t* from, const DescStatement& st,
            bool malformed) {
    // Bounds the search in StartOf to the bytes this statement consumed.
    end_ = reader->next;
    if (noted_ == kMaxLeftOutNotes) {
      ++more_;
      return;
    }
    ++noted_;
    // A malformed statement with no bytes left after it was cut off by the end of the text.
    const bool cut = malformed && reader->left == 0;
    char text[256];
    // Each name is cut to 64 bytes, and snprintf ends the line at the buffer size, so long names
    // cannot overrun `text`.
    std::snprintf(text, sizeof text, "line %u: *%.64s%s%.64s%s%.64s left out: %s", LineOf(StartOf(from)),
                  st.keyword.bytes ? st.keyword.bytes : "", st.option.length ? " " : "",
                  st.option.length ? st.option.bytes : "", st.qualifier.length ? " " : "",
                  st.qualifier.length ? st.qualifier.bytes : "",
                  cut         ? "the file ends inside it"
                  : malformed ? "it is malformed"
                              : "it is not understood");
    DescAddNote(state, text);
  }

  // Call once, after the last statement: with 103 statements left out, 100 have their own note and
  // this adds "and 3 more". A block name still set here means that no CloseUI cleared it.
  void Finish(DescParseState* state) const {
    char text[160];
    if (more_) {
      std::snprintf(text, sizeof text, "and %u more statements left out", more_);
      DescAddNote(state, text);
    }
    if (state->openName) {
      std::snprintf(text, sizeof text, "the file ends inside the block of *%.64s (no *CloseUI)",
                    state->openName);
      DescAddNote(state, text);
    }
  }

 private:
  // Where the statement read from `from` on begins: the first `*` at the start
  // of a line that does not start a comment, as the reader finds it.
  const uint8_t* StartOf(const uint8_t* from) const {
    // `from` is taken as the start of a line. For a blank line, a `*%` comment and then `*Name`,
    // the loop passes the first two and returns the `*` of the third line; if no such line turns
    // up, `from` itself stands in.
    const uint8_t* p = from;
    while (p < end_) {
      if (*p == '*' && !(p + 1 < end_ && p[1] == '%')) return p;
      while (p < end_ && *p != '\n' && *p != '\r') ++p;
      while (p < end_ && (*p == '\n' || *p == '\r')) ++p;
    }
    return from;
  }
  uint32_t LineOf(const uint8_t* at) {
    // Counting resumes where the last note stopped, so positions must come in text order. Only
    // '\n' counts, which makes a CR LF pair one line.
    for (; counted_ < at; ++counted_)
      if (*counted_ == '\n') ++line_;
    return line_;
  }

  const uint8_t* counted_;
  const uint8_t* end_;
  uint32_t line_ = 1;
  int noted_ = 0;
  uint32_t more_ = 0;
};

}  // namespace

DescParseState* DescParseReader(DescReader* reader, int* refusal) {
  int why = kDescAccepted;
  DescStatement st;
  // If either allocation fails, `state` is null and the status skips the loop, which ends in
  // kDescRefusedNoMemory below.
  DescParseState* state = DescStatementInit(&st) ? DescCreateParseState() : nullptr;
  int status = state ? kDescStatusRead : kDescStatusNoMemory;
  LeftOut leftOut(reader);
  while (status == kDescStatusRead || status == kDescStatusMalformed) {
    const uint8_t* from = reader->next;
    status = DescReadStatement(&st, reader);
    // Taken before dispatch, because the dispatcher's result replaces `status` and may be
    // kDescStatusMalformed too. The flag lets the note tell bad syntax from a statement no handler
    // accepted.
    const bool malformed = status == kDescStatusMalformed;
    if (status == kDescStatusRead) status = DescDispatchStatement(state, &st);
    // Ending here, before the note is made, keeps the refusing statement from being noted as left
    // out. The cause survives in `state->refusal`, which is therefore tested ahead of `status`
    // after the loop.
    if (state && state->refusal) status = kDescStatusEnd;  // a handler refused the whole description
    if (state && status == kDescStatusMalformed) leftOut.Note(state, reader, from, st, malformed);
  }
  DescStatementFree(&st);
  if (state) leftOut.Finish(state);
  if (state && state->refusal)
    why = state->refusal;
  else if (status == kDescStatusTooLong)
    why = kDescRefusedLongStatement;
  else if (status != kDescStatusEnd)
    why = kDescRefusedNoMemory;
  if (refusal) *refusal = why;
  if (why != kDescAccepted) {
    DescFreeParseState(state);
    return nullptr;
  }
  // Rule names serve lookups during the parse; an accepted state is handed over without them.
  DescClearRuleNames(state);
  return state;
}

DescParseState* DescParseBuffer(const void* bytes, uint32_t size, int* refusal) {
  DescReader reader;
  DescReaderOpenMemory(&reader, bytes, size);
  return DescParseReader(&reader, refusal);
}

DescParseState* DescParseWhole(const void* bytes, uint32_t size, int* refusal) {
  DescParseState* state = DescParseBuffer(bytes, size, refusal);
  // Either an option node or a version text is enough to pass. The state is freed before the
  // refusal code replaces kDescAccepted.
  if (state && !state->header->firstNode && !state->header->version[0]) {
    DescFreeParseState(state);
    if (refusal) *refusal = kDescRefusedNothing;
    return nullptr;
  }
  return state;
}

DescParseState* DescParseFile(LPCWSTR path, int* refusal) {
  DescReader reader;
  if (!DescReaderOpenFile(&reader, path)) {
    if (refusal) *refusal = kDescRefusedUnreadable;
    return nullptr;
  }
  // Nothing has been read yet, so `left` is the size of the whole file. The reader is closed after
  // the parse because the parse reads its bytes.
  DescParseState* state = DescParseWhole(reader.base, reader.left, refusal);
  DescReaderClose(&reader);
  return state;
}

const char* DescRefusalText(int refusal) {
  switch (refusal) {
    case kDescAccepted:
      return "";
    case kDescRefusedUnreadable:
      return "the file cannot be read or is empty";
    case kDescRefusedNoMemory:
      return "memory ran out";
    case kDescRefusedNothing:
      return "it states no option and no FileVersion: not a model description";
    case kDescRefusedLongStatement:
      return "a statement is longer than 1 MB";
    case kDescRefusedLongRules:
      return "its rule programs grow beyond what a compiled description holds (Judges copy the Judges "
             "they name)";
    default:
      return "refused";
  }
}

namespace {
int ProbeReader(DescReader* reader, WCHAR* version) {
  DescStatement st;
  if (!DescStatementInit(&st)) return 0;
  int found = 0;
  // Starting as malformed just lets the loop begin. Malformed statements are passed over, and any
  // status other than these two ends the search.
  for (int status = kDescStatusMalformed;
       !found && (status == kDescStatusRead || status == kDescStatusMalformed);) {
    status = DescReadStatement(&st, reader);
    if (status == kDescStatusRead && std::strcmp(st.keyword.bytes, "FileVersion") == 0) {
      StrAnsiToWide(version, st.value.bytes, 15);
      found = 1;
    }
  }
  DescStatementFree(&st);
  return found;
}
}  // namespace

int DescProbeFileVersion(LPCWSTR path, WCHAR* version) {
  DescReader reader;
  if (!DescReaderOpenFile(&reader, path)) return 0;
  int found = ProbeReader(&reader, version);
  DescReaderClose(&reader);
  return found;
}

// As in DescParseBuffer, the bytes stay the caller's and the reader is not closed.
int DescProbeBufferVersion(const void* bytes, uint32_t size, WCHAR* version) {
  DescReader reader;
  DescReaderOpenMemory(&reader, bytes, size);
  return ProbeReader(&reader, version);
}
