#include "exclude/pjl/command_text.h"

#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/tables/pjl_variables.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// Calls `visit(name, value, offset, used)` for each line of a block until its
// end or a syntax error; `visit` returns false to stop.
template <typename Visit>
void ForEachLine(const char* block, Visit visit) {
  if (!block) return;
  char name[kExcTokenSize];
  char value[kExcTokenSize];
  for (const char* p = block;;) {
    const int used = ExcParseSetLine(p, name, value);
    if (used <= 0 || !visit(name, value, static_cast<int>(p - block), used)) return;
    p += used;
  }
}

// The lines of a block by name, read once: each name's first line, as
// ExcFindSetLine finds it (lines after one it cannot read are not there).
class LineIndex {
 public:
  explicit LineIndex(const char* block) {
    ForEachLine(block, [&](const char* name, const char* value, int, int) {
      firstOf_.emplace(name, values_.size());  // keeps the first line of a name
      values_.emplace_back(value);
      return true;
    });
  }
  // The value of the name's first line, or null.
  const char* Find(const char* name) const {
    const auto it = firstOf_.find(name);
    return it == firstOf_.end() ? nullptr : values_[it->second].c_str();
  }

 private:
  std::unordered_map<std::string, size_t> firstOf_;
  std::vector<std::string> values_;
};

bool HasControlCharacter(const char* s) {
  for (; *s; ++s) {
    const auto c = static_cast<unsigned char>(*s);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

bool IsJobCommandVariable(const char* name) {
  const TableDescriptor* table = TblGetPjlVarTable();
  const PjlVariable* v = TblRecords<PjlVariable>(table);
  for (UINT64 i = 0; i < table->count; ++i)
    if (v[i].name && std::strcmp(v[i].name, name) == 0) return (v[i].access & kPjlJobCommand) != 0;
  return false;
}

// The caller's requested line, when there is one that reads.
struct Request {
  char name[kExcTokenSize] = {};
  char value[kExcTokenSize] = {};
  bool given = false;
  explicit Request(const char* line) { given = line && ExcParseSetLine(line, name, value) > 0; }
  bool IsFor(const char* n) const { return given && std::strcmp(name, n) == 0; }
};

// Reads a value token into `value` (kExcTokenSize bytes): as ExcScanToken,
// except that a value opening with a double quote that closes on the same
// line runs to the closing quote, blanks inside it included (the driver's own
// jobs write names and font lists so: "KELP Sample"). A value longer than the
// buffer is read whole and kept cut to its first 271 characters; no value
// the vocabulary knows is that long, and the line's other values still count.
const char* ScanValue(char* value, const char* p) {
  p = SkipBlanks(p);
  const char* end = p;
  if (*p == '"') {
    const char* close = p + 1;
    while (*close && *close != '"' && !IsLineEnd(*close)) ++close;
    if (*close == '"') end = close + 1;
  }
  while (*end && !IsBlank(*end) && !IsLineEnd(*end)) ++end;
  const size_t n =
      static_cast<size_t>(end - p) < kExcTokenSize - 1 ? static_cast<size_t>(end - p) : kExcTokenSize - 1;
  std::memcpy(value, p, n);
  value[n] = 0;
  return end;
}

}  // namespace

int ExcTextInit(ExcText* text) {
  text->length = 0;
  text->bytes = static_cast<char*>(GlobalAlloc(GPTR, kExcTextStep));
  text->capacity = text->bytes ? kExcTextStep : 0;
  return text->bytes ? 0 : -1;
}

int ExcTextReserve(ExcText* text, INT32 bytes) {
  if (bytes < 0) return -1;
  const INT64 needed = static_cast<INT64>(text->length) + bytes;
  if (text->capacity >= needed) return 0;
  INT64 capacity = text->capacity;
  while (capacity < needed) capacity += kExcTextStep;
  if (capacity > 0x7FFFFFFF) return -1;
  char* grown = static_cast<char*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(capacity)));
  if (!grown) return -1;
  if (text->bytes) {
    std::memcpy(grown, text->bytes, static_cast<size_t>(text->length));
    GlobalFree(text->bytes);
  }
  text->bytes = grown;
  text->capacity = static_cast<INT32>(capacity);
  return 0;
}

int ExcTextAppend(ExcText* text, const char* s) {
  const size_t n = std::strlen(s);
  if (n > 0x7FFFFFF0 || ExcTextReserve(text, static_cast<INT32>(n + 1)) != 0) return -1;
  std::memcpy(text->bytes + text->length, s, n + 1);
  text->length += static_cast<INT32>(n);
  return 0;
}

