#include "common/install/printer_rename.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/context/context_fields.h"
#include "common/context/driver_context.h"
#include "common/install/install_markers.h"
#include "common/lists/list_files.h"
#include "common/lists/list_keys.h"
#include "common/names/driver_files.h"
#include "common/paths/data_folder.h"
#include "common/paths/ini_profile.h"
#include "common/paths/ini_text.h"
#include "common/paths/user_code_ini.h"
#include "common/storage/fixed_printer_values.h"
#include "common/sys/ini_write_lock.h"
#include "common/sys/locks.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/sys/spooler_info.h"
#include "common/text/text_convert.h"
#include "platform/include/win_spool_enum.h"

namespace {

// A printer's sections set aside while its name's section is another's: a
// comma and a "p" begin no section name a printer's name maps to.
constexpr WCHAR kParkPrefix[] = TEXT(",parked,");
// Characters of a value that names a section.
constexpr DWORD kValueChars = MAX_PATH + 1;

using SectionName = WCHAR[MAX_PATH + 1];
using Text = std::basic_string<WCHAR>;

bool Same(const WCHAR* a, const WCHAR* b) { return a && b && a[0] && lstrcmpiW(a, b) == 0; }
bool Same(const Text& a, const WCHAR* b) { return Same(a.c_str(), b); }

// ---- INI sections by the names the files hold (mapped once, never again)

bool HasSection(const WCHAR* file, const WCHAR* section) {
  WCHAR probe[8] = {};
  return file[0] && section && section[0] && GetPrivateProfileSectionW(section, probe, 8, file) > 0;
}

void ReadValue(const WCHAR* file, const WCHAR* section, const WCHAR* key, WCHAR (&out)[kValueChars]) {
  out[0] = 0;
  if (file[0] && section[0]) GetPrivateProfileStringW(section, key, TEXT(""), out, kValueChars, file);
}

// A key written (null value: removed; null key: the section goes), then the
// file's profile cache flushed.
bool WriteValue(const WCHAR* file, const WCHAR* section, const WCHAR* key, const WCHAR* value) {
  SysIniWriteScope lock;
  if (!lock.held()) return false;
  const BOOL ok = WritePrivateProfileStringW(section, key, value, file);
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
  return ok != FALSE;
}

// Characters enough for any section of `file`, whatever its length: no
// section is longer than the file, and the INI engine reads no larger file.
DWORD SectionChars(const WCHAR* file) {
  DWORD chars = 4096;
  HANDLE h = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return chars;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(h, &size) && size.QuadPart > 0)
    chars = (size.QuadPart < kIniTextMaxBytes ? static_cast<DWORD>(size.QuadPart) : kIniTextMaxBytes) + 16;
  CloseHandle(h);
  return chars;
}

// The key of a section's line (all of it without an "="), upper-cased.
std::basic_string<WCHAR> LineKey(const WCHAR* line, DWORD length) {
  DWORD n = 0;
  while (n < length && line[n] != TEXT('=')) ++n;
  while (n > 0 && (line[n - 1] == TEXT(' ') || line[n - 1] == TEXT('\t'))) --n;
  std::basic_string<WCHAR> key(line, n);
  if (!key.empty()) CharUpperBuffW(key.data(), n);
  return key;
}

bool IsParkName(const WCHAR* name);

// A section under parked name `park` whose own identity is not the one the
// name gives (a file a user may edit can hold one): nothing is set aside over
// it, so that neither identity's lines are taken for the other's.
bool HeldByAnother(const WCHAR* file, const WCHAR* park) {
  WCHAR held[kValueChars] = {};
  ReadValue(file, park, kInstSectionId, held);
  return held[0] && !Same(held, park + lstrlenW(kParkPrefix));
}

// `text` (zero-ended lines of `got` characters) followed by the lines of
// section `to` whose keys it lacks, so that putting it in place of `to`
// loses none of what only `to` held. False when `to` cannot be read whole.
bool WithTargetsOwnLines(const WCHAR* file, const WCHAR* to, const WCHAR* text, DWORD got, DWORD chars,
                         std::basic_string<WCHAR>& out) {
  out.assign(text, got);
  if (!HasSection(file, to)) return true;
  auto* held = static_cast<WCHAR*>(SysAllocZero((chars + 1) * sizeof(WCHAR)));
  if (!held) return false;
  const DWORD heldGot = GetPrivateProfileSectionW(to, held, chars, file);
  const bool whole = heldGot < chars - 2;
  if (whole && heldGot > 0) {
    std::unordered_set<std::basic_string<WCHAR>> keys;
    for (DWORD at = 0; at < got && text[at];) {
      const DWORD length = static_cast<DWORD>(std::char_traits<WCHAR>::length(text + at));
      keys.insert(LineKey(text + at, length));
      at += length + 1;
    }
    for (DWORD at = 0; at < heldGot && held[at];) {
      const DWORD length = static_cast<DWORD>(std::char_traits<WCHAR>::length(held + at));
      if (keys.insert(LineKey(held + at, length)).second) out.append(held + at, length).push_back(0);
      at += length + 1;
    }
  }
  SysFree(held);
  return whole;
}

// Section `from` of the file put in place of section `to`, key lines as they
// stand, and `from` gone unless `keep`. Nothing for a file without section
// `from`; false when the file cannot be written. Set aside under a parked
// name that already holds a section (of the same identity: a parked name is
// the identity's), the lines of that section whose keys `from` lacks stay,
// so that nothing set aside before is lost.
bool MoveIniSection(const WCHAR* file, const WCHAR* from, const WCHAR* to, bool keep = false) {
  if (!file[0] || Same(from, to) || !HasSection(file, from)) return true;
  const DWORD chars = SectionChars(file);
  auto* text = static_cast<WCHAR*>(SysAllocZero((chars + 1) * sizeof(WCHAR)));
  if (!text) return false;
  const DWORD got = GetPrivateProfileSectionW(from, text, chars, file);
  std::basic_string<WCHAR> merged;
  bool ok = got > 0 && got < chars - 2;
  if (ok && IsParkName(to))
    ok = !HeldByAnother(file, to) && WithTargetsOwnLines(file, to, text, got, chars, merged);
  else if (ok)
    merged.assign(text, got);
  if (ok) {
    merged.push_back(0);
    SysIniWriteScope lock;
    ok = lock.held() && WritePrivateProfileSectionW(to, merged.c_str(), file) != FALSE;
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
  }
  SysFree(text);
  return ok && (keep || WriteValue(file, from, nullptr, nullptr));
}

