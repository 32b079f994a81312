#include <algorithm>
#include <cstring>

#include "common/paths/ini_profile.h"
#include "common/paths/ini_text.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"
#include "common/text/text_convert.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first `n` bytes of `line` equal `name` without regard to case. The
// line's terminator never equals a byte of the name, so the comparison stops
// at the end of the text.
bool SameBytes(const char* line, const char* name, DWORD n) {
  for (DWORD i = 0; i < n; ++i)
    if (Lower(line[i]) != Lower(name[i])) return false;
  return true;
}

// A UTF-16 name as ANSI in a name buffer; FALSE when it is null or empty.
bool AnsiName(char (&buffer)[kIniNameBytes], const WCHAR* name) {
  buffer[0] = 0;
  if (!name || !name[0]) return false;
  StrWideToAnsi(buffer, name, kIniNameBytes);
  return buffer[0] != 0;
}

// Length of a section text: up to the next line that begins with "[".
DWORD SectionLength(const char* section) {
  DWORD n = 0;
  while (section[n] && section[n] != '[') {
    DWORD line = 0;
    StrNextLine(section + n, &line);
    n += line;
  }
  return n;
}

// `n` bytes cut back so that no double-byte character is split.
DWORD WholeCharacters(const char* text, DWORD n) {
  DWORD i = 0;
  while (i < n) {
    DWORD step = IsDBCSLeadByte(static_cast<BYTE>(text[i])) && text[i + 1] ? 2 : 1;
    if (i + step > n) break;
    i += step;
  }
  return i;
}

// The character has a form of its own in the ANSI code page (not "?", not a
// look-alike of best fit).
bool InCodePage(WCHAR c) {
  char bytes[8];
  BOOL lost = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &c, 1, bytes, sizeof bytes, nullptr, &lost);
  return n > 0 && !lost;
}

WORD GiveDefault(const WCHAR* fallback, WCHAR* out, WORD capacity) {
  std::memset(out, 0, capacity * sizeof(WCHAR));
  DWORD n = SysTextLength(fallback);
  if (n > static_cast<DWORD>(capacity - 1)) n = capacity - 1;
  if (n) std::memcpy(out, fallback, n * sizeof(WCHAR));
  return static_cast<WORD>(n);
}

}  // namespace

char* SetFileReadWhole(const WCHAR* path) {
  if (!SysHasDrive(path)) return nullptr;
  // Reading never creates a file: a missing one reads as an empty text.
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_FILE_NOT_FOUND ? static_cast<char*>(SysAllocZero(1)) : nullptr;
  char* text = nullptr;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(h, &size) && size.QuadPart >= 0 && size.QuadPart <= kIniTextMaxBytes) {
    const DWORD n = static_cast<DWORD>(size.QuadPart);
    text = static_cast<char*>(SysAllocZero(n + 1));
    DWORD got = 0;
    if (text && n && (!ReadFile(h, text, n, &got, nullptr) || got != n)) {
      SysFree(text);
      text = nullptr;
    }
  }
  CloseHandle(h);
  return text;
}

int SetFileFreeText(char* text) {
  SysFree(text);
  return 1;
}

