/*
 * Reads and writes INI files through the Windows profile functions, turning section names into a
 * storable form first and holding a write lock around changes. Single reads and writes go straight
 * to the profile call. SysIniSection instead loads a section once and answers lookups from memory,
 * so later changes to the file show only after another Read. SysIniBatch collects values and then
 * writes each section it touches back in one call. Both share the helpers that split entry lines,
 * so keys match the same way in each.
 */
#include "common/paths/ini_profile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "common/paths/ini_text.h"
#include "common/sys/ini_write_lock.h"
#include "common/sys/path_join.h"

// "A[1]" becomes "A,1,". FALSE covers both a name without brackets and one that does not fit.
BOOL PathIniBracketsAsCommas(WCHAR (&buffer)[MAX_PATH + 1], const WCHAR* name) {
  buffer[0] = 0;
  if (!SysCopyWhole(buffer, MAX_PATH + 1, name)) return FALSE;
  BOOL bracket = FALSE;
  for (WCHAR* p = buffer; *p; ++p)
    if (*p == TEXT('[') || *p == TEXT(']')) *p = TEXT(','), bracket = TRUE;
  return bracket;
}

BOOL PathIniSectionName(WCHAR (&buffer)[MAX_PATH + 1], const WCHAR* section) {
  return SetFileSanitizeSection(section, buffer, MAX_PATH + 1);
}

UINT SysIniReadInt(const WCHAR* section, const WCHAR* key, INT fallback, const WCHAR* file) {
  WCHAR name[MAX_PATH + 1];
  if (!PathIniSectionName(name, section)) return static_cast<UINT>(fallback);
  return GetPrivateProfileIntW(name, key, fallback, file);
}

DWORD SysIniReadString(const WCHAR* section, const WCHAR* key, const WCHAR* fallback, WCHAR* out, DWORD size,
                       const WCHAR* file) {
  WCHAR name[MAX_PATH + 1];
  if (!PathIniSectionName(name, section)) {
    if (!out || size == 0) return 0;
    // The fallback is delivered as the profile call would do it: cut to size - 1 characters and
    // terminated by the zeros written here. Ten characters into a buffer of 8 give 7.
    std::memset(out, 0, size * sizeof(WCHAR));
    DWORD n = SysTextLength(fallback);
    if (n > size - 1) n = size - 1;
    if (n) std::memcpy(out, fallback, n * sizeof(WCHAR));
    return n;
  }
  return GetPrivateProfileStringW(name, key, fallback, out, size, file);
}

BOOL SysIniHasSection(const WCHAR* section, const WCHAR* file) {
  WCHAR name[MAX_PATH + 1];
  WCHAR probe[8] = {};
  // Eight characters are enough, since even a truncated read returns a count above 0. A section
  // header without entries gives 0 and so counts as missing.
  return PathIniSectionName(name, section) && GetPrivateProfileSectionW(name, probe, 8, file) > 0;
}

BOOL SysIniWriteString(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file) {
  WCHAR name[MAX_PATH + 1];
  if (!PathIniSectionName(name, section)) return FALSE;
  SysIniWriteScope lock;
  if (!lock.held()) return FALSE;
  BOOL ok = WritePrivateProfileStringW(name, key, value, file);
  // All-null names make Windows flush its cached copy of the file. The result was taken before,
  // because this call's own answer says nothing about the write.
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
  return ok;
}

BOOL SysIniWriteKeepTime(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file) {
  // Held from reading the time to restoring it, so no other writer's change gets the old time.
  // SysIniWriteString takes the lock again inside, so the lock must allow nesting on one thread.
  SysIniWriteScope lock;
  if (!lock.held()) return FALSE;
  FILETIME written{};
  bool known = false;
  // OPEN_ALWAYS creates a missing file, whose time is then the moment of creation. The handle
  // shares nothing and must be closed before the profile call opens the file.
  HANDLE h = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    known = GetFileTime(h, nullptr, nullptr, &written) != FALSE;
    CloseHandle(h);
  }
  BOOL ok = SysIniWriteString(section, key, value, file);
  if (known) {
    h = CreateFileW(file, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      SetFileTime(h, nullptr, nullptr, &written);
      CloseHandle(h);
    }
  }
  return ok;
}