// A section name of a printer's sections set aside (the prefix's letters
// in any case, as the profile functions match names).
bool IsParkName(const WCHAR* name) {
  for (DWORD i = 0; kParkPrefix[i]; ++i) {
    WCHAR c = name[i];
    if (c >= TEXT('A') && c <= TEXT('Z')) c = static_cast<WCHAR>(c + 32);
    if (c != kParkPrefix[i]) return false;
  }
  return true;
}

void ParkName(const WCHAR* id, SectionName& out) {
  out[0] = 0;
  if (id && id[0] && !(SysCopyWhole(out, MAX_PATH + 1, kParkPrefix) && SysAppendWhole(out, MAX_PATH + 1, id)))
    out[0] = 0;
}

// ---- the model INI read once

struct Scanned {
  Text name;       // as the header holds it, blanks at its ends trimmed
  Text id;         // kInstSectionId, or kInstSectionMoving while a move is unfinished
  Text carryFrom;  // kListCarryFrom
  Text owner;      // kInstSectionOwner (an earlier build's)
  bool settled;    // kInstSectionId is there: nothing of a move is left to do
  bool lists;      // it holds a preset list (kListPresetCount)
};

bool IsBlank(WCHAR c) { return c == TEXT(' ') || c == TEXT('\t') || c == TEXT('\r'); }

Text Trimmed(const WCHAR* begin, const WCHAR* end) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  return Text(begin, end);
}

Text Upper(Text text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The file's text as UTF-16 (ANSI unless it begins with a UTF-16 or UTF-8
// mark, as the profile functions read it); a missing file is empty. False
// when it cannot be read or is larger than the INI engine reads.
bool ReadWideFile(const WCHAR* path, Text& out) {
  out.clear();
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  std::string bytes;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 0 && size.QuadPart <= kIniTextMaxBytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    ok = bytes.empty() ||
         (ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size());
  }
  CloseHandle(h);
  if (!ok) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) out += static_cast<WCHAR>(b[i] | (b[i + 1] << 8));
    return true;
  }
  UINT page = CP_ACP;
  size_t skip = 0;
  if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    page = CP_UTF8;
    skip = 3;
  }
  const int n = static_cast<int>(bytes.size() - skip);
  if (n == 0) return true;
  const int chars = MultiByteToWideChar(page, 0, bytes.data() + skip, n, nullptr, 0);
  if (chars <= 0) return false;
  out.resize(static_cast<size_t>(chars));
  return MultiByteToWideChar(page, 0, bytes.data() + skip, n, out.data(), chars) == chars;
}