BOOL SetFileSanitizeSection(const WCHAR* name, WCHAR* out, DWORD capacity) {
  if (!out || capacity == 0) return FALSE;
  out[0] = 0;
  if (!name || !name[0]) return FALSE;
  // A header cannot hold a bracket or a line break, the readers trim blanks
  // at both ends of a name, and a character the code page lacks reaches an
  // 8-bit file as "?". Each such character is written as a comma and a mark
  // of which it is: "[" ",(", "]" ",)", a blank at either end ",_", any other
  // ",x" and four hex digits. No printer name holds a comma, so two names
  // never meet in one section, and a name written so stays as it is.
  const DWORD length = SysTextLength(name);
  DWORD first = 0, last = length;
  while (first < length && name[first] == TEXT(' ')) ++first;
  while (last > first && name[last - 1] == TEXT(' ')) --last;
  static const char hex[] = "0123456789ABCDEF";
  DWORD used = 0;
  auto put = [&](char mark, WCHAR c) {
    const DWORD n = mark == 'x' ? 6 : 2;
    if (used + n >= capacity) return false;
    out[used++] = TEXT(',');
    out[used++] = static_cast<WCHAR>(mark);
    if (n == 6)
      for (int shift = 12; shift >= 0; shift -= 4) out[used++] = static_cast<WCHAR>(hex[(c >> shift) & 0xF]);
    return true;
  };
  for (DWORD i = 0; i < length; ++i) {
    const WCHAR c = name[i];
    bool fits = true;
    if (c == TEXT(' ') && (i < first || i >= last)) {
      fits = put('_', c);
    } else if (c == TEXT('[')) {
      fits = put('(', c);
    } else if (c == TEXT(']')) {
      fits = put(')', c);
    } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && !InCodePage(c))) {
      fits = put('x', c);
    } else if (used + 1 < capacity) {
      out[used++] = c;
    } else {
      fits = false;
    }
    if (!fits) {
      out[0] = 0;
      return FALSE;
    }
  }
  out[used] = 0;
  return TRUE;
}

bool SetFileSameName(const char* text, const char* name, DWORD n) {
  bool ascii = true;
  for (DWORD i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(name[i]);
    if (a == 0 || a == '\n' || a == '\r' || b == 0) return false;
    ascii = ascii && a < 0x80 && b < 0x80;
  }
  if (ascii) return SameBytes(text, name, n);
  // Letters beyond ASCII (or a double-byte character's trail byte) compare
  // as characters, so that a name differing only in case is the same name.
  if (n >= static_cast<DWORD>(kIniNameBytes)) return false;
  WCHAR first[kIniNameBytes], second[kIniNameBytes];
  const int a = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), first, kIniNameBytes - 1);
  const int b = MultiByteToWideChar(CP_ACP, 0, name, static_cast<int>(n), second, kIniNameBytes - 1);
  if (a <= 0 || b <= 0) return false;
  first[a] = second[b] = 0;
  return lstrcmpiW(first, second) == 0;
}

const char* SetFileFindSection(const WCHAR* name, const char* text) {
  char ansi[kIniNameBytes];
  if (!text || !AnsiName(ansi, name)) return nullptr;
  const DWORD n = static_cast<DWORD>(std::strlen(ansi));
  for (const char* line = text; *line; line = StrNextLine(line, nullptr))
    if (line[0] == '[' && SetFileSameName(line + 1, ansi, n) && line[1 + n] == ']')
      return StrNextLine(line, nullptr);
  return nullptr;
}

namespace {

// The value of a matching line (the key's `n` bytes and "=" at its start)
// into `out`.
WORD TakeValue(const char* line, DWORD n, const WCHAR* fallback, WCHAR* out, WORD capacity) {
  const char* value = line + n + 1;
  DWORD v = 0;
  while (value[v] && value[v] != '\r' && value[v] != '\n') ++v;
  if (v > static_cast<DWORD>(capacity - 1)) v = WholeCharacters(value, capacity - 1);
  // The value's bytes with a terminator, then converted.
  char* copy = static_cast<char*>(SysAllocZero(v + 1));
  if (!copy) return GiveDefault(fallback, out, capacity);
  std::memcpy(copy, value, v);
  std::memset(out, 0, capacity * sizeof(WCHAR));
  StrAnsiToWide(out, copy, capacity);
  SysFree(copy);
  return static_cast<WORD>(v);
}

}  // namespace

