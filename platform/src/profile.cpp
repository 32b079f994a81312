// INI profile functions. A file is parsed into its lines (ended by CR, LF or
// CR LF) and kept in a cache while it does not change on disk; every write
// reads the current file under a lock (taking the kept parse when the bytes
// are those it was made of), changes its lines and replaces it in one rename,
// so a failed write leaves the old file whole. Sections and keys
// match ignoring case, blanks around names (the caller's too) and values are
// dropped, and a value in matching single or double quotes loses them. A line
// without "=" is no key: it shows only in the whole section's text. Files are ANSI unless they start with a
// UTF-16 or UTF-8 byte-order mark; a write keeps the file's encoding.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "platform/src/internal.h"

namespace kelpwin {
namespace {

enum class Encoding { kAnsi, kUtf16, kUtf8 };
enum class Kind { kOther, kSection, kEntry, kComment };

struct Line {
  std::u16string raw;
  Kind kind = Kind::kOther;
  std::u16string name;   // section or key, trimmed
  std::u16string value;  // trimmed, quotes kept
  bool has_eq = false;
};

struct Doc {
  std::vector<Line> lines;
  Encoding enc = Encoding::kAnsi;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; }

std::u16string Trim(std::u16string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return std::u16string(s.substr(a, b - a));
}

Line ParseLine(std::u16string raw) {
  Line l;
  l.raw = std::move(raw);
  std::u16string t = Trim(l.raw);
  if (t.empty()) return l;
  if (t[0] == u';') {
    l.kind = Kind::kComment;
  } else if (t[0] == u'[') {
    l.kind = Kind::kSection;
    size_t close = t.find(u']');
    l.name = Trim(
        std::u16string_view(t).substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1));
  } else {
    l.kind = Kind::kEntry;
    size_t eq = t.find(u'=');
    l.has_eq = eq != std::u16string::npos;
    l.name = Trim(std::u16string_view(t).substr(0, eq));
    if (l.has_eq) l.value = Trim(std::u16string_view(t).substr(eq + 1));
  }
  return l;
}

Doc Parse(const std::string& bytes) {
  Doc d;
  std::u16string text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    d.enc = Encoding::kUtf16;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                    (static_cast<unsigned char>(bytes[i + 1]) << 8));
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    d.enc = Encoding::kUtf8;
    text = FromUtf8(std::string_view(bytes).substr(3));
  } else {
    text = AnsiToWide(bytes);
  }
  size_t i = 0;
  while (i < text.size()) {
    size_t e = text.find_first_of(u"\r\n", i);
    if (e == std::u16string::npos) e = text.size();
    d.lines.push_back(ParseLine(text.substr(i, e - i)));
    i = e + 1;
    if (e < text.size() && text[e] == u'\r' && i < text.size() && text[i] == u'\n') ++i;
  }
  return d;
}

std::string Serialize(const Doc& d) {
  std::u16string text;
  for (const auto& l : d.lines) {
    std::u16string raw = l.raw;
    if (!raw.empty() && raw.back() == u'\r') raw.pop_back();
    text += raw + u"\r\n";
  }
  switch (d.enc) {
    case Encoding::kUtf16: {
      std::string out = "\xFF\xFE";
      for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
      }
      return out;
    }
    case Encoding::kUtf8:
      return "\xEF\xBB\xBF" + ToUtf8(text);
    default:
      return WideToAnsi(text);
  }
}

// ---- the parsed-file cache

// A file's parse, with the stamp of the file it came from and the bytes it
// was parsed from (or written as). Readers get the parse as const; a write
// takes it over when no reader holds it any more.
struct CacheEntry {
  ino_t ino;
  struct timespec mtime;
  off_t size;
  std::shared_ptr<Doc> doc;
  std::shared_ptr<const std::string> bytes;
};
std::shared_mutex g_cache_mutex;  // shared while entries are only looked up
std::map<std::string, CacheEntry> g_cache;

void Keep(const std::string& host, const struct stat& st, std::shared_ptr<Doc> doc,
          std::shared_ptr<const std::string> bytes) {
  std::lock_guard<std::shared_mutex> lock(g_cache_mutex);
  if (g_cache.size() > 64) g_cache.clear();
  g_cache[host] = CacheEntry{st.st_ino, st.st_mtim, st.st_size, std::move(doc), std::move(bytes)};
}