// A value as the profile functions give it: a pair of matching quotes goes.
Text Unquoted(Text value) {
  if (value.size() >= 2 && (value[0] == TEXT('"') || value[0] == TEXT('\'')) && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// The sections of the model INI with the values that tell whose each is, in
// one walk of the file (a name that comes again is the first's, as the
// profile functions find it). False when the file cannot be read.
bool ScanModel(const WCHAR* path, std::vector<Scanned>& sections) {
  sections.clear();
  Text text;
  if (!ReadWideFile(path, text)) return false;
  std::unordered_set<Text> seen;
  Scanned* current = nullptr;
  Text moving;
  bool taken[4] = {};
  auto close = [&] {
    if (!current) return;
    current->settled = !current->id.empty();
    if (!current->settled) current->id = moving;
  };
  const WCHAR* p = text.c_str();
  const WCHAR* end = p + text.size();
  while (p < end) {
    const WCHAR* lineEnd = p;
    while (lineEnd < end && *lineEnd != TEXT('\n') && *lineEnd != TEXT('\r')) ++lineEnd;
    Text line = Trimmed(p, lineEnd);
    p = lineEnd < end ? lineEnd + 1 : end;
    if (line.empty() || line[0] == TEXT(';')) continue;
    if (line[0] == TEXT('[')) {
      const size_t close_ = line.find(TEXT(']'));
      const WCHAR* begin = line.c_str() + 1;
      Text name = Trimmed(begin, close_ == Text::npos ? line.c_str() + line.size() : line.c_str() + close_);
      close();
      current = nullptr;
      moving.clear();
      if (seen.insert(Upper(name)).second) {
        sections.push_back(Scanned{std::move(name), {}, {}, {}, false, false});
        current = &sections.back();
        for (bool& t : taken) t = false;
      }
      continue;
    }
    const size_t eq = line.find(TEXT('='));
    if (!current || eq == Text::npos) continue;
    const Text key = Trimmed(line.c_str(), line.c_str() + eq);
    const Text value = Unquoted(Trimmed(line.c_str() + eq + 1, line.c_str() + line.size()));
    Text* fields[4] = {&current->id, &moving, &current->carryFrom, &current->owner};
    const WCHAR* keys[4] = {kInstSectionId, kInstSectionMoving, kListCarryFrom, kInstSectionOwner};
    if (Same(key, kListPresetCount)) current->lists = true;
    for (int k = 0; k < 4; ++k)
      if (!taken[k] && Same(key, keys[k])) {
        *fields[k] = value.size() < kValueChars ? value : Text();
        taken[k] = true;
      }
  }
  close();
  return true;
}

// Section `source` of the model INI written as section `target` in one
// write: its lines as they stand, without those that tell whose it is and
// where a move comes from, then `keys` (name and value). False when the
// section is too long or the file cannot be written.
bool PlaceModelSection(const WCHAR* model, const WCHAR* source, const WCHAR* target,
                       std::initializer_list<std::pair<const WCHAR*, const WCHAR*>> keys) {
  const DWORD chars = SectionChars(model);
  auto* text = static_cast<WCHAR*>(SysAllocZero((chars + 1) * sizeof(WCHAR)));
  if (!text) return false;
  const DWORD got = GetPrivateProfileSectionW(source, text, chars, model);
  bool ok = got < chars - 2;
  Text lines;
  for (DWORD at = 0; ok && at < got && text[at];) {
    const WCHAR* line = text + at;
    const DWORD length = SysTextLength(line);
    at += length + 1;
    const WCHAR* eq = line;
    while (*eq && *eq != TEXT('=')) ++eq;
    const Text key = Trimmed(line, eq);
    if (*eq && (Same(key, kInstSectionId) || Same(key, kInstSectionMoving) || Same(key, kListCarryFrom) ||
                Same(key, kInstSectionOwner)))
      continue;
    lines.append(line, length).push_back(0);
  }
  SysFree(text);
  if (!ok) return false;
  for (const auto& [key, value] : keys) {
    lines.append(key).push_back(TEXT('='));
    lines.append(value).push_back(0);
  }
  lines.push_back(0);
  SysIniWriteScope lock;
  ok = lock.held() && WritePrivateProfileSectionW(target, lines.c_str(), model) != FALSE;
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, model);
  return ok;
}

// ---- the files a printer's sections are in

// The per-driver and client-state INIs of the machine data folder.
struct DataInis {
  WCHAR user[kPathBuffer] = {};
  WCHAR client[kPathBuffer] = {};
  explicit DataInis(DriverContext* ctx) {
    SysJoinDataFolder(user, kPathBuffer, kPathUserIni, ctx);
    SysJoinDataFolder(client, kPathBuffer, kInstClientStateIni, ctx);
  }
};

int Count(const SysIniSection& lists, const WCHAR* key, int most) {
  WCHAR text[12] = {};
  lists.Get(key, TEXT(""), text, 12);
  const LONGLONG n = StrParseDecimal(text);
  return n < 0 ? 0 : n > most ? most : static_cast<int>(n);
}

// The settings files the lists of model INI section `section` name, each
// kept to the folders the lists may name, passed to `step`.
template <class Step>
void ForEachListFile(DriverContext* ctx, const WCHAR* model, const WCHAR* section, Step step) {
  SysIniSection lists;
  if (!lists.Read(section, model)) return;
  auto each = [&](int count, auto makeKey) {
    for (int n = 0; n < count; ++n) {
      WCHAR key[kListKeyChars], stored[kListPathChars + 1] = {}, path[kListPathChars + 1] = {};
      makeKey(key, n);
      lists.Get(key, TEXT(""), stored, kListPathChars + 1);
      ListEntryFilePath(ctx, stored, path, kListPathChars + 1);
      if (path[0]) step(path);
    }
  };
  each(Count(lists, kListPresetCount, kListPresetSlots),
       [](WCHAR* key, int n) { ListMakePresetKey(key, n, kListKeyPath); });
  each(Count(lists, kListQualityCount, kListQualitySlots),
       [](WCHAR* key, int n) { ListMakeQualityKey(key, n); });
}

// Frees a file text when the step ends.
struct FileText {
  char* text;
  explicit FileText(const WCHAR* path) : text(SetFileReadWhole(path)) {}
  ~FileText() {
    if (text) SetFileFreeText(text);
  }
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;
};

// The section of a settings file under `from` (else under `spare`) put in
// place of section `to`, and the section it came from gone. A file that
// holds neither is left as it is. False when the file cannot be read or
// written. The names are the files' own: none is mapped again.
bool MoveFileSection(DriverContext* ctx, const WCHAR* path, const WCHAR* from, const WCHAR* spare,
                     const WCHAR* to, bool keep = false) {
  FileText file(path);
  if (!file.text) return false;
  const auto length = static_cast<DWORD>(std::strlen(file.text));
  char source[kIniNameBytes] = {}, target[kIniNameBytes];
  StrWideToAnsi(target, to, kIniNameBytes);
  const char* at = nullptr;
  DWORD extent = 0;
  for (const WCHAR* name : {from, spare}) {
    if (!name || !name[0] || Same(name, to)) continue;
    StrWideToAnsi(source, name, kIniNameBytes);
    if ((at = SetFileLocateSection(source, file.text, length, &extent)) != nullptr) break;
  }
  if (!at) return true;
  DWORD header = 0;
  StrNextLine(at, &header);
  if (header > extent) header = extent;
  const DWORD body = extent - header;
  const auto nameBytes = static_cast<DWORD>(std::strlen(target));
  const DWORD total = 1 + nameBytes + 3 + body + 2;
  auto* text = static_cast<char*>(SysAllocZero(total + 1));
  if (!text) return false;
  DWORD used = 0;
  text[used++] = '[';
  std::memcpy(text + used, target, nameBytes);
  used += nameBytes;
  std::memcpy(text + used, "]\r\n", 3);
  used += 3;
  std::memcpy(text + used, at + header, body);
  used += body;
  if (body > 0 && text[used - 1] != '\n') {
    text[used++] = '\r';
    text[used++] = '\n';
  }
  const bool ok = SetFileWriteSectionAs(ctx, path, target, text, used) != FALSE;
  SysFree(text);
  return ok && (keep || SetFileWriteSectionAs(ctx, path, source, "", 0) != FALSE);
}

// The section of a settings file under `name` gone (a file without one is
// left as it is).
bool DropFileSection(DriverContext* ctx, const WCHAR* path, const WCHAR* name) {
  FileText file(path);
  if (!file.text) return false;
  char section[kIniNameBytes] = {};
  StrWideToAnsi(section, name, kIniNameBytes);
  DWORD extent = 0;
  if (!SetFileLocateSection(section, file.text, static_cast<DWORD>(std::strlen(file.text)), &extent))
    return true;
  return SetFileWriteSectionAs(ctx, path, section, "", 0) != FALSE;
}

// The identity a section of an INI carries ("" when none).
void IdOf(const WCHAR* file, const WCHAR* section, WCHAR (&id)[kValueChars]) {
  ReadValue(file, section, kInstSectionId, id);
}

// The printer's section of the per-driver or client-state INI, under `from`
// (unless it carries another identity) or else under its parked name, put
// under `to` with its identity; what carries a third identity under `to` is
// set aside first.
bool MoveOwnIniSection(const WCHAR* file, const WCHAR* from, const WCHAR* to, const WCHAR* id,
                       const WCHAR* also, bool keep) {
  if (!file[0]) return true;
  SectionName park;
  ParkName(id, park);
  WCHAR held[kValueChars];
  IdOf(file, from, held);
  const WCHAR* source = nullptr;
  if (HasSection(file, from) && (!held[0] || Same(held, id) || Same(held, also)))
    source = from;
  else if (HasSection(file, park) && !HeldByAnother(file, park))
    source = park;
  if (!source || Same(source, to)) return true;
  IdOf(file, to, held);
  if (held[0] && !Same(held, id)) {
    SectionName other;
    ParkName(held, other);
    if (!MoveIniSection(file, to, other)) return false;
  }
  return MoveIniSection(file, source, to, keep) && (!id[0] || WriteValue(file, to, kInstSectionId, id));
}

// The printer's sections of the other files moved from `from` (else from its
// parked sections) to `to`: the settings files its lists (in model INI
// section `lists`) name, the per-driver and client-state INIs.
// `also`: an identity the printer takes up with them (sections carrying it
// are its own too); `keep`: copied, the sections left where they are.
bool MoveRest(DriverContext* ctx, const WCHAR* model, const WCHAR* lists, const WCHAR* from, const WCHAR* to,
              const WCHAR* id, const WCHAR* also = nullptr, bool keep = false) {
  SectionName park;
  ParkName(id, park);
  bool ok = true;
  ForEachListFile(ctx, model, lists,
                  [&](const WCHAR* path) { ok = MoveFileSection(ctx, path, from, park, to, keep) && ok; });
  const DataInis inis(ctx);
  for (const WCHAR* file : {static_cast<const WCHAR*>(inis.user), static_cast<const WCHAR*>(inis.client)})
    ok = MoveOwnIniSection(file, from, to, id, also, keep) && ok;
  return ok;
}

// Another printer's sections under `at` set aside under its parked name:
// those of the settings files its lists (in model INI section `lists`) name,
// of the per-driver and client-state INIs, and with `model` last the model
// INI's section itself (it names the lists, and keeps what it holds).
bool SetAside(DriverContext* ctx, const WCHAR* model, const WCHAR* lists, const WCHAR* at, const WCHAR* owner,
              bool withModel) {
  SectionName park;
  ParkName(owner, park);
  if (!park[0]) return false;
  // A settings file that cannot be rewritten (one a user made read-only)
  // keeps that printer's section under the name: the step is not done, so
  // that no printer moves in over it, and a later start finishes it.
  bool ok = true;
  ForEachListFile(ctx, model, lists,
                  [&](const WCHAR* path) { ok = MoveFileSection(ctx, path, at, nullptr, park) && ok; });
  const DataInis inis(ctx);
  WCHAR held[kValueChars];
  IdOf(inis.user, at, held);
  if (!held[0] || Same(held, owner)) ok = MoveIniSection(inis.user, at, park) && ok;
  // The client state, a file every user may write, is moved, else dropped.
  IdOf(inis.client, at, held);
  if ((!held[0] || Same(held, owner)) && !MoveIniSection(inis.client, at, park))
    WriteValue(inis.client, at, nullptr, nullptr);
  return ok && (!withModel || MoveIniSection(model, at, park));
}

// The printer's sections of the per-driver and client-state INIs that have
// none of another printer's identity take its identity.
// `also`: an identity the printer takes up (its sections take the new one).
void MarkOtherInis(DriverContext* ctx, const WCHAR* section, const WCHAR* id, const WCHAR* also = nullptr) {
  const DataInis inis(ctx);
  for (const WCHAR* file : {static_cast<const WCHAR*>(inis.user), static_cast<const WCHAR*>(inis.client)}) {
    WCHAR held[kValueChars];
    IdOf(file, section, held);
    if ((!held[0] || Same(held, also)) && HasSection(file, section))
      WriteValue(file, section, kInstSectionId, id);
  }
}

// ---- the names an earlier build gave a printer's sections

// The design's: "[" and "]" became commas, nothing else changed.
void FirstForm(const WCHAR* name, SectionName& out) { PathIniBracketsAsCommas(out, name); }

// The one before this: control characters and blanks at either end too.
void SecondForm(const WCHAR* name, SectionName& out) {
  FirstForm(name, out);
  WCHAR* p = out;
  for (; *p == TEXT(' '); ++p) *p = TEXT(',');
  WCHAR* last = nullptr;
  for (; *p; ++p) {
    if (*p < 0x20 || *p == 0x7F) *p = TEXT(',');
    if (*p != TEXT(' ')) last = p;
  }
  for (WCHAR* q = last ? last + 1 : out; *q; ++q) *q = TEXT(',');
}

// A section an earlier build left for a name: its own name's section, or
// one it moved there without recording the name (its owner mark names it),
// or one under the name's earlier forms. Sections with an identity are never
// taken. A section under the name's own form that holds no preset list (what
// a start that could not find the earlier form left) gives way to an earlier
// form's that holds one; its name goes into `bare` then. The found
// section's name as the files hold it goes into `from`.
const Scanned* EarlierSection(const std::vector<Scanned>& sections, const WCHAR* raw, SectionName& from,
                              SectionName* bare = nullptr) {
  SectionName section, forms[2];
  if (!PathIniSectionName(section, raw)) return nullptr;
  SecondForm(raw, forms[0]);
  FirstForm(raw, forms[1]);
  auto take = [&](const Scanned& s, const WCHAR* name) {
    SysCopyWhole(from, MAX_PATH + 1, name);
    return &s;
  };
  auto formSection = [&]() -> const Scanned* {
    for (const WCHAR* form : forms) {
      const Text trimmed = Trimmed(form, form + SysTextLength(form));
      for (const Scanned& s : sections)
        if (s.id.empty() && s.owner.empty() && Same(s.name, trimmed.c_str())) return take(s, form);
    }
    return nullptr;
  };
  for (const Scanned& s : sections)
    if (s.id.empty() && Same(s.name, section) && (s.owner.empty() || Same(s.owner, section))) {
      if (!s.lists && bare) {
        const Scanned* earlier = formSection();
        if (earlier && earlier->lists && !Same(earlier->name, section)) {
          SysCopyWhole(*bare, MAX_PATH + 1, section);
          return earlier;
        }
      }
      return take(s, section);
    }
  for (const Scanned& s : sections)
    if (s.id.empty() && (Same(s.owner, section) || Same(s.owner, forms[0]))) return take(s, s.name.c_str());
  return formSection();
}

// ---- the printers of the machine (read only on the rare steps: a move, an
// identity missing or carried twice, an install, a delete)

struct LivePrinter {
  Text name;
  Text id;    // "" for a printer with none (another driver's, or an earlier build's)
  Text mark;  // its name mark ("" for none)
};

// The local printers of the machine, each with its identity; false when the
// list is not whole (a printer that could not be opened, as while it is
// renamed): then nothing may be taken or dropped on its word.
bool ReadLivePrinters(std::vector<LivePrinter>& out) {
  out.clear();
  std::vector<BYTE> buffer;
  DWORD needed = 0, count = 0;
  for (int tries = 0; tries < 4; ++tries) {
    buffer.resize(needed ? needed : sizeof(PRINTER_INFO_4W));
    if (EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), static_cast<DWORD>(buffer.size()),
                      &needed, &count))
      break;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    count = 0;
  }
  if (needed > buffer.size()) return false;
  const auto* list = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD n = 0; n < count; ++n) {
    if (!list[n].pPrinterName || (list[n].pServerName && list[n].pServerName[0])) continue;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(list[n].pPrinterName, &printer, &use)) return false;
    WCHAR id[kPrinterIdChars] = {}, mark[kPrinterNameMarkChars] = {};
    StoreReadPrinterId(printer, id);
    StoreReadPrinterNameMark(printer, mark);
    mark[kPrinterNameMarkChars - 1] = 0;
    ClosePrinter(printer);
    out.push_back(LivePrinter{list[n].pPrinterName, id, mark});
  }
  return true;
}