WORD SetFileGetValue(const WCHAR* key, const WCHAR* fallback, WCHAR* out, WORD capacity, const char* section,
                     DWORD* cursor) {
  if (!out || capacity == 0) return 0;
  if (!section) {
    if (cursor) *cursor = 0;
    return GiveDefault(fallback, out, capacity);
  }
  char name[kIniNameBytes];
  if (!cursor || !AnsiName(name, key)) return GiveDefault(fallback, out, capacity);
  const DWORD n = static_cast<DWORD>(std::strlen(name));
  const DWORD length = SectionLength(section);
  const DWORD start = *cursor <= length ? *cursor : 0;
  DWORD pos = start;
  bool wrapped = false;
  for (;;) {
    if (pos >= length) {
      if (wrapped) {
        *cursor = 0;
        return GiveDefault(fallback, out, capacity);
      }
      wrapped = true;
      pos = 0;
    }
    if (wrapped && pos == start) return GiveDefault(fallback, out, capacity);
    const char* line = section + pos;
    DWORD lineBytes = 0;
    StrNextLine(line, &lineBytes);
    if (lineBytes > n && SameBytes(line, name, n) && line[n] == '=') {
      *cursor = pos + lineBytes;
      return TakeValue(line, n, fallback, out, capacity);
    }
    pos += lineBytes;
  }
}

IniSectionIndex::IniSectionIndex(const char* section) : section_(section) {
  if (!section) return;
  DWORD n = 0;
  while (section[n] && section[n] != '[') {
    DWORD bytes = 0;
    StrNextLine(section + n, &bytes);
    starts_.push_back(n);
    if (const void* eq = std::memchr(section + n, '=', bytes)) {
      std::string name(section + n, static_cast<const char*>(eq));
      for (char& c : name) c = Lower(c);
      lines_.push_back(Line{std::move(name), n});
    }
    n += bytes;
  }
  length_ = n;
  std::stable_sort(lines_.begin(), lines_.end(),
                   [](const Line& a, const Line& b) { return a.name < b.name; });
}

WORD IniSectionIndex::GetValue(const WCHAR* key, const WCHAR* fallback, WCHAR* out, WORD capacity,
                               DWORD* cursor) const {
  if (!out || capacity == 0) return 0;
  if (!section_ || !cursor) return SetFileGetValue(key, fallback, out, capacity, section_, cursor);
  char ansi[kIniNameBytes];
  if (!AnsiName(ansi, key)) return GiveDefault(fallback, out, capacity);
  const DWORD start = *cursor <= length_ ? *cursor : 0;
  // A name with "=" in it, or a cursor inside a line: the walk itself.
  if (std::strchr(ansi, '=') ||
      (start < length_ && !std::binary_search(starts_.begin(), starts_.end(), start)))
    return SetFileGetValue(key, fallback, out, capacity, section_, cursor);
  std::string name(ansi);
  for (char& c : name) c = Lower(c);
  const auto [first, last] = std::equal_range(lines_.begin(), lines_.end(), Line{name, 0},
                                              [](const Line& a, const Line& b) { return a.name < b.name; });
  if (first == last) {
    // The walk ran through the whole section: from its end back to a start
    // at the end, it ran off the end twice.
    if (start == length_) *cursor = 0;
    return GiveDefault(fallback, out, capacity);
  }
  // The first line at or after the cursor, else the first of the section.
  auto hit = std::find_if(first, last, [start](const Line& l) { return l.position >= start; });
  if (hit == last) hit = first;
  const char* line = section_ + hit->position;
  DWORD lineBytes = 0;
  StrNextLine(line, &lineBytes);
  *cursor = hit->position + lineBytes;
  return TakeValue(line, static_cast<DWORD>(name.size()), fallback, out, capacity);
}

INT SetFileGetInt(const WCHAR* key, INT fallback, const char* section, DWORD* cursor) {
  WCHAR text[11];
  if (SetFileGetValue(key, TEXT(""), text, 11, section, cursor) == 0) return fallback;
  // A number beyond 32 bits is no value of this format.
  const LONGLONG v = StrParseDecimal(text);
  return v >= -0x80000000ll && v <= 0x7FFFFFFFll ? static_cast<INT>(v) : fallback;
}
