// Module resources: the compiled resource stream a module carries (the same
// .res data the Windows build links into the DLL) read as the Windows loader
// reads a resource section. String tables and version information (bitmaps
// are made by the GDI objects).
#include <cstring>
#include <map>
#include <mutex>

#include "platform/src/internal.h"

namespace kelpwin {
namespace {

struct ResId {
  bool is_id = true;
  WORD id = 0;
  std::u16string name;  // upper-cased
};

struct Resource {
  ResId type, name;
  WORD lang = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
};

struct Directory {
  std::vector<Resource> entries;
};

std::mutex g_mutex;
std::map<const unsigned char*, std::unique_ptr<Directory>> g_dirs;  // by resource image

WORD Word(const BYTE* p) {
  WORD w;
  std::memcpy(&w, p, 2);
  return w;
}
DWORD Dword(const BYTE* p) {
  DWORD d;
  std::memcpy(&d, p, 4);
  return d;
}

// A type or name field of a resource header: 0xFFFF and an id, or a
// NUL-terminated UTF-16 name. False when it runs past `end`.
bool ReadId(const BYTE*& p, const BYTE* end, ResId& out) {
  if (end - p < 2) return false;
  if (Word(p) == 0xFFFF) {
    if (end - p < 4) return false;
    out.is_id = true;
    out.id = Word(p + 2);
    p += 4;
    return true;
  }
  out.is_id = false;
  while (end - p >= 2 && Word(p) != 0) {
    out.name += Upcase(static_cast<char16_t>(Word(p)));
    p += 2;
  }
  if (end - p < 2) return false;
  p += 2;
  return true;
}

// The resource stream: headers {data size, header size, type, name, data
// version, memory flags, language, version, characteristics}, each entry
// DWORD-aligned. A damaged entry ends the directory.
std::unique_ptr<Directory> Parse(const unsigned char* image, size_t size) {
  auto dir = std::make_unique<Directory>();
  size_t off = 0;
  while (size - off >= 8) {
    const BYTE* h = image + off;
    DWORD data_size = Dword(h), header_size = Dword(h + 4);
    if (header_size < 16 || header_size > size - off || data_size > size - off - header_size) break;
    const BYTE* p = h + 8;
    const BYTE* hend = h + header_size;
    Resource r;
    if (!ReadId(p, hend, r.type) || !ReadId(p, hend, r.name)) break;
    size_t rel = static_cast<size_t>(p - h);
    rel = (rel + 3) & ~static_cast<size_t>(3);
    if (rel + 16 > header_size) break;
    r.lang = Word(h + rel + 6);
    r.data = h + header_size;
    r.size = data_size;
    if (!(r.type.is_id && r.type.id == 0)) dir->entries.push_back(std::move(r));
    size_t next = off + header_size + data_size;
    next = (next + 3) & ~static_cast<size_t>(3);
    if (next <= off) break;
    off = next;
    if (off > size) break;
  }
  return dir;
}

Directory* DirectoryOf(HMODULE h) {
  const unsigned char* image = nullptr;
  size_t size = 0;
  if (!ModuleResourceImage(h, image, size)) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  auto& d = g_dirs[image];
  if (!d) d = Parse(image, size);
  return d.get();
}

}  // namespace

void ForgetResourceDirectory(const unsigned char* image) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_dirs.erase(image);
}

namespace {

ResId IdOf(LPCWSTR r) {
  ResId id;
  if (IS_INTRESOURCE(r)) {
    id.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(r));
    return id;
  }
  std::u16string s = r;
  if (s.size() > 1 && s[0] == u'#') {
    DWORD v = 0;
    for (size_t i = 1; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) v = v * 10 + (s[i] - u'0');
    id.id = static_cast<WORD>(v);
    return id;
  }
  id.is_id = false;
  id.name = Upper(s);
  return id;
}

ResId IdOfA(LPCSTR r) {
  if (IS_INTRESOURCE(r)) return IdOf(reinterpret_cast<LPCWSTR>(r));
  std::u16string w = AnsiToWide(r);
  return IdOf(w.c_str());
}

bool Same(const ResId& a, const ResId& b) {
  return a.is_id == b.is_id && (a.is_id ? a.id == b.id : a.name == b.name);
}