// The printers of the machine as one step needs them, read at its first
// question. `self`: the name of the printer whose step it is.
class Live {
 public:
  explicit Live(const WCHAR* self) : self_(self) {}
  // Another printer that carries `id`, or null.
  const LivePrinter* Other(const WCHAR* id) {
    Load();
    for (const LivePrinter& p : list_)
      if (!Same(p.name, self_) && Same(p.id, id)) return &p;
    return nullptr;
  }
  // No printer carries `id`, by a whole list: what carries it may be taken
  // up or dropped.
  bool Unclaimed(const WCHAR* id) {
    Load();
    if (!whole_) return false;
    for (const LivePrinter& p : list_)
      if (Same(p.id, id)) return false;
    return true;
  }
  // Another printer whose name mark leads to section `section` (its
  // sections stood there when it last recorded its name).
  bool MarkedBy(const WCHAR* section) {
    Load();
    for (const LivePrinter& p : list_) {
      SectionName at;
      if (!Same(p.name, self_) && !p.mark.empty() && PathIniSectionName(at, p.mark.c_str()) &&
          Same(at, section))
        return true;
    }
    return false;
  }
  // The printer named `gone` is leaving (its delete event): its identity
  // counts as carried by no one.
  void Without(const WCHAR* gone) {
    Load();
    std::erase_if(list_, [&](const LivePrinter& p) { return Same(p.name, gone); });
  }