// Null when the file does not exist.
std::shared_ptr<const Doc> Load(const std::string& host) {
  struct stat st;
  if (StatStoreFile(host, &st) != 0 || S_ISDIR(st.st_mode)) return nullptr;
  {
    std::shared_lock<std::shared_mutex> lock(g_cache_mutex);
    auto it = g_cache.find(host);
    if (it != g_cache.end() && it->second.ino == st.st_ino && it->second.size == st.st_size &&
        it->second.mtime.tv_sec == st.st_mtim.tv_sec && it->second.mtime.tv_nsec == st.st_mtim.tv_nsec)
      return it->second.doc;
  }
  auto bytes = std::make_shared<std::string>();
  if (!ReadWholeFile(host, *bytes)) return nullptr;
  auto doc = std::make_shared<Doc>(Parse(*bytes));
  Keep(host, st, doc, std::move(bytes));
  return doc;
}

// The parse of `bytes` just read from `host`: a copy of the kept one when it
// was made of the very same bytes (a write that changes anything changes the
// bytes, whatever the file's times say), else a new parse. The kept parse is
// copied, never taken: a reader that looked it up may still be reading it,
// and nothing orders its reads before a writer's look at the owner count.
Doc ParseRead(const std::string& host, const std::string& bytes) {
  {
    std::shared_lock<std::shared_mutex> lock(g_cache_mutex);
    auto it = g_cache.find(host);
    if (it != g_cache.end() && it->second.bytes && *it->second.bytes == bytes) return *it->second.doc;
  }
  return Parse(bytes);
}

// A name without a full path is a file of the Windows folder.
std::u16string ProfilePath(const std::u16string& file) {
  bool full =
      (file.size() >= 2 && file[1] == u':') || (!file.empty() && (file[0] == u'\\' || file[0] == u'/'));
  return full ? file : u"C:\\Windows\\" + file;
}