// A given language: that language, its language without the country, the
// neutral resource. A neutral language (LANG_NEUTRAL with any sublanguage, so
// also the user's and the system's default 0x0400 and 0x0800) takes the search
// order of FindResource: neutral, the user's UI language, its primary
// language, English, any.
HRSRC Find(HMODULE h, const ResId& type, const ResId& name, WORD lang, bool exact) {
  Directory* dir = DirectoryOf(h);
  if (!dir) return nullptr;
  bool type_seen = false, name_seen = false;
  std::vector<const Resource*> found;
  for (const Resource& r : dir->entries) {
    if (!Same(r.type, type)) continue;
    type_seen = true;
    if (!Same(r.name, name)) continue;
    name_seen = true;
    found.push_back(&r);
  }
  if (!type_seen || !name_seen) {
    SetLastError(type_seen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  std::vector<WORD> order;
  if (exact) {
    order = {lang, static_cast<WORD>(MAKELANGID(PRIMARYLANGID(lang), SUBLANG_NEUTRAL)), 0};
  } else {
    WORD ui = GetUserDefaultUILanguage();
    order = {0, ui, static_cast<WORD>(MAKELANGID(PRIMARYLANGID(ui), SUBLANG_DEFAULT)), 0x0409};
  }
  for (WORD want : order)
    for (const Resource* r : found)
      if (r->lang == want) return reinterpret_cast<HRSRC>(const_cast<Resource*>(r));
  if (!exact) return reinterpret_cast<HRSRC>(const_cast<Resource*>(found.front()));
  SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
  return nullptr;
}

const Resource* Known(HRSRC r) {
  // Every HRSRC handed out points into a directory that lives as long as the process.
  return reinterpret_cast<const Resource*>(r);
}

// The string of that id in a string-table block: 16 length-prefixed strings.
bool StringOf(HINSTANCE h, UINT id, const char16_t*& text, int& length) {
  HRSRC r = Find(h, IdOf(RT_STRING), IdOf(MAKEINTRESOURCEW((id >> 4) + 1)), 0, false);
  if (!r) return false;
  const Resource* res = Known(r);
  const BYTE* p = res->data;
  const BYTE* end = p + res->size;
  for (UINT i = 0; i < (id & 15); ++i) {
    if (end - p < 2) return false;
    size_t n = Word(p);
    if (static_cast<size_t>(end - p - 2) < n * 2) return false;
    p += 2 + n * 2;
  }
  if (end - p < 2) return false;
  size_t n = Word(p);
  if (n == 0 || static_cast<size_t>(end - p - 2) < n * 2) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
  }
  text = reinterpret_cast<const char16_t*>(p + 2);
  length = static_cast<int>(n);
  return true;
}

// ---- version information: nested blocks {length, value length, type, key, value, children}
struct VerBlock {
  const BYTE* start;
  WORD length;
  WORD value_length;
  WORD type;
  std::u16string key;
  const BYTE* value;
  const BYTE* children;
};

bool ReadBlock(const BYTE* p, const BYTE* end, VerBlock& b) {
  if (end - p < 6) return false;
  b.start = p;
  b.length = Word(p);
  b.value_length = Word(p + 2);
  b.type = Word(p + 4);
  if (b.length < 6 || b.length > end - p) return false;
  const BYTE* bend = p + b.length;
  const BYTE* k = p + 6;
  b.key.clear();
  while (bend - k >= 2 && Word(k) != 0) b.key += static_cast<char16_t>(Word(k)), k += 2;
  if (bend - k < 2) return false;
  k += 2;
  size_t rel = (static_cast<size_t>(k - p) + 3) & ~static_cast<size_t>(3);
  b.value = p + rel;
  size_t vbytes = b.type == 1 ? static_cast<size_t>(b.value_length) * 2 : b.value_length;
  if (rel > b.length || vbytes > static_cast<size_t>(b.length) - rel) return false;
  size_t crel = (rel + vbytes + 3) & ~static_cast<size_t>(3);
  b.children = p + (crel < b.length ? crel : b.length);
  return true;
}

}  // namespace
}  // namespace kelpwin

using namespace kelpwin;

