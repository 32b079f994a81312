/*
 * Turns the raw bytes of a description into statements, one per call. Opening sets a cursor (next
 * byte and bytes left) and a table of lead bytes; each later step moves that cursor forward and
 * nothing moves it back. DescReadStatement looks for a starting `*`, gathers keyword and words by
 * character class, and leaves the value to ReadValue, which tracks quotes and brackets to find its
 * end. After a malformed statement the next call goes on from where the cursor stopped.
 */
#include "common/description/desc_reader.h"

#include "common/description/desc_char_class.h"

namespace {
// The result is an int so that -1 for the end of the text differs from a byte 0xFF.
int Peek(const DescReader* r) { return r->left ? *r->next : -1; }

// Does not check `left`: at 0 it would wrap round to about 4 GB, so callers first make sure that a
// byte is there.
void Skip(DescReader* r) {
  ++r->next;
  --r->left;
}

// One bit per byte value: 0x81 is looked up in leadBytes[16], bit 1.
bool IsLeadByte(const DescReader* r, uint8_t b) { return (r->leadBytes[b >> 3] >> (b & 7)) & 1; }

// Passes over the rest of a line, up to (not including) its line end.
void SkipLine(DescReader* r) {
  for (int b = Peek(r); b >= 0 && !DescIsLineEnd(static_cast<uint8_t>(b)); b = Peek(r)) Skip(r);
}

void SkipBlanks(DescReader* r) {
  for (int b = Peek(r); b >= 0 && DescIsBlank(static_cast<uint8_t>(b)); b = Peek(r)) Skip(r);
}

// Why a byte could not be appended: the part is too long, or memory ran out.
int AppendFailure(const DescTextBuffer* b) {
  // Judges by the buffer as it stands, so it has meaning only straight after a failed append.
  return DescBufferFull(b) ? kDescStatusTooLong : kDescStatusNoMemory;
}

// Collects the bytes of one class.
int ReadRun(DescReader* r, DescTextBuffer* out, uint8_t cls) {
  // A run may be empty and still counts as read; callers check the length where a word is
  // required.
  for (int b = Peek(r); b >= 0 && DescIsClass(static_cast<uint8_t>(b), cls); b = Peek(r)) {
    if (!DescBufferAppend(out, static_cast<char>(b))) return AppendFailure(out);
    Skip(r);
  }
  return kDescStatusRead;
}

// Parentheses may stand inside braces, but not braces inside parentheses, and neither may stand
// bare inside quotes. So `{(a)}` is read and `({a})` is malformed.
int ReadValue(DescReader* r, DescTextBuffer* value) {
  bool quoted = false;
  int parens = 0;
  int braces = 0;
  for (;;) {
    uint8_t b;
    if (DescReadByte(r, &b) != kDescStatusRead)
      return quoted || parens || braces ? kDescStatusMalformed : kDescStatusRead;
    // Tested before the append, so the line end that closes the value is consumed but not stored,
    // while one inside quotes or brackets falls through and is kept.
    if (DescIsLineEnd(b) && !quoted && !parens && !braces) return kDescStatusRead;
    if (!DescBufferAppend(value, static_cast<char>(b))) return AppendFailure(value);
    if (IsLeadByte(r, b)) {
      // The trail byte of a double-byte character is never a delimiter.
      uint8_t trail;
      if (DescReadByte(r, &trail) == kDescStatusRead && !DescBufferAppend(value, static_cast<char>(trail)))
        return AppendFailure(value);
      continue;
    }
    switch (b) {
      case '"':
        quoted = !quoted;
        break;
      case '(':
        // 64 open parentheses are accepted; the 65th makes the value malformed.
        if (quoted || parens == kDescMaxNesting) return kDescStatusMalformed;
        ++parens;
        break;
      case ')':
        if (quoted || !parens) return kDescStatusMalformed;
        --parens;
        break;
      case '{':
        if (quoted || parens || braces == kDescMaxNesting) return kDescStatusMalformed;
        ++braces;
        break;
      case '}':
        if (quoted || parens || !braces) return kDescStatusMalformed;
        --braces;
        break;
      case '%':
        // Outside quotes `%` is an ordinary character. Inside, the next byte is stored here
        // without reaching the switch, so `"a%"b"` is one string and its middle quote does not
        // close it.
        if (quoted) {
          uint8_t escaped;
          if (DescReadByte(r, &escaped) != kDescStatusRead || DescIsLineEnd(escaped))
            return kDescStatusMalformed;
          if (!DescBufferAppend(value, static_cast<char>(escaped))) return AppendFailure(value);
        }
        break;
      default:
        break;
    }
  }
}
}  // namespace