bool ResolveProfile(LPCWSTR file, Resolved& r) {
  if (!file || !*file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // A file whose writes a store batch holds is read and written as it stands
  // there.
  StoreFileAccess access;
  if (!ResolvePath(ProfilePath(file), r)) return false;
  struct stat st;
  if (!r.exists && StatStoreFile(r.host, &st) == 0) r.exists = true;
  return true;
}

// Index range [begin, end) of the first section of this name; begin is the header.
bool FindSection(const Doc& d, std::u16string_view name, size_t& begin, size_t& end) {
  std::u16string section = Trim(name);
  for (size_t i = 0; i < d.lines.size(); ++i) {
    if (d.lines[i].kind != Kind::kSection || !EqualNoCase(d.lines[i].name, section)) continue;
    begin = i;
    end = i + 1;
    while (end < d.lines.size() && d.lines[end].kind != Kind::kSection) ++end;
    return true;
  }
  return false;
}

const Line* FindKey(const Doc& d, size_t begin, size_t end, std::u16string_view name, size_t* at = nullptr) {
  std::u16string key = Trim(name);
  for (size_t i = begin + 1; i < end; ++i) {
    const Line& l = d.lines[i];
    if (l.kind == Kind::kEntry && l.has_eq && EqualNoCase(l.name, key)) {
      if (at) *at = i;
      return &l;
    }
  }
  return nullptr;
}

std::u16string Unquote(const std::u16string& v) {
  if (v.size() >= 2 && (v[0] == u'"' || v[0] == u'\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
  return v;
}

// Copies a list of strings, each ended by a zero, with a final zero. When it
// does not fit, the list is cut and ended by two zeros and nSize - 2 returned.
DWORD CopyJoined(const std::u16string& all, LPWSTR out, DWORD size);

DWORD CopyList(const std::vector<std::u16string>& items, LPWSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  std::u16string all;
  for (const auto& s : items) all += s + u'\0';
  return CopyJoined(all, out, size);
}

// The same for the strings already joined, each ended by a zero.
DWORD CopyJoined(const std::u16string& all, LPWSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  if (all.size() + 1 <= size) {
    std::memcpy(out, all.data(), all.size() * sizeof(WCHAR));
    out[all.size()] = 0;
    if (all.empty() && size > 1) out[1] = 0;
    return static_cast<DWORD>(all.size());
  }
  if (size < 2) {
    out[0] = 0;
    return 0;
  }
  std::memcpy(out, all.data(), (size - 2) * sizeof(WCHAR));
  out[size - 2] = 0;
  out[size - 1] = 0;
  return size - 2;
}

DWORD CopyValue(const std::u16string& v, LPWSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  if (v.size() + 1 <= size) {
    std::memcpy(out, v.c_str(), (v.size() + 1) * sizeof(WCHAR));
    return static_cast<DWORD>(v.size());
  }
  std::memcpy(out, v.data(), (size - 1) * sizeof(WCHAR));
  out[size - 1] = 0;
  return size - 1;
}

struct WriteArgs {
  std::u16string section;
  const char16_t* key;
  const char16_t* value;
};

bool ApplyWrite(Doc& d, const void* p) {
  const auto& a = *static_cast<const WriteArgs*>(p);
  size_t begin = 0, end = 0;
  bool found = FindSection(d, a.section, begin, end);
  if (!a.key) {
    if (!found) return false;
    d.lines.erase(d.lines.begin() + static_cast<long>(begin), d.lines.begin() + static_cast<long>(end));
    return true;
  }
  size_t at = 0;
  const Line* existing = found ? FindKey(d, begin, end, a.key, &at) : nullptr;
  if (!a.value) {
    if (!existing) return false;
    d.lines.erase(d.lines.begin() + static_cast<long>(at));
    return true;
  }
  // A key that is there keeps its spelling.
  std::u16string key = existing ? existing->name : Trim(a.key);
  Line l = ParseLine(key + u"=" + std::u16string(a.value));
  if (existing) {
    d.lines[at] = l;
    return true;
  }
  if (!found) {
    d.lines.push_back(ParseLine(u"[" + a.section + u"]"));
    d.lines.push_back(l);
    return true;
  }
  size_t insert = end;
  while (insert > begin + 1 && d.lines[insert - 1].kind == Kind::kOther) --insert;
  d.lines.insert(d.lines.begin() + static_cast<long>(insert), l);
  return true;
}

struct SectionArgs {
  std::u16string section;
  const char16_t* data;  // "k=v\0k=v\0\0" or null
};

// A line as the file holds it (Serialize ends every line with CR LF).
std::u16string_view AsWritten(std::u16string_view raw) {
  if (!raw.empty() && raw.back() == u'\r') raw.remove_suffix(1);
  return raw;
}

// Whether lines [first, end) of the file are the zero-ended lines of `data`,
// as they would be written: a section written as it stands changes nothing.
bool SameLines(const Doc& d, size_t first, size_t end, const char16_t* data) {
  size_t i = first;
  for (const char16_t* s = data; *s; s += std::char_traits<char16_t>::length(s) + 1, ++i)
    if (i >= end || AsWritten(d.lines[i].raw) != AsWritten(s)) return false;
  return i == end;
}

bool ApplySection(Doc& d, const void* p) {
  const auto& a = *static_cast<const SectionArgs*>(p);
  size_t begin = 0, end = 0;
  bool found = FindSection(d, a.section, begin, end);
  if (!a.data) {
    if (!found) return false;
    d.lines.erase(d.lines.begin() + static_cast<long>(begin), d.lines.begin() + static_cast<long>(end));
    return true;
  }
  if (found && SameLines(d, begin + 1, end, a.data)) return false;
  std::vector<Line> body;
  for (const char16_t* s = a.data; *s; s += std::char_traits<char16_t>::length(s) + 1)
    body.push_back(ParseLine(s));
  if (!found) {
    d.lines.push_back(ParseLine(u"[" + a.section + u"]"));
    d.lines.insert(d.lines.end(), body.begin(), body.end());
    return true;
  }
  // The old lines are replaced where they stand; only a difference in their
  // count moves the lines after the section.
  const size_t old_count = end - begin - 1, common = std::min(old_count, body.size());
  std::move(body.begin(), body.begin() + static_cast<long>(common),
            d.lines.begin() + static_cast<long>(begin) + 1);
  const auto at = d.lines.begin() + static_cast<long>(begin + 1 + common);
  if (old_count > common)
    d.lines.erase(at, d.lines.begin() + static_cast<long>(end));
  else
    d.lines.insert(at, std::make_move_iterator(body.begin() + static_cast<long>(common)),
                   std::make_move_iterator(body.end()));
  return true;
}

// A change of a profile file, holding what it writes, so that a store batch
// can make it again over another writer's text: a key written or removed
// (without a key, a section removed), or the lines of a section replaced.
struct IniChange {
  bool lines = false;                   // a section's lines
  std::u16string section;               // trimmed
  std::optional<std::u16string> key;    // none: the section goes
  std::optional<std::u16string> value;  // none: the key goes
  std::optional<std::u16string> data;   // the zero-ended lines; none: the section goes
  // Whether the lines changed.
  bool ApplyTo(Doc& d) const {
    if (lines) {
      SectionArgs a{section, data ? data->c_str() : nullptr};
      return ApplySection(d, &a);
    }
    WriteArgs a{section, key ? key->c_str() : nullptr, value ? value->c_str() : nullptr};
    return ApplyWrite(d, &a);
  }
};

// Reads the file fresh under its write lock, makes the change and replaces
// the file in one rename when anything changed (inside a store batch, the
// new bytes are gathered with the change).
bool Edit(LPCWSTR file, const IniChange& change) {
  if (file && !*file) {
    SetLastError(ERROR_ACCESS_DENIED);  // no file name: nothing Windows may write
    return false;
  }
  Resolved r;
  if (!ResolveProfile(file, r)) return false;
  if (r.is_dir) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  if (!r.parent_exists) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  const std::string lockName = "ini-" + HexKey(FromUtf8(r.rel));
  FileLock lock(lockName);
  if (r.exists && (FileAttributesOf(r.rel, false) & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  Doc doc;
  std::string before;
  if (r.exists) {
    if (!ReadWholeFile(r.host, before)) {
      SetLastError(ErrorFromErrno(errno));
      return false;
    }
    doc = ParseRead(r.host, before);
  }
  if (!change.ApplyTo(doc)) return true;
  auto bytes = std::make_shared<const std::string>(Serialize(doc));
  // A write that leaves the file's bytes as they are writes nothing.
  if (r.exists && *bytes == before) return true;
  auto again = [change](std::string& text, bool& exists) {
    Doc d = Parse(text);
    if (!change.ApplyTo(d)) return;
    text = Serialize(d);
    exists = true;
  };
  struct stat written;
  if (!WriteStoreFile(r.host, lockName, *bytes, again, &written)) {
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  // The next read or write of the file finds the new lines without a parse.
  Keep(r.host, written, std::make_shared<Doc>(std::move(doc)), std::move(bytes));
  if (r.exists) MarkArchive(r.rel);
  return true;
}

std::string NarrowTruncated(const std::u16string& s, size_t max_bytes) {
  std::string a = WideToAnsi(s);
  if (a.size() <= max_bytes) return a;
  size_t cut = 0;
  while (cut < a.size()) {
    size_t step = IsDBCSLeadByte(static_cast<BYTE>(a[cut])) ? 2 : 1;
    if (cut + step > max_bytes) break;
    cut += step;
  }
  return a.substr(0, cut);
}

}  // namespace
}  // namespace kelpwin

using namespace kelpwin;

DWORD WINAPI GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR def, LPWSTR out, DWORD size,
                                      LPCWSTR file) {
  if (!out || size == 0) return 0;
  // A file that cannot be read gives the default.
  if (Injected("GetPrivateProfileStringW"))
    return CopyValue(def ? std::u16string(def) : std::u16string(), out, size);
  Resolved r;
  std::shared_ptr<const Doc> doc;
  if (ResolveProfile(file, r)) doc = Load(r.host);
  if (!section || !key) {
    std::vector<std::u16string> names;
    if (doc) {
      size_t begin = 0, end = 0;
      if (!section) {
        for (const auto& l : doc->lines)
          if (l.kind == Kind::kSection) names.push_back(l.name);
      } else if (FindSection(*doc, section, begin, end)) {
        for (size_t i = begin + 1; i < end; ++i)
          if (doc->lines[i].kind == Kind::kEntry && doc->lines[i].has_eq) names.push_back(doc->lines[i].name);
      }
    }
    if (!doc) {
      SetLastError(ERROR_FILE_NOT_FOUND);
    } else {
      SetLastError(ERROR_SUCCESS);
      // A section without keys gives the default, as a key not found does.
      if (section && names.empty()) return CopyValue(def ? std::u16string(def) : std::u16string(), out, size);
    }
    return CopyList(names, out, size);
  }
  size_t begin = 0, end = 0;
  const Line* line = doc && FindSection(*doc, section, begin, end) ? FindKey(*doc, begin, end, key) : nullptr;
  if (line) {
    SetLastError(ERROR_SUCCESS);
    return CopyValue(Unquote(line->value), out, size);
  }
  // The default loses its trailing blanks.
  std::u16string d = def ? std::u16string(def) : std::u16string();
  while (!d.empty() && d.back() == u' ') d.pop_back();
  SetLastError(ERROR_FILE_NOT_FOUND);
  return CopyValue(d, out, size);
}

UINT WINAPI GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT def, LPCWSTR file) {
  if (!section || !key) return static_cast<UINT>(def);
  WCHAR buf[64];
  static const WCHAR kMissing[] = {0x1, 0x2, 0};
  GetPrivateProfileStringW(section, key, kMissing, buf, 64, file);
  if (std::u16string_view(buf) == kMissing || !buf[0]) return static_cast<UINT>(def);
  const WCHAR* p = buf;
  while (*p == u' ' || *p == u'\t') ++p;
  bool neg = *p == u'-';
  if (*p == u'-' || *p == u'+') ++p;
  uint32_t v = 0;
  if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
    for (p += 2;; ++p) {
      int d = (*p >= u'0' && *p <= u'9')   ? *p - u'0'
              : (*p >= u'a' && *p <= u'f') ? *p - u'a' + 10
              : (*p >= u'A' && *p <= u'F') ? *p - u'A' + 10
                                           : -1;
      if (d < 0) break;
      v = v * 16 + static_cast<uint32_t>(d);
    }
  } else {
    for (; *p >= u'0' && *p <= u'9'; ++p) v = v * 10 + static_cast<uint32_t>(*p - u'0');
  }
  return neg ? 0u - v : v;
}

DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR section, LPWSTR out, DWORD size, LPCWSTR file) {
  if (!out || size == 0 || !section) return 0;
  Resolved r;
  std::shared_ptr<const Doc> doc;
  if (ResolveProfile(file, r)) doc = Load(r.host);
  // The entries joined at once, each ended by a zero (no string of its own).
  std::u16string all;
  size_t begin = 0, end = 0;
  if (doc && FindSection(*doc, section, begin, end)) {
    for (size_t i = begin + 1; i < end; ++i) {
      const Line& l = doc->lines[i];
      if (l.kind != Kind::kEntry) continue;
      all += l.name;
      if (l.has_eq) all.append(1, u'=').append(l.value);
      all += u'\0';
    }
  }
  return CopyJoined(all, out, size);
}

DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR out, DWORD size, LPCWSTR file) {
  return GetPrivateProfileStringW(nullptr, nullptr, nullptr, out, size, file);
}

// With section, key and value all null only the cache would be flushed:
// writes here reach the disk at once, and the call reports FALSE as on Windows.
BOOL WINAPI WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
  if (Injected("WritePrivateProfileStringW")) return FALSE;
  if (!section) {
    if (!key && !value) return FALSE;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  IniChange change;
  change.section = Trim(section);
  if (key) change.key = key;
  if (value) change.value = value;
  return Edit(file, change) ? TRUE : FALSE;
}

BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR data, LPCWSTR file) {
  if (!section) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  IniChange change;
  change.lines = true;
  change.section = Trim(section);
  if (data) {
    // The lines up to the empty one that ends them (c_str() gives its zero).
    size_t n = 0;
    while (data[n]) n += std::char_traits<char16_t>::length(data + n) + 1;
    change.data = std::u16string(data, n);
  }
  return Edit(file, change) ? TRUE : FALSE;
}

// ---- ANSI forms: sizes in bytes; a double-byte character is never split.

namespace {
struct WideArg {
  std::u16string s;
  bool null;
  explicit WideArg(LPCSTR a) : s(a ? AnsiToWide(a) : std::u16string()), null(!a) {}
  LPCWSTR get() const { return null ? nullptr : s.c_str(); }
};
}  // namespace

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size,
                                      LPCSTR file) {
  if (!out || size == 0) return 0;
  WideArg ws(section), wk(key), wd(def), wf(file);
  std::vector<WCHAR> buf(65536);
  DWORD n = GetPrivateProfileStringW(ws.get(), wk.get(), wd.get(), buf.data(), static_cast<DWORD>(buf.size()),
                                     wf.get());
  DWORD err = GetLastError();
  bool list = !section || !key;
  std::u16string result(buf.data(), n);
  std::string a = WideToAnsi(result);
  if (list) {
    if (a.size() + 1 <= size) {
      std::memcpy(out, a.data(), a.size());
      out[a.size()] = 0;
      if (a.empty() && size > 1) out[1] = 0;
      n = static_cast<DWORD>(a.size());
    } else if (size < 2) {
      out[0] = 0;
      n = 0;
    } else {
      std::memcpy(out, a.data(), size - 2);
      out[size - 2] = out[size - 1] = 0;
      n = size - 2;
    }
  } else {
    std::string cut = NarrowTruncated(result, size - 1);
    std::memcpy(out, cut.c_str(), cut.size() + 1);
    n = a.size() + 1 <= size ? static_cast<DWORD>(a.size()) : size - 1;
  }
  SetLastError(err);
  return n;
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT def, LPCSTR file) {
  WideArg ws(section), wk(key), wf(file);
  return GetPrivateProfileIntW(ws.get(), wk.get(), def, wf.get());
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  WideArg ws(section), wk(key), wv(value), wf(file);
  return WritePrivateProfileStringW(ws.get(), wk.get(), wv.get(), wf.get());
}