HRSRC WINAPI FindResourceExW(HMODULE h, LPCWSTR type, LPCWSTR name, WORD lang) {
  if (!type || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Find(h, IdOf(type), IdOf(name), lang, PRIMARYLANGID(lang) != LANG_NEUTRAL);
}

HRSRC WINAPI FindResourceExA(HMODULE h, LPCSTR type, LPCSTR name, WORD lang) {
  if (!type || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Find(h, IdOfA(type), IdOfA(name), lang, PRIMARYLANGID(lang) != LANG_NEUTRAL);
}

HRSRC WINAPI FindResourceW(HMODULE h, LPCWSTR name, LPCWSTR type) {
  return FindResourceExW(h, type, name, 0);
}
HRSRC WINAPI FindResourceA(HMODULE h, LPCSTR name, LPCSTR type) { return FindResourceExA(h, type, name, 0); }

HGLOBAL WINAPI LoadResource(HMODULE h, HRSRC r) {
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<BYTE*>(Known(r)->data);
}

LPVOID WINAPI LockResource(HGLOBAL data) { return data; }

DWORD WINAPI SizeofResource(HMODULE h, HRSRC r) {
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return Known(r)->size;
}

BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }

// With a buffer size of 0 the buffer receives a read-only pointer to the
// string in the resource, and the result is its length.
int WINAPI LoadStringW(HINSTANCE h, UINT id, LPWSTR buffer, int max) {
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t* text = nullptr;
  int n = 0;
  if (!StringOf(h, id, text, n)) {
    if (max > 0) buffer[0] = 0;
    return 0;
  }
  if (max == 0) {
    const char16_t* p = text;
    std::memcpy(buffer, &p, sizeof p);
    return n;
  }
  if (n > max - 1) n = max - 1;
  std::memcpy(buffer, text, static_cast<size_t>(n) * 2);
  buffer[n] = 0;
  return n;
}

int WINAPI LoadStringA(HINSTANCE h, UINT id, LPSTR buffer, int max) {
  if (!buffer || max <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t* text = nullptr;
  int n = 0;
  buffer[0] = 0;
  if (!StringOf(h, id, text, n)) return 0;
  int got = WideCharToMultiByte(CP_ACP, 0, text, n, buffer, max - 1, nullptr, nullptr);
  if (got <= 0) got = 0;
  buffer[got] = 0;
  return got;
}

namespace {
// The version resource of a file: from the loaded module of that path, else
// from the file loaded as data for the call.
bool VersionResource(LPCWSTR path, std::string& bytes) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  HMODULE h = LoadedModuleByPath(path);
  bool loaded_here = false;
  if (!h) {
    h = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!h) return false;
    loaded_here = true;
  }
  HRSRC r = FindResourceW(h, MAKEINTRESOURCEW(1), RT_VERSION);
  if (r) bytes.assign(static_cast<const char*>(LockResource(LoadResource(h, r))), SizeofResource(h, r));
  if (loaded_here) FreeLibrary(h);
  if (!r) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
  }
  // VerQueryValue has only the root block's own length to go by, so a root
  // that claims more than the resource holds (or too little for its header)
  // is refused here rather than read past later.
  if (bytes.size() < 6 || Word(reinterpret_cast<const BYTE*>(bytes.data())) > bytes.size()) {
    bytes.clear();
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return true;
}
}  // namespace

DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR path, LPDWORD handle) {
  if (handle) *handle = 0;
  std::string bytes;
  if (!VersionResource(path, bytes)) return 0;
  return static_cast<DWORD>(bytes.size());
}

DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR path, LPDWORD handle) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return GetFileVersionInfoSizeW(AnsiToWide(path).c_str(), handle);
}

BOOL WINAPI GetFileVersionInfoW(LPCWSTR path, DWORD, DWORD len, LPVOID data) {
  std::string bytes;
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (len < 6) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (!VersionResource(path, bytes)) return FALSE;
  const size_t copied = bytes.size() < len ? bytes.size() : len;
  std::memcpy(data, bytes.data(), copied);
  // A short buffer holds a cut block: its root length says what was copied,
  // so queries stay within the caller's buffer.
  if (copied < bytes.size()) {
    const WORD root = static_cast<WORD>(copied);
    std::memcpy(data, &root, 2);
  }
  return TRUE;
}

BOOL WINAPI GetFileVersionInfoA(LPCSTR path, DWORD handle, DWORD len, LPVOID data) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return GetFileVersionInfoW(AnsiToWide(path).c_str(), handle, len, data);
}

// Sub-blocks are named by their keys joined with backslashes; "\" is the
// root, whose value is the VS_FIXEDFILEINFO.
BOOL WINAPI VerQueryValueW(LPCVOID block, LPCWSTR sub, LPVOID* out, PUINT len) {
  if (!block || !sub || !out || !len) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* p = static_cast<const BYTE*>(block);
  VerBlock b;
  if (!ReadBlock(p, p + Word(p), b)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  std::u16string path = sub;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == u'\\') ++i;
    if (i >= path.size()) break;
    size_t e = path.find(u'\\', i);
    if (e == std::u16string::npos) e = path.size();
    std::u16string key = path.substr(i, e - i);
    i = e;
    const BYTE* c = b.children;
    const BYTE* end = b.start + b.length;
    bool found = false;
    VerBlock child;
    while (c < end && ReadBlock(c, end, child)) {
      if (EqualNoCase(child.key, key)) {
        found = true;
        break;
      }
      c += (static_cast<size_t>(child.length) + 3) & ~static_cast<size_t>(3);
    }
    if (!found) {
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return FALSE;
    }
    b = child;
  }
  if (!b.value_length) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  *out = const_cast<BYTE*>(b.value);
  *len = b.value_length;
  return TRUE;
}

BOOL WINAPI VerQueryValueA(LPCVOID block, LPCSTR sub, LPVOID* out, PUINT len) {
  if (!sub) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Text values stay UTF-16 here; the library asks only for binary values.
  return VerQueryValueW(block, AnsiToWide(sub).c_str(), out, len);
}