void DescReaderOpenMemory(DescReader* reader, const void* bytes, uint32_t size) {
  *reader = DescReader{};
  // The bytes are not copied, and a null pointer gives an empty reader whatever the size.
  reader->base = static_cast<const uint8_t*>(bytes);
  reader->next = reader->base;
  reader->left = bytes ? size : 0;
  // Filled once per open, so that testing a byte later costs a table lookup instead of a system
  // call.
  for (int b = 0; b < 256; ++b)
    if (IsDBCSLeadByte(static_cast<BYTE>(b)))
      reader->leadBytes[b >> 3] |= static_cast<uint8_t>(1u << (b & 7));
}

bool DescReaderOpenFile(DescReader* reader, LPCWSTR path, FILETIME* lastWrite) {
  *reader = DescReader{};
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  // INVALID_FILE_SIZE can also be the genuine low half of a size, so only GetLastError tells a
  // failure. A nonzero high half is refused because the cursor counts in 32 bits.
  if ((size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0 || size == 0 ||
      (lastWrite && !GetFileTime(file, nullptr, nullptr, lastWrite))) {
    CloseHandle(file);
    return false;
  }
  if (size <= kDescReadWholeLimit) {
    HGLOBAL copy = GlobalAlloc(GMEM_FIXED, size);
    DWORD read = 0;
    // A short read counts as a failure, so a truncated text is not parsed.
    const bool whole = copy && ReadFile(file, copy, size, &read, nullptr) && read == size;
    CloseHandle(file);
    if (!whole) {
      if (copy) GlobalFree(copy);
      return false;
    }
    DescReaderOpenMemory(reader, copy, size);
    // Set after DescReaderOpenMemory, which clears the whole reader and would lose the pointer
    // that DescReaderClose needs.
    reader->copy = copy;
    return true;
  }
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  // The mapping keeps the file open by itself, and the view in turn keeps the mapping, so both
  // handles can go early.
  CloseHandle(file);
  if (!mapping) return false;
  void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  CloseHandle(mapping);
  if (!view) return false;
  DescReaderOpenMemory(reader, view, size);
  reader->view = view;
  return true;
}

// A reader opened over a caller's bytes has neither pointer set, so those bytes are not freed.
// Clearing the reader makes a second close do nothing.
void DescReaderClose(DescReader* reader) {
  if (reader->view) UnmapViewOfFile(reader->view);
  if (reader->copy) GlobalFree(reader->copy);
  *reader = DescReader{};
}

int DescReadByte(DescReader* reader, uint8_t* byte) {
  if (!reader->left) return kDescStatusEnd;
  *byte = *reader->next;
  Skip(reader);
  return kDescStatusRead;
}

int DescReadStatement(DescStatement* st, DescReader* r) {
  DescStatementClear(st);

  // Only a `*` in the first column starts a statement; other lines are passed over.
  for (;;) {
    uint8_t b;
    if (DescReadByte(r, &b) != kDescStatusRead) return kDescStatusEnd;
    if (b == '*') {
      // Only peeked at, because any other byte here is the first of the keyword.
      if (Peek(r) != '%') break;
      SkipLine(r);
    } else if (!DescIsLineEnd(b)) {
      // Not done when the byte was itself a line end, since that would pass over the whole next
      // line.
      SkipLine(r);
    }
  }

  if (int status = ReadRun(r, &st->keyword, kDescKeyword); status != kDescStatusRead) return status;
  if (!st->keyword.length) return kDescStatusMalformed;
  int b = Peek(r);
  // A keyword directly followed by a line end or the end of the text is a complete statement;
  // after anything else a colon is required.
  if (b < 0) return kDescStatusRead;
  if (DescIsLineEnd(static_cast<uint8_t>(b))) {
    Skip(r);
    return kDescStatusRead;
  }

  // In `*CommandString 5: "x"` the option becomes `5`, the colon ends the loop with the qualifier
  // empty, and the value is `"x"` with its quotes. A third word would stand where the colon is
  // expected and make the statement malformed.
  DescTextBuffer* words[] = {&st->option, &st->qualifier};
  for (DescTextBuffer* word : words) {
    SkipBlanks(r);
    if (Peek(r) == ':') break;
    if (int status = ReadRun(r, word, kDescOption); status != kDescStatusRead) return status;
    if (!word->length) return kDescStatusMalformed;
  }
  SkipBlanks(r);
  if (Peek(r) != ':') return kDescStatusMalformed;
  Skip(r);

  SkipBlanks(r);
  return ReadValue(r, &st->value);
}