 private:
  void Load() {
    if (read_) return;
    whole_ = ReadLivePrinters(list_);
    read_ = true;
  }
  const WCHAR* self_;
  bool read_ = false, whole_ = false;
  std::vector<LivePrinter> list_;
};

// Whether no printer can ask for a set-aside section: no printer carries the
// identity its name gives, nor one its own keys name (a file a user may edit
// can hold a section whose name and keys disagree; what a live printer's
// identity marks is kept).
bool ParkedUnclaimed(const WCHAR* file, const WCHAR* name, DWORD prefix, Live& live) {
  if (!live.Unclaimed(name + prefix)) return false;
  for (const WCHAR* key : {kInstSectionId, kInstSectionMoving}) {
    WCHAR id[kValueChars] = {};
    ReadValue(file, name, key, id);
    if (id[0] && !live.Unclaimed(id)) return false;
  }
  return true;
}

// Sets aside under ",parked,ID" whose identity no printer carries any longer
// go whole: the model INI's section, the sections of the settings files its
// lists name, those of the per-driver and client-state INIs.
void DropUnclaimedParked(DriverContext* ctx, const WCHAR* model, Live& live) {
  const DWORD prefix = SysTextLength(kParkPrefix);
  const DataInis inis(ctx);
  for (const WCHAR* file :
       {model, static_cast<const WCHAR*>(inis.user), static_cast<const WCHAR*>(inis.client)}) {
    if (!file[0]) continue;
    const DWORD chars = SectionChars(file);
    std::vector<WCHAR> names(chars + 2);
    const DWORD got = GetPrivateProfileSectionNamesW(names.data(), chars, file);
    std::vector<Text> doomed;
    for (DWORD at = 0; at < got && names[at];) {
      const WCHAR* name = names.data() + at;
      const DWORD length = SysTextLength(name);
      at += length + 1;
      if (length > prefix && IsParkName(name) && ParkedUnclaimed(file, name, prefix, live))
        doomed.emplace_back(name, length);
    }
    for (const Text& park : doomed) {
      if (file == model)
        ForEachListFile(ctx, model, park.c_str(),
                        [&](const WCHAR* path) { DropFileSection(ctx, path, park.c_str()); });
      WriteValue(file, park.c_str(), nullptr, nullptr);
    }
  }
}

// ---- the step

// Where the entry check found a printer's sections in place, so that the
// context it builds next on this thread (at once) does not read its identity
// again.
struct InPlace {
  HANDLE printer = nullptr;
  DWORD tick = 0;
  WCHAR name[kPathChars] = {};
};
thread_local InPlace t_inPlace;
constexpr DWORD kInPlaceMs = 2000;

bool TakeInPlace(DriverContext* ctx) {
  const bool hit = t_inPlace.printer && t_inPlace.printer == ctx->printer &&
                   GetTickCount() - t_inPlace.tick < kInPlaceMs &&
                   lstrcmpW(t_inPlace.name, CtxGetPrinterName(ctx)) == 0;
  t_inPlace.printer = nullptr;
  return hit;
}

// The model INI's section `section` carries `id` (while a move into it is
// unfinished it carries the identity under another key).
bool InPlaceIn(const WCHAR* model, const WCHAR* section, const WCHAR* id) {
  WCHAR held[kValueChars];
  ReadValue(model, section, kInstSectionId, held);
  return Same(held, id);
}

bool IsLocal(const PRINTER_INFO_2W* info) { return !info || !info->pServerName || !info->pServerName[0]; }

// Section `mark` of the per-driver and client-state INIs that an earlier
// build left with no section of the model INI there: moved to `to` where the
// file has none, unless an unfinished move of another printer comes from it.
bool TakeLooseSections(DriverContext* ctx, const std::vector<Scanned>& sections, const WCHAR* mark,
                       const WCHAR* to, const WCHAR* id) {
  for (const Scanned& s : sections)
    if (Same(s.name, mark) || Same(s.carryFrom, mark)) return false;
  bool moved = false;
  const DataInis inis(ctx);
  for (const WCHAR* file : {static_cast<const WCHAR*>(inis.user), static_cast<const WCHAR*>(inis.client)}) {
    WCHAR held[kValueChars];
    IdOf(file, mark, held);
    if (held[0] || !HasSection(file, mark) || HasSection(file, to)) continue;
    if (MoveIniSection(file, mark, to)) {
      if (id[0]) WriteValue(file, to, kInstSectionId, id);
      moved = true;
    }
  }
  return moved;
}

