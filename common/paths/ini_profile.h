// The driver's INI access through the system's profile functions. Every
// write holds the INI-write lock (common/sys/ini_write_lock.h). Every
// section name is first written into a 261-character buffer in its section
// form (SetFileSanitizeSection: "[" and "]", blanks at either end, control
// characters and characters outside the code page written with a comma and a
// mark), so that every printer name names one section of its own. A section
// name whose form does not fit that buffer, and an empty section name, are
// refused: nothing is read or written.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32.h"

// GetPrivateProfileIntW; the default when the section is refused.
UINT SysIniReadInt(const WCHAR* section, const WCHAR* key, INT fallback, const WCHAR* file);
// GetPrivateProfileStringW's length. When the section is refused, the default
// (at most size - 1 characters) is copied into the zero-filled output and its
// length returned.
DWORD SysIniReadString(const WCHAR* section, const WCHAR* key, const WCHAR* fallback, WCHAR* out, DWORD size,
                       const WCHAR* file);
// The section holds a key in the file (FALSE when the section is refused).
BOOL SysIniHasSection(const WCHAR* section, const WCHAR* file);
// WritePrivateProfileStringW (null key: the section goes, null value: the key
// goes), then a flush of the file's profile cache; 0 when the section is
// refused.
BOOL SysIniWriteString(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file);
// The same, keeping the file's last-write time as it was. A missing file is
// created empty first.
BOOL SysIniWriteKeepTime(const WCHAR* section, const WCHAR* key, const WCHAR* value, const WCHAR* file);

// Keys written into one INI file together, each as SysIniWriteString would
// write it (a key already in its section takes the new value in its place, a
// new key goes to the section's end, in the order added), but with one read
// and one write of each section instead of a rewrite of the file per key. The
// sections keep their entry lines only (as the profile functions list them).
class SysIniBatch {
 public:
  // False when memory runs out (the batch then writes nothing).
  bool Add(const WCHAR* section, const WCHAR* key, const WCHAR* value);
  // Writes every section added to `file`, then flushes the file's profile
  // cache. FALSE when a section name is refused, a section could not be read
  // or written, or memory ran out while adding.
  BOOL Write(const WCHAR* file);

 private:
  using Text = std::basic_string<WCHAR>;
  struct Section {
    Text name;
    std::vector<Text> keys, values;
  };
  std::vector<Section> sections_;
  std::unordered_map<Text, size_t> where_;  // section name -> its place in sections_
  bool failed_ = false;
};

// One section of an INI file read once through the profile functions, its
// keys then looked up in memory: a list of many numbered keys costs one read
// of the file, not one per key. Keys match as the profile functions match them
// (without case, blanks around the name dropped); the first of two equal keys
// counts; a value loses the blanks around it and a pair of matching quotes.
class SysIniSection {
 public:
  // FALSE when the section name is refused, or the section could not be read
  // whole or memory ran out (nothing is found then).
  BOOL Read(const WCHAR* section, const WCHAR* file);
  // The value of `key` (at most size - 1 characters, zero-filled output), or
  // the default; its length, as SysIniReadString answers.
  DWORD Get(const WCHAR* key, const WCHAR* fallback, WCHAR* out, DWORD size) const;

 private:
  using Text = std::basic_string<WCHAR>;
  std::unordered_map<Text, Text> values_;  // upper-cased key -> value
};

// The character after the next line feed of an 8-bit text (or the terminator
// when there is none) and the number of characters passed, the line feed
// included.
const char* StrNextLine(const char* text, DWORD* count);

// The section name as the wrappers use it (SetFileSanitizeSection). FALSE
// (and an empty buffer) when the name is empty or its form is longer than 260
// characters.
BOOL PathIniSectionName(WCHAR (&buffer)[MAX_PATH + 1], const WCHAR* section);
// A name as the profile functions named its section before brackets had
// forms of their own: "[" and "]" as commas, nothing else changed (an empty
// buffer when the name does not fit). TRUE when the name holds a bracket.
BOOL PathIniBracketsAsCommas(WCHAR (&buffer)[MAX_PATH + 1], const WCHAR* name);