// The count includes the line feed: "ab\ncd" gives 3 and a pointer to "cd". At the end of the text
// the count is 0 and the pointer stays on the terminator, so a loop has to stop on the count.
const char* StrNextLine(const char* text, DWORD* count) {
  DWORD n = 0;
  if (text) {
    // strchr stops at the line feed or at the terminator, whichever comes first.
    const char* end = std::strchr(text, '\n');
    n = static_cast<DWORD>(end ? end - text + 1 : std::strlen(text));
  }
  if (count) *count = n;
  return text ? text + n : nullptr;
}

namespace {

using IniText = std::basic_string<WCHAR>;

bool IsSpace(WCHAR c) { return c == ' ' || c == '\t'; }

// A key as the profile functions match it: spaces around it dropped, letters
// compared without case.
IniText KeyOf(const WCHAR* line, size_t length) {
  size_t end = 0;
  while (end < length && line[end] != '=') ++end;
  size_t begin = 0;
  while (begin < end && IsSpace(line[begin])) ++begin;
  while (end > begin && IsSpace(line[end - 1])) --end;
  IniText key(line + begin, end - begin);
  // Only a to z are folded; other letters must match as they are spelled.
  for (WCHAR& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<WCHAR>(c - 'a' + 'A');
  return key;
}

// The entry lines of a section ("key=value", in file order); false when the
// section could not be read whole.
bool ReadSectionLines(const WCHAR* name, const WCHAR* file, std::vector<IniText>& lines) {
  // The room the last section of this thread needed: the same few large
  // sections are read again and again, each read a walk of the section.
  thread_local DWORD fitted = 4096;
  // Doubles the room until the section fits, up to 16,777,216 characters. Beyond that the read
  // fails, so no caller takes a part for the whole.
  for (DWORD size = fitted; size <= (1u << 24); size *= 2) {
    // Only the first n + 1 characters, which the call writes, are read.
    std::unique_ptr<WCHAR[]> buffer(new WCHAR[size]);
    const DWORD n = GetPrivateProfileSectionW(name, buffer.get(), size, file);
    // A truncated read returns size - 2, so with 4096 characters a count of 4094 is tried again
    // with 8192, even if the section happened to fit exactly.
    if (n + 2 >= size) continue;  // cut short: read again with more room
    fitted = size;
    for (DWORD at = 0; at < n && buffer[at];) {
      DWORD end = at;
      while (end < n && buffer[end]) ++end;
      lines.emplace_back(buffer.get() + at, end - at);
      at = end + 1;
    }
    return true;
  }
  return false;
}

// The value of an entry line as the profile functions give it: blanks around
// it dropped, then a pair of matching quotes.
IniText ValueOf(const IniText& line) {
  size_t begin = line.find(static_cast<WCHAR>('='));
  if (begin == IniText::npos) return IniText();
  ++begin;
  size_t end = line.size();
  while (begin < end && (IsSpace(line[begin]) || line[begin] == '\r')) ++begin;
  while (end > begin && (IsSpace(line[end - 1]) || line[end - 1] == '\r')) --end;
  // The length check keeps a lone quote from counting as both ends. Blanks inside the quotes
  // survive, because trimming is done before the quotes are removed.
  if (end - begin >= 2 && (line[begin] == '"' || line[begin] == '\'') && line[end - 1] == line[begin]) {
    ++begin;
    --end;
  }
  return line.substr(begin, end - begin);
}

}  // namespace

BOOL SysIniSection::Read(const WCHAR* section, const WCHAR* file) {
  values_.clear();
  WCHAR name[MAX_PATH + 1];
  if (!PathIniSectionName(name, section) || !file) return FALSE;
  try {
    std::vector<IniText> lines;
    // A missing section reads as no lines and gives TRUE with nothing stored; FALSE means that the
    // read itself failed.
    if (!ReadSectionLines(name, file, lines)) return FALSE;
    for (const IniText& line : lines) {
      if (line.find(static_cast<WCHAR>('=')) == IniText::npos) continue;
      values_.emplace(KeyOf(line.data(), line.size()), ValueOf(line));
    }
    return TRUE;
  } catch (const std::bad_alloc&) {
    // Drops the entries gathered so far, so a failed read never leaves half a section to answer
    // from.
    values_.clear();
    return FALSE;
  }
}

DWORD SysIniSection::Get(const WCHAR* key, const WCHAR* fallback, WCHAR* out, DWORD size) const {
  if (!out || size == 0) return 0;
  std::memset(out, 0, size * sizeof(WCHAR));
  const WCHAR* value = fallback;
  DWORD n = SysTextLength(fallback);
  if (key) {
    auto found = values_.find(KeyOf(key, SysTextLength(key)));
    // A key that is present with an empty value gives the empty text; the fallback is only for a
    // key that is not there.
    if (found != values_.end()) {
      value = found->second.c_str();
      n = static_cast<DWORD>(found->second.size());
    }
  }
  if (n > size - 1) n = size - 1;
  if (n) std::memcpy(out, value, n * sizeof(WCHAR));
  return n;
}

bool SysIniBatch::Add(const WCHAR* section, const WCHAR* key, const WCHAR* value) {
  if (failed_) return false;
  if (!section || !key || !value) {
    // The failure sticks: one bad argument or lack of memory makes Write refuse the whole batch
    // before it touches the file.
    failed_ = true;
    return false;
  }
  try {
    // Maps the section to its index in sections_; for a section already known, emplace keeps the
    // old index and no second entry is added.
    auto placed = where_.emplace(Text(section), sections_.size());
    if (placed.second) sections_.push_back(Section{Text(section), {}, {}});
    Section& s = sections_[placed.first->second];
    s.keys.emplace_back(key);
    s.values.emplace_back(value);
    return true;
  } catch (const std::bad_alloc&) {
    // Running out of memory can leave an index without its section or a key without its value, so
    // the lists must not be used afterwards.
    failed_ = true;
    return false;
  }
}

BOOL SysIniBatch::Write(const WCHAR* file) {
  if (failed_) return FALSE;
  // Each section is read and written back whole: no other writer between.
  SysIniWriteScope lock;
  if (!lock.held()) return FALSE;
  BOOL ok = TRUE;
  for (const Section& s : sections_) {
    WCHAR name[MAX_PATH + 1];
    if (!PathIniSectionName(name, s.name.c_str())) {
      ok = FALSE;
      continue;
    }
    try {
      std::vector<IniText> lines;
      // Writing a section replaces all of it, so one that could not be read whole is skipped;
      // otherwise its unread entries would be lost. The other sections are still written.
      if (!ReadSectionLines(name, file, lines)) {
        ok = FALSE;
        continue;
      }
      // The first line of each key takes its new value, as a single write would.
      std::unordered_map<IniText, size_t> at;
      for (size_t i = 0; i < lines.size(); ++i) at.emplace(KeyOf(lines[i].data(), lines[i].size()), i);
      // A key that is there keeps its spelling, as with the profile functions.
      for (size_t k = 0; k < s.keys.size(); ++k) {
        // A new key is given the index its line is about to take. If the batch holds the same key
        // again, it finds that line and replaces it, so the last value wins.
        auto placed = at.emplace(KeyOf(s.keys[k].data(), s.keys[k].size()), lines.size());
        IniText line;
        if (placed.second) {
          line = s.keys[k];
        } else {
          const IniText& old = lines[placed.first->second];
          // A line without "=" is taken whole as the key, since min turns npos into the line's
          // length.
          line = old.substr(0, std::min(old.find(static_cast<WCHAR>('=')), old.size()));
        }
        while (!line.empty() && IsSpace(line.front())) line.erase(line.begin());
        while (!line.empty() && IsSpace(line.back())) line.pop_back();
        line += static_cast<WCHAR>('=');
        line += s.values[k];
        if (placed.second)
          lines.push_back(std::move(line));
        else
          lines[placed.first->second] = std::move(line);
      }
      IniText block;
      for (const IniText& line : lines) {
        block += line;
        block += static_cast<WCHAR>(0);
      }
      // The profile call expects each line to end in a null and the list in one more: "A=1", null,
      // "B=2", null, null.
      block += static_cast<WCHAR>(0);
      if (!WritePrivateProfileSectionW(name, block.c_str(), file)) ok = FALSE;
    } catch (const std::bad_alloc&) {
      ok = FALSE;
    }
  }
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
  return ok;
}