int ExcTextAppendChar(ExcText* text, char c) {
  if (ExcTextReserve(text, 1) != 0) return -1;
  text->bytes[text->length++] = c;
  return 0;
}

void ExcTextFree(ExcText* text) {
  if (text->bytes) GlobalFree(text->bytes);
  text->bytes = nullptr;
  text->capacity = text->length = 0;
}

const char* ExcScanToken(char* dest, size_t capacity, const char* src) {
  src = SkipBlanks(src);
  size_t n = 0;
  while (*src && !IsBlank(*src) && !IsLineEnd(*src)) {
    if (n + 1 >= capacity) return nullptr;
    dest[n++] = *src++;
  }
  if (capacity) dest[n] = 0;
  return src;
}

int ExcParseSetLine(const char* text, char* name, char* value) {
  if (!text || !name || !value) return 0;
  name[0] = value[0] = 0;
  const char* p = SkipBlanks(text);
  if (!*p) return 0;
  if (std::strncmp(p, "@PJL", 4) != 0) return -1;
  p = SkipBlanks(p + 4);
  if (std::strncmp(p, "SET", 3) != 0) return -1;
  p = ExcScanToken(name, kExcTokenSize, p + 3);
  if (!p) return -1;
  p = SkipBlanks(p);
  if (*p != '=') return -1;
  p = SkipBlanks(ScanValue(value, p + 1));
  if (p[0] != '\r' || p[1] != '\n') return -1;
  return static_cast<int>(p + 2 - text);
}

int ExcFindSetLine(const char* block, const char* name, char* value, bool* found) {
  value[0] = 0;
  if (found) *found = false;
  int before = 0;
  bool hit = false;
  ForEachLine(block, [&](const char* n, const char* v, int offset, int used) {
    if (std::strcmp(n, name) != 0) {
      before = offset + used;
      return true;
    }
    before = offset;
    std::memcpy(value, v, std::strlen(v) + 1);
    hit = true;
    return false;
  });
  if (found) *found = hit;
  return before;
}

int ExcEmitSetLine(ExcText* text, const char* name, const char* value) {
  if (!name || !value || HasControlCharacter(name) || HasControlCharacter(value)) return -1;
  const INT32 mark = text->length;
  if (ExcTextAppend(text, "@PJL SET ") || ExcTextAppend(text, name) || ExcTextAppend(text, " = ") ||
      ExcTextAppend(text, value) || ExcTextAppend(text, " \r\n")) {
    // A line that could not be written whole is not written at all.
    text->length = mark;
    if (text->bytes) text->bytes[mark] = 0;
    return -1;
  }
  return 0;
}

int ExcEmitLinkedLines(ExcText* text, const PjlLinkedLine* lines) {
  int result = 0;
  for (const PjlLinkedLine* l = lines; l; l = l->next)
    if (l->name && l->value && ExcEmitSetLine(text, l->name, l->value) != 0) result = -1;
  return result;
}

int ExcDiffLines(ExcText* text, const char* base, const char* newBlock, const char* requested) {
  if (!base) return 0;
  const Request request(requested);
  int result = 0;
  try {
    const LineIndex baseLines(base);
    ForEachLine(newBlock, [&](const char* name, const char* value, int, int) {
      const char* baseValue = baseLines.Find(name);
      if (!baseValue) return true;
      const bool forThis = request.IsFor(name);
      const bool requestDiffers = forThis && std::strcmp(request.value, value) != 0;
      const bool changed = std::strcmp(value, baseValue) != 0;
      if (((changed && (!forThis || requestDiffers)) || (!changed && requestDiffers)) &&
          ExcEmitSetLine(text, name, value) != 0)
        result = -1;
      return result == 0;
    });
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return result;
}

int ExcMergeCommandBase(ExcText* text, const char* base, const char* newBlock, const char* requested) {
  const Request request(requested);
  int result = 0;
  try {
    const LineIndex newLines(newBlock);
    ForEachLine(base, [&](const char* name, const char* old, int, int) {
      if (const char* newValue = newLines.Find(name))
        result = ExcEmitSetLine(text, name, newValue);
      else if (request.given && IsJobCommandVariable(name))
        result = ExcEmitSetLine(text, name, request.IsFor(name) ? request.value : old);
      return result == 0;
    });
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return result;
}