// The keys of model INI section `bare` that section `target` lacks, put
// there (what a start wrote under the name's own form before the earlier
// form's section came there).
void KeepBareKeys(const WCHAR* model, const Text& bare, const WCHAR* target) {
  for (size_t at = 0; at < bare.size();) {
    const size_t end = bare.find(TEXT('\0'), at);
    const Text line = bare.substr(at, end == Text::npos ? Text::npos : end - at);
    at = end == Text::npos ? bare.size() : end + 1;
    const size_t eq = line.find(TEXT('='));
    if (eq == Text::npos) continue;
    const Text key = Trimmed(line.c_str(), line.c_str() + eq);
    WCHAR held[kValueChars];
    GetPrivateProfileStringW(target, key.c_str(), TEXT("\x1F"), held, kValueChars, model);
    if (held[0] == 0x1F && held[1] == 0)
      WriteValue(model, target, key.c_str(),
                 Trimmed(line.c_str() + eq + 1, line.c_str() + line.size()).c_str());
  }
}

// Model INI section `section`'s lines ("" when it has none).
Text SectionLines(const WCHAR* model, const WCHAR* section) {
  const DWORD chars = SectionChars(model);
  Text text(chars + 1, 0);
  const DWORD got = GetPrivateProfileSectionW(section, text.data(), chars, model);
  text.resize(got < chars ? got : 0);
  return text;
}

// A section under the printer's name mark's, its own name or its name's
// earlier forms that carries an identity no printer carries any longer (its
// own, lost or replaced): its name into `from`, the identity into `also`.
const Scanned* UnclaimedSection(const std::vector<Scanned>& sections, Live& live, const WCHAR* target,
                                const WCHAR* name, const WCHAR* mark, SectionName& from, Text& also) {
  SectionName names[4] = {};
  if (mark && mark[0]) PathIniSectionName(names[0], mark);
  SysCopyWhole(names[1], MAX_PATH + 1, target);
  FirstForm(name, names[2]);
  SecondForm(name, names[3]);
  for (const SectionName& candidate : names) {
    if (!candidate[0]) continue;
    const Text trimmed = Trimmed(candidate, candidate + SysTextLength(candidate));
    for (const Scanned& s : sections)
      if (!s.id.empty() && Same(s.name, trimmed.c_str()) && live.Unclaimed(s.id.c_str())) {
        SysCopyWhole(from, MAX_PATH + 1, s.name.c_str());
        also = s.id;
        return &s;
      }
  }
  return nullptr;
}

int Settle(DriverContext* ctx, const WCHAR* model, const WCHAR* target, const WCHAR* name,
           WCHAR (&id)[kPrinterIdChars], const WCHAR* mark, Live& live) {
  std::vector<Scanned> sections;
  if (!ScanModel(model, sections)) return kInstCarryFailed;
  const Scanned* own = nullptr;
  const Scanned* atTarget = nullptr;
  for (const Scanned& s : sections) {
    if (Same(s.name, target)) atTarget = &s;
    if (Same(s.id, id) && (!own || Same(s.name, target))) own = &s;
  }
  SectionName from = {}, bare = {}, copyFrom = {};
  Text also;  // an identity whose sections the printer takes up as its own
  // One identity carried by two printers (another printer's data copied to
  // this one): the printer its sections stand under keeps it. This one gets
  // an identity of its own and takes up what stands under its own name, else
  // a copy of what it showed; neither changes the other's afterwards. One
  // that may not write its printer data reads its name's sections as they
  // stand.
  // Where the sections stand under neither printer's name (the other was
  // renamed, or deleted, since they were placed), the one whose own name
  // holds sections of an identity no printer carries any longer and no
  // other printer's name mark leads to (its own, before the copy replaced
  // it) is the copy.
  bool split = false;
  if (own && own != atTarget) {
    SectionName theirs;
    const LivePrinter* other = live.Other(id);
    if (other && PathIniSectionName(theirs, other->name.c_str()))
      for (const Scanned& s : sections)
        if (Same(s.id, id) && Same(s.name, theirs)) split = true;
    if (!split && atTarget && !atTarget->id.empty() && !Same(atTarget->id, id) &&
        live.Unclaimed(atTarget->id.c_str()) && !live.MarkedBy(target)) {
      split = true;
      SysCopyWhole(theirs, MAX_PATH + 1, own->name.c_str());
    }
    if (split) {
      const Text shared = id;
      if (!StoreMakePrinterId(ctx->printer, id)) return kInstCarryNone;
      SysCopyWhole(copyFrom, MAX_PATH + 1, theirs);
      also = shared;
      own = nullptr;
    }
  }
  if (own) {
    SysCopyWhole(from, MAX_PATH + 1, own->name.c_str());
  } else {
    // An earlier build's sections: where the name mark leads, else the name's own.
    if (mark && mark[0]) own = EarlierSection(sections, mark, from, &bare);
    if (!own) own = EarlierSection(sections, name, from, &bare);
    // A printer the driver set up (it has a name mark) whose identity
    // nothing carries (lost or replaced) never sets its own aside: what
    // stands under its mark, name or earlier form with an identity no
    // printer carries is its own. A printer new to the machine takes up
    // nothing of another's that way: such sections under its name are set
    // aside, and dropped with the other unclaimed sets.
    if (!own && mark && mark[0]) {
      Text lost;
      own = UnclaimedSection(sections, live, target, name, mark, from, lost);
      if (own) also = lost;
    }
  }
  const WCHAR* alsoId = also.empty() ? nullptr : also.c_str();
  int result = kInstCarryNone;
  if (own == atTarget && own) {
    // In place: a move to finish, or an earlier build's section taken up.
    if (!own->carryFrom.empty()) {
      if (!MoveRest(ctx, model, target, own->carryFrom.c_str(), target, id, alsoId)) return kInstCarryFailed;
      result = kInstCarryDone;
    }
    if ((!own->settled || !own->carryFrom.empty() || !own->owner.empty() || alsoId) &&
        !PlaceModelSection(model, target, target, {{kInstSectionId, id}}))
      return kInstCarryFailed;
    // A copy a move left behind (the move ended between its write and its
    // drop) is no section of the printer's.
    for (const Scanned& s : sections)
      if (&s != own && Same(s.id, id)) WriteValue(model, s.name.c_str(), nullptr, nullptr);
    MarkOtherInis(ctx, target, id, alsoId);
    if (alsoId) result = kInstCarryDone;
  } else {
    // The name's section is another printer's: set aside, never taken. One
    // an earlier build left that no identity names goes, as that build did.
    if (atTarget && !atTarget->id.empty() && !Same(atTarget->id, alsoId) &&
        !SetAside(ctx, model, target, target, atTarget->id.c_str(), true))
      return kInstCarryBlocked;
    // What another printer's unfinished move left under the name: set aside,
    // and its move then comes from there.
    for (const Scanned& s : sections) {
      if (&s == own || s.id.empty() || Same(s.id, id) || !Same(s.carryFrom, target)) continue;
      SectionName park;
      ParkName(s.id.c_str(), park);
      if (!SetAside(ctx, model, s.name.c_str(), target, s.id.c_str(), false) ||
          !WriteValue(model, s.name.c_str(), kListCarryFrom, park))
        return kInstCarryBlocked;
    }
    if (!own && copyFrom[0]) {
      // A copy of the sections of the printer whose identity it was.
      if (!PlaceModelSection(model, copyFrom, target, {{kInstSectionMoving, id}}) ||
          !MoveRest(ctx, model, target, copyFrom, target, id, alsoId, true) ||
          !PlaceModelSection(model, target, target, {{kInstSectionId, id}}))
        return kInstCarryFailed;
      result = kInstCarryDone;
    } else if (!own) {
      // Nothing of the printer's anywhere: its sections start under its name.
      if (!WriteValue(model, target, kInstSectionId, id)) return kInstCarryFailed;
      MarkOtherInis(ctx, target, id);
    } else {
      // A move of its own left unfinished is finished where it stands first.
      if (!own->carryFrom.empty() && !MoveRest(ctx, model, from, own->carryFrom.c_str(), from, id, alsoId))
        return kInstCarryFailed;
      // What a start left under the name's own form while the earlier
      // form held the printer's sections is kept where the earlier lacks it.
      const Text bareLines = bare[0] ? SectionLines(model, bare) : Text();
      // The model INI's section first, in one write: it names the lists
      // whose files follow, and it records the move (the identity under the
      // key of a move and where it comes from) until the rest is done.
      if (!PlaceModelSection(model, from, target, {{kInstSectionMoving, id}, {kListCarryFrom, from}}) ||
          !WriteValue(model, from, nullptr, nullptr))
        return kInstCarryFailed;
      if (!bareLines.empty()) KeepBareKeys(model, bareLines, target);
      if (!MoveRest(ctx, model, target, from, target, id, alsoId) ||
          !PlaceModelSection(model, target, target, {{kInstSectionId, id}}))
        return kInstCarryFailed;
      result = kInstCarryDone;
    }
  }
  if (mark && mark[0]) {
    SectionName loose;
    if (PathIniSectionName(loose, mark) && !Same(loose, target) &&
        TakeLooseSections(ctx, sections, loose, target, id))
      result = result == kInstCarryNone ? kInstCarryDone : result;
  }
  return result;
}

