// The in-memory INI engine of settings files: a file is read once into
// memory, its section found once, keys looked up with a moving cursor; a new
// section text is built in a buffer and the file is rewritten once.
//
// File text: the file's bytes (8-bit, ANSI code page) and one zero byte. A
// line ends with LF; a value also ends at CR. Section text: a pointer into a
// file text at the line after a section's header; the section ends at the
// next line that begins with "[" or at the end of the text. Keys are compared
// byte by byte without regard to ASCII case, section names without regard to
// case (SetFileSameName), neither trimmed: "[ name]" and "key = value" match
// nothing.
//
// Settings files come from outside: every walk stays inside the text, a
// cursor that does not lie inside its section is taken as 0, and a file
// larger than kIniTextMaxBytes is not read.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

struct DriverContext;

// Files larger than this are refused as unreadable.
inline constexpr DWORD kIniTextMaxBytes = 16u * 1024 * 1024;
// Name buffers (section and key names converted to ANSI).
inline constexpr int kIniNameBytes = 522;

// The whole file as a file text (free it with SetFileFreeText), or null. The
// path must have ":" as its second character; any other path gives null
// without touching the disk. A missing file reads as an empty text and is not
// created. Null when the file (or its folder) cannot be opened or read whole.
char* SetFileReadWhole(const WCHAR* path);
// Frees a file text; 1.
int SetFileFreeText(char* text);

// The section name of a name as the files hold it (at most capacity - 1
// characters): what a header cannot hold, what the readers trim (a blank at
// either end) and a character the ANSI code page lacks are each written as
// "," and a mark ("[" ",(", "]" ",)", a blank at either end ",_", any other
// ",x" and four hex digits); everything else stays. Two names without a comma
// never share a section name, and a section name maps to itself. FALSE (and
// an empty output) for a null or empty name or one whose form does not fit.
BOOL SetFileSanitizeSection(const WCHAR* name, WCHAR* out, DWORD capacity);

// Whether `n` bytes of `text` spell the section name `name` (8-bit, of at
// least `n` bytes): without regard to case, as the profile functions compare
// names (ASCII letters byte by byte, others as characters), so that a name
// that differs only in case finds its section. False at a zero byte or a
// line end of `text` within the `n` bytes.
bool SetFileSameName(const char* text, const char* name, DWORD n);

// The section text of the first section whose header is "[" name "]"
// (whatever follows "]" on the header line is skipped), or null.
const char* SetFileFindSection(const WCHAR* name, const char* text);

// Looks a key up in a section text from the cursor on, wrapping once around
// the section. On a match the value (up to CR, LF or the end, at most
// capacity - 1 bytes, cut after a whole character) goes into `out` as UTF-16,
// the cursor moves to the line after the match and the number of bytes copied
// is returned (0 for an empty value). Otherwise `out` receives the default (at
// most capacity - 1 characters) and its length is returned; the cursor becomes
// 0 when the search ran off the section's end twice (or the section text is
// null) and keeps its value when the search came back to its starting line.
WORD SetFileGetValue(const WCHAR* key, const WCHAR* fallback, WCHAR* out, WORD capacity, const char* section,
                     DWORD* cursor);

// The lines of one section text by key name, made once for the many keys a
// load looks up in it: a lookup through the index answers exactly as
// SetFileGetValue on the same text and cursor, without walking the section
// for each key (a load of every key stays linear in the section's size). The
// text must stay as it is while the index is used.
class IniSectionIndex {
 public:
  explicit IniSectionIndex(const char* section);
  const char* section() const { return section_; }
  // As SetFileGetValue(key, fallback, out, capacity, section(), cursor).
  WORD GetValue(const WCHAR* key, const WCHAR* fallback, WCHAR* out, WORD capacity, DWORD* cursor) const;

 private:
  struct Line {
    std::string name;  // the bytes before the line's first "=", A-Z as a-z
    DWORD position;
  };
  const char* section_;
  DWORD length_ = 0;
  std::vector<Line> lines_;    // by name, then by position
  std::vector<DWORD> starts_;  // where each line of the section starts
};
// The key's value as a decimal number (optional sign, digits up to the first
// other character), or the default when the key is missing or empty or the
// number does not fit 32 bits.
INT SetFileGetInt(const WCHAR* key, INT fallback, const char* section, DWORD* cursor);

// The output buffer of a section text: a zero-filled block that grows as
// text is appended (up to kIniOutMaxBytes), and the write position. A buffer
// that could not grow is marked failed and takes no further text.
inline constexpr DWORD kIniOutInitialBytes = 32768;
inline constexpr DWORD kIniOutMaxBytes = 4u * 1024 * 1024;
struct IniOutBuffer {
  char* data;
  DWORD capacity;
  DWORD position;
  BOOL failed;
};
// FALSE when the first block cannot be allocated.
BOOL PathIniOutInit(IniOutBuffer* out);
void PathIniOutFree(IniOutBuffer* out);

// Appends "[" name "]" CR LF (nothing for an empty name). 1, or 0 when an
// argument is null or the buffer failed.
int SetFileBeginSection(IniOutBuffer* out, const WCHAR* name);
// Appends key "=" value CR LF (nothing for an empty key; a null value is
// empty). 1, or 0 when the buffer or key is null or the buffer failed.
int SetFileAppendKey(IniOutBuffer* out, const WCHAR* key, const WCHAR* value);

// The start of the header line of section `name` (ANSI) inside a text of
// `length` bytes, or null. `extent` (when given) receives the section's
// length from its header line to the next line that begins with "[" (or the
// end of the text).
const char* SetFileLocateSection(const char* name, const char* text, DWORD length, DWORD* extent);

// Replaces section `name` of the file (or adds it) by `length` bytes of
// prepared section text: the file becomes the new section followed by the old
// file without its old section (other sections keep their order and bytes;
// only the first of two same-named sections is replaced). The new file is
// written beside the old one and renamed over it; the read and the replace
// hold the INI-write lock, so no other writer's key falls between them.
// FALSE when an argument is null, the old file exists but cannot be read
// whole, the lock cannot be had, or the new file cannot be written; then the
// context's last error holds the system's error code and the old file is
// unchanged.
BOOL SetFileWriteSection(DriverContext* ctx, const WCHAR* path, const WCHAR* name, const char* text,
                         DWORD length);
// The same for the section whose header holds `ansi` byte for byte (a name
// as an earlier build wrote it, not mapped again).
BOOL SetFileWriteSectionAs(DriverContext* ctx, const WCHAR* path, const char* ansi, const char* text,
                           DWORD length);