// For a printer with no identity (one an earlier build set up, or one that
// lost it) met by a start that may not write its printer data: its sections,
// under an earlier form of its name or where its name mark leads (for one
// that lost it: carrying an identity no printer carries any longer), are
// put under its name's own form as they stand, so that every reader finds
// them there and writes nothing beside them. Its first start that may write
// its printer data takes them up where they stand. Another printer's section
// under its name is not read (kInstCarryBlocked).
int ShiftEarlierSections(DriverContext* ctx, const WCHAR* model, const WCHAR* target, const WCHAR* name,
                         const WCHAR* mark, Live& live) {
  std::vector<Scanned> sections;
  if (!ScanModel(model, sections)) return kInstCarryFailed;
  // A section under its name that carries another printer's identity is
  // not read: the context starts from the defaults.
  for (const Scanned& s : sections)
    if (Same(s.name, target) && !s.id.empty())
      return live.Unclaimed(s.id.c_str()) ? kInstCarryNone : kInstCarryBlocked;
  for (const Scanned& s : sections)
    if (Same(s.name, target) && s.lists) return kInstCarryNone;
  SectionName from = {}, bare = {};
  const Scanned* earlier = mark && mark[0] ? EarlierSection(sections, mark, from, &bare) : nullptr;
  if (!earlier) earlier = EarlierSection(sections, name, from, &bare);
  // One that lost its identity finds its sections where its name mark leads,
  // carrying the identity no printer carries any longer.
  Text lost;
  if (!earlier && mark && mark[0]) earlier = UnclaimedSection(sections, live, target, name, mark, from, lost);
  if (!earlier || Same(from, target)) return kInstCarryNone;
  const Text bareLines = SectionLines(model, target);
  if (!PlaceModelSection(model, from, target, {}) || !WriteValue(model, from, nullptr, nullptr))
    return kInstCarryFailed;
  if (!bareLines.empty()) KeepBareKeys(model, bareLines, target);
  return MoveRest(ctx, model, target, from, target, TEXT(""), lost.empty() ? nullptr : lost.c_str())
             ? kInstCarryDone
             : kInstCarryFailed;
}

// The model INI the printer's sections are in (the machine's, also in
// terminal-server mode); false when there is none.
bool MachineModelIni(DriverContext* ctx, WCHAR (&model)[kPathBuffer]) {
  const LONG kind = ctx->work->kind;
  ctx->work->kind |= kCtxKindInstalling;
  SysCopyWhole(model, kPathBuffer, CtxGetModelIniPath(ctx));
  ctx->work->kind = kind;
  return model[0] != 0;
}

// The step works on the data folder's own files, also for a context built
// from the defaults (kInstBuildForeign) while it runs.
class RealDataFolder {
 public:
  explicit RealDataFolder(DriverContext* ctx) : ctx_(ctx), saved_(ctx->work->install.sectionsCarried) {
    if (saved_ == kInstBuildForeign) ctx_->work->install.sectionsCarried = 0;
  }
  ~RealDataFolder() { ctx_->work->install.sectionsCarried = saved_; }
  RealDataFolder(const RealDataFolder&) = delete;
  RealDataFolder& operator=(const RealDataFolder&) = delete;

 private:
  DriverContext* ctx_;
  BYTE saved_;
};

// The printer's name as the spooler has it now, put in the context when a
// rename came since the context read it; false when it cannot be read.
bool CurrentName(DriverContext* ctx, SectionName& target) {
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(SysGetPrinterInfo(ctx->printer, 2));
  bool ok = info && info->pPrinterName && PathIniSectionName(target, info->pPrinterName);
  if (ok && lstrcmpW(info->pPrinterName, ctx->work->printerName) != 0)
    ok = SysCopyIfWhole(ctx->work->printerName, kPathChars, info->pPrinterName) != FALSE;
  SysFree(info);
  return ok;
}

}  // namespace

int InstSettleSections(DriverContext* ctx, const PRINTER_INFO_2W* info, const WCHAR* mark) {
  if (!ctx || !ctx->work || !IsLocal(info)) return kInstCarryNone;
  const RealDataFolder real(ctx);
  // The entry check found them in place a moment ago.
  if (!mark && TakeInPlace(ctx)) return kInstCarryNone;
  HANDLE printer = ctx->printer;
  const LONG kind = ctx->work->kind;
  WCHAR id[kPrinterIdChars] = {};
  WCHAR stored[kPrinterNameMarkChars] = {};
  bool known = StoreReadPrinterId(printer, id) != FALSE;
  if (!known && !mark && StoreReadPrinterNameMark(printer, stored)) {
    stored[kPrinterNameMarkChars - 1] = 0;
    mark = stored;
  }
  // A printer the driver never set up has nothing to find.
  if (!known && (!mark || !mark[0]) && !(kind & kCtxKindInstalling)) return kInstCarryNone;
  SectionName target;
  WCHAR model[kPathBuffer];
  if (!CtxGetPrinterName(ctx) || !PathIniSectionName(target, CtxGetPrinterName(ctx)) ||
      !MachineModelIni(ctx, model))
    return kInstCarryNone;
  if (known && InPlaceIn(model, target, id) && (!mark || Same(mark, CtxGetPrinterName(ctx))))
    return kInstCarryNone;
  if (InstHasClientName(printer) || InstIsServerKind17(printer, CtxGetPrinterName(ctx)))
    return kInstCarryNone;
  if (!mark && StoreReadPrinterNameMark(printer, stored)) {
    stored[kPrinterNameMarkChars - 1] = 0;
    mark = stored;
  }
  SysGlobalMutexScope lock(ctx);
  if (!lock.held()) return kInstCarryFailed;
  // Name, identity and sections as one view under the lock: a rename, or
  // another start of the printer, may have come since they were read.
  if (!CurrentName(ctx, target)) return kInstCarryNone;
  const WCHAR* name = CtxGetPrinterName(ctx);
  known = StoreReadPrinterId(printer, id) != FALSE;
  if (known && InPlaceIn(model, target, id) && (!mark || Same(mark, name))) return kInstCarryNone;
  ctx->work->kind |= kCtxKindInstalling;
  int result = kInstCarryNone;
  Live live(name);
  if (!known && !StoreMakePrinterId(printer, id)) {
    // One set up by an earlier build gets its identity at the first start
    // that may write it; until then its sections are found where they are.
    result = ShiftEarlierSections(ctx, model, target, name, mark, live);
  } else {
    result = Settle(ctx, model, target, name, id, mark, live);
    // What was set aside for printers no longer on the machine goes.
    if (result != kInstCarryNone || !known || (kind & kCtxKindInstalling))
      DropUnclaimedParked(ctx, model, live);
  }
  ctx->work->kind = kind;
  return result;
}

void InstDropPrinterSections(DriverContext* ctx) {
  if (!ctx || !ctx->work || CtxIsRemotePrinter(ctx) == 1) return;
  const RealDataFolder real(ctx);
  HANDLE printer = ctx->printer;
  const WCHAR* name = CtxGetPrinterName(ctx);
  SectionName target;
  WCHAR model[kPathBuffer];
  if (!name || !PathIniSectionName(target, name) || !MachineModelIni(ctx, model)) return;
  if (InstHasClientName(printer) || InstIsServerKind17(printer, name)) return;
  SysGlobalMutexScope lock(ctx);
  if (!lock.held()) return;
  const LONG kind = ctx->work->kind;
  ctx->work->kind |= kCtxKindInstalling;
  Live live(name);
  live.Without(name);
  WCHAR id[kPrinterIdChars] = {};
  std::vector<Scanned> sections;
  // Its sections: under its name, or (renamed since they were placed) where
  // they stand when no other printer carries its identity too (one that
  // does is another printer whose sections they are, or a copy whose own
  // step tells them apart). Those set aside for it go with the others below.
  if (StoreReadPrinterId(printer, id) && ScanModel(model, sections)) {
    const bool alone = live.Unclaimed(id);
    for (const Scanned& s : sections) {
      if (!Same(s.id, id) || (!alone && !Same(s.name, target))) continue;
      const WCHAR* at = s.name.c_str();
      ForEachListFile(ctx, model, at, [&](const WCHAR* path) { DropFileSection(ctx, path, at); });
      const DataInis inis(ctx);
      for (const WCHAR* file :
           {static_cast<const WCHAR*>(inis.user), static_cast<const WCHAR*>(inis.client)}) {
        WCHAR held[kValueChars];
        IdOf(file, at, held);
        if (!held[0] || Same(held, id)) WriteValue(file, at, nullptr, nullptr);
      }
      WriteValue(model, at, nullptr, nullptr);
    }
  }
  DropUnclaimedParked(ctx, model, live);
  ctx->work->kind = kind;
}

BOOL InstIsPrinterRenamed(HANDLE printer, const PRINTER_INFO_2W* info) {
  t_inPlace.printer = nullptr;
  if (!info || !IsLocal(info) || !info->pPrinterName) return FALSE;
  WCHAR id[kPrinterIdChars] = {};
  if (!StoreReadPrinterId(printer, id)) return StoreIsPrinterRenamed(printer, info);
  SectionName target;
  WCHAR model[kPathBuffer] = {};
  if (!PathIniSectionName(target, info->pPrinterName) ||
      !SysBuildModelIniPathFromInfo(model, nullptr, 0, printer, info))
    return FALSE;
  if (InPlaceIn(model, target, id)) {
    t_inPlace.printer = printer;
    t_inPlace.tick = GetTickCount();
    SysCopyWhole(t_inPlace.name, kPathChars, info->pPrinterName);
    return FALSE;
  }
  return !InstHasClientName(printer) && !InstIsServerKind17(printer, info->pPrinterName);
}
