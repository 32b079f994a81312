// The registry. Each hive is one file under <root>/.kelp/registry, read again
// when it changed on disk and rewritten whole (write, then rename) under a
// lock, so that processes sharing the sandbox share the registry. Keys match
// ignoring case; subkeys enumerate in name order, values in the order they
// were first set. HKEY_CURRENT_USER is a hive per user name.
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>

#include "platform/src/internal.h"

namespace kelpwin {
namespace {

// A value as the hive holds it. The data is raw bytes, with text types kept as UTF-16 bytes, and
// the key's default value is the one with an empty name.
struct RegValue {
  std::u16string name;
  DWORD type = REG_NONE;
  std::string data;
};

// One key of a hive's tree. The map's upper-cased names make lookup ignore case and give the
// enumeration order, while `name` keeps the spelling the key was created with. A parent owns its
// children, so a plain RegKey pointer lives no longer than the root it was reached from.
struct RegKey {
  std::u16string name;
  std::vector<RegValue> values;
  std::map<std::u16string, std::unique_ptr<RegKey>> subkeys;  // by upper-cased name
  RegKey* Child(std::u16string_view n) {
    auto it = subkeys.find(Upper(n));
    return it == subkeys.end() ? nullptr : it->second.get();
  }
  // Searches in order, since values keep the order they were set in. The pointer is good until the
  // vector next grows or shrinks.
  RegValue* Value(std::u16string_view n) {
    for (auto& v : values)
      if (EqualNoCase(v.name, n)) return &v;
    return nullptr;
  }
};

using Path = std::vector<std::u16string>;

// What an open key handle refers to. It names the hive and path and holds no pointer into a tree,
// so each call looks the key up again and notices when it has been deleted meanwhile.
struct KeyObject : KObject {
  std::string hive;  // file name of the hive
  bool machine = false;
  Path path;  // as stored
  REGSAM access = 0;
};

// Names and data go into the hive file as hex, so a tab, line break or zero in them cannot break
// its tab-separated lines.
std::string Hex(std::string_view bytes) { return HexBytes(bytes); }
std::string Unhex(std::string_view hex) { return UnhexBytes(hex); }

std::string WideBytes(const std::u16string& s) {
  return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2);
}
// Takes whole 16-bit units: an odd last byte is dropped, so 5 bytes give 2 characters.
std::u16string BytesWide(const std::string& b) {
  return std::u16string(reinterpret_cast<const char16_t*>(b.data()), b.size() / 2);
}

// Writes a key as a K line with its full path, then its V lines, then its subkeys. The V lines
// carry no path and belong to the K line before them, so a key's values must be written before any
// child. The root has the empty path.
void Serialize(const RegKey& k, const std::u16string& path, std::string& out) {
  out += "K\t" + Hex(WideBytes(path)) + "\n";
  for (const auto& v : k.values)
    out += "V\t" + Hex(WideBytes(v.name)) + "\t" + std::to_string(v.type) + "\t" + Hex(v.data) + "\n";
  for (const auto& [upper, child] : k.subkeys)
    Serialize(*child, path.empty() ? child->name : path + u"\\" + child->name, out);
}

// Follows a path from `root`, and an empty path gives the root itself. With `create`, each missing
// part is added in the caller's spelling and `created` is set; it is left alone when the whole
// path was there, so the caller should start it at false.
RegKey* Walk(RegKey& root, const Path& path, bool create, bool* created = nullptr) {
  RegKey* k = &root;
  for (const auto& part : path) {
    RegKey* c = k->Child(part);
    if (!c) {
      if (!create) return nullptr;
      auto n = std::make_unique<RegKey>();
      n->name = part;
      c = n.get();
      k->subkeys[Upper(part)] = std::move(n);
      if (created) *created = true;
    }
    k = c;
  }
  return k;
}

// Rebuilds the tree that Serialize wrote. `cur` is the key of the latest K line and receives the V
// lines after it; lines of neither form are skipped.
std::unique_ptr<RegKey> Parse(const std::string& file) {
  auto root = std::make_unique<RegKey>();
  RegKey* cur = root.get();
  ForEachLine(file, [&](std::string_view line) {
    std::vector<std::string_view> f = TabFields(line);
    if (f[0] == "K" && f.size() == 2) {
      std::u16string p = BytesWide(Unhex(f[1]));
      Path parts;
      size_t a = 0;
      // For `A\B` the first turn takes A and sets `a` to 2, the second takes B and sets it to 4,
      // past the length of 3, which ends the loop. The root's empty path gives no parts, so Walk
      // returns the root.
      while (!p.empty() && a <= p.size()) {
        size_t b = p.find(u'\\', a);
        if (b == std::u16string::npos) b = p.size();
        parts.push_back(p.substr(a, b - a));
        a = b + 1;
      }
      cur = Walk(*root, parts, true);
    } else if (f[0] == "V" && f.size() == 4) {
      cur->values.push_back(
          RegValue{BytesWide(Unhex(f[1])), static_cast<DWORD>(std::stoul(std::string(f[2]))), Unhex(f[3])});
    }
  });
  return root;
}

// The current tree of a hive, read again when its file changed.
struct Cached {
  // Inode, time and size together tell whether the file is still the one parsed. A rewrite by
  // rename normally brings a new inode even when size and time happen to match.
  ino_t ino = 0;
  struct timespec mtime {};
  // -1 stands for a hive without a file.
  off_t size = -1;
  StoreGeneration gen;  // the stores' change count when the file was last looked at
  std::shared_ptr<RegKey> root;
};
std::shared_mutex g_cache_mutex;  // shared while a kept tree is only looked up
std::map<std::string, Cached> g_cache;

// Empty when there is no state folder. Read then treats the hive as an empty one, while Change
// refuses with ERROR_PATH_NOT_FOUND.
std::string HiveFile(const std::string& hive) {
  std::string dir = StateSubdir("registry");
  return dir.empty() ? dir : dir + "/" + hive;
}

// Gives the hive's tree, from the cache where possible. The tree is shared with other callers and
// is for reading; changes go through Change, which works on a parse of its own. The returned
// pointer keeps the tree alive even if another thread replaces the cache entry.
std::shared_ptr<RegKey> Read(const std::string& hive) {
  std::string file = HiveFile(hive);
  // Hives change only through the layer, which raises the stores' change
  // count: while it stays, the tree is the file's without a look at it.
  const StoreGeneration gen = StoreGenerationNow();
  // An epoch of 0 turns this shortcut off, and the file is looked at on each call.
  if (gen.epoch != 0) {
    std::shared_lock<std::shared_mutex> lock(g_cache_mutex);
    auto it = g_cache.find(hive);
    if (it != g_cache.end() && it->second.root && it->second.gen == gen) return it->second.root;
  }
  // Zeroed, because its inode and time are stored below even when there is no file to fill them
  // in.
  struct stat st {};
  bool exists = !file.empty() && ::stat(file.c_str(), &st) == 0;
  std::lock_guard<std::shared_mutex> lock(g_cache_mutex);
  Cached& c = g_cache[hive];
  if (c.root && exists && c.ino == st.st_ino && c.size == st.st_size && c.mtime.tv_sec == st.st_mtim.tv_sec &&
      c.mtime.tv_nsec == st.st_mtim.tv_nsec) {
    // The file is unchanged although the count moved, perhaps for another store. Noting the count
    // lets the next call take the short way again. It was read before the stat, so a change
    // landing in between leaves an older count here and causes another look.
    c.gen = gen;
    return c.root;
  }
  c.gen = gen;
  // A hive without a file is an empty root, so opening the predefined key itself works before
  // anything has been written.
  c.root = exists ? std::shared_ptr<RegKey>(Parse(file)) : std::make_shared<RegKey>();
  c.ino = st.st_ino;
  c.size = exists ? st.st_size : -1;
  c.mtime = st.st_mtim;
  return c.root;
}

// Changes a hive under its lock: reads the file fresh, applies `f`, writes it
// back when `f` says it changed anything.
template <class F>
LSTATUS Change(const std::string& hive, F f) {
  // The tree is parsed inside the lock and not taken from the cache, so a change another process
  // has just written is not lost. An error from `f` discards the tree with whatever `f` did to it.
  // The cache is not touched here: the next Read sees that the file changed.
  std::string file = HiveFile(hive);
  if (file.empty()) return ERROR_PATH_NOT_FOUND;
  FileLock lock("reg-" + hive);
  auto root = Parse(file);
  bool changed = false;
  LSTATUS rc = f(*root, changed);
  if (rc == ERROR_SUCCESS && changed) {
    std::string text;
    Serialize(*root, u"", text);
    if (!WriteFileAtomic(file, text)) return ERROR_CANTWRITE;
  }
  return rc;
}

// Relies on the predefined handles having consecutive values from HKEY_CLASSES_ROOT to HKEY_USERS.
bool IsPredefined(HKEY h) {
  auto v = reinterpret_cast<ULONG_PTR>(h);
  return v >= reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT) && v <= reinterpret_cast<ULONG_PTR>(HKEY_USERS);
}

// Turns a handle into hive, path and rights. The two supported predefined keys stand for the root
// of their hive with full access, so for the machine hive it is Allowed that holds back writes.
bool Base(HKEY h, KeyObject& out) {
  if (h == HKEY_LOCAL_MACHINE) {
    out.hive = "HKLM.hive";
    out.machine = true;
    out.path.clear();
    out.access = KEY_ALL_ACCESS;
    return true;
  }
  if (h == HKEY_CURRENT_USER) {
    out.hive = "HKU-" + HexKey(ProcessIdentity().user) + ".hive";
    // The user is looked up on each call, so HKEY_CURRENT_USER follows impersonation. A handle
    // opened below it keeps the hive it was opened in.
    if (ThreadImpersonating()) out.hive = "HKU-" + HexKey(EffectiveIdentity().user) + ".hive";
    out.machine = false;
    out.path.clear();
    out.access = KEY_ALL_ACCESS;
    return true;
  }
  // The remaining predefined keys have no hive here, and callers report them as
  // ERROR_INVALID_HANDLE.
  if (IsPredefined(h)) return false;
  auto k = HandleAs<KeyObject>(h);
  if (!k) return false;
  out = *k;
  return true;
}

// Splits a caller's subkey path and drops empty parts, so a doubled or trailing separator does no
// harm: `A\\B\` gives A and B. Null and the empty string give no parts, which means the key of the
// handle itself.
Path Split(LPCWSTR sub) {
  Path p;
  if (!sub) return p;
  std::u16string s(sub);
  size_t a = 0;
  while (a <= s.size()) {
    size_t b = s.find(u'\\', a);
    if (b == std::u16string::npos) b = s.size();
    if (b > a) p.push_back(s.substr(a, b - a));
    a = b + 1;
  }
  return p;
}

// One of these bits in a request is enough to make it a write. KEY_WRITE is caught through the
// set-value and create-subkey bits it contains.
constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// The machine hive is writable by administrators only.
bool Allowed(const KeyObject& k, REGSAM want) {
  return !(k.machine && (want & kWriteRights) && !EffectiveIdentity().admin);
}

// Makes a handle in the hive of `base`. `path` should be in the stored spelling that Canonical
// gives.
HKEY NewHandle(const KeyObject& base, const Path& path, REGSAM access) {
  auto k = std::make_shared<KeyObject>();
  k->hive = base.hive;
  k->machine = base.machine;
  k->path = path;
  // The 32-bit and 64-bit view flags are dropped, as both views are the same tree here. Generic
  // rights are expanded below because later calls test for specific bits such as KEY_SET_VALUE,
  // which GENERIC_WRITE alone would not contain.
  k->access = access & ~static_cast<REGSAM>(KEY_WOW64_64KEY | KEY_WOW64_32KEY);
  if (k->access & (GENERIC_READ | GENERIC_ALL)) k->access |= KEY_READ;
  if (k->access & (GENERIC_WRITE | GENERIC_ALL)) k->access |= KEY_WRITE;
  return static_cast<HKEY>(AddHandle(k));
}

// The stored spelling of a path, or false when a key is missing.
bool Canonical(RegKey& root, const Path& in, Path& out) {
  // `in` and `out` must be different objects, since `out` is emptied before `in` is read. When a
  // key is missing, `out` holds the parts matched up to there.
  out.clear();
  RegKey* k = &root;
  for (const auto& part : in) {
    k = k->Child(part);
    if (!k) return false;
    out.push_back(k->name);
  }
  return true;
}

// The common start of the reading calls: handle, then rights, then key. All bits of `need` must
// have been granted when the handle was opened. `key` points into `root`, so the caller has to
// hold `root` for as long as it uses `key`.
LSTATUS Find(HKEY h, REGSAM need, KeyObject& k, std::shared_ptr<RegKey>& root, RegKey*& key) {
  if (!Base(h, k)) return ERROR_INVALID_HANDLE;
  if ((k.access & need) != need) return ERROR_ACCESS_DENIED;
  root = Read(k.hive);
  key = Walk(*root, k.path, false);
  // A handle outlives its key, so a path that no longer resolves means the key was deleted after
  // the handle was opened.
  return key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// Copies a value's data by the Win32 size rules. Once `size` is given, it receives the full length
// whatever the outcome: 6 bytes into a buffer of 4 copies nothing, sets 6 and returns
// ERROR_MORE_DATA. A null `out` with a size is a question for the length and succeeds.
LSTATUS CopyData(const std::string& data, LPBYTE out, LPDWORD size) {
  if (!size) return out ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD have = *size;
  *size = static_cast<DWORD>(data.size());
  if (!out) return ERROR_SUCCESS;
  if (have < data.size()) return ERROR_MORE_DATA;
  std::memcpy(out, data.data(), data.size());
  return ERROR_SUCCESS;
}

// On entry the count includes room for the terminator, on return it does not: "Run" needs 4 and
// reports 3. If the name does not fit, the count stays as it was.
LSTATUS CopyName(const std::u16string& name, LPWSTR out, LPDWORD count) {
  if (!out || !count) return ERROR_INVALID_PARAMETER;
  if (*count < name.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  *count = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace
}  // namespace kelpwin

using namespace kelpwin;

// A subkey path may not start with a separator.
bool BadSubkey(LPCWSTR sub) { return sub && sub[0] == u'\\'; }

// A null or empty `sub` gives a new handle to the same key. A missing key is reported before the
// rights are checked, so it gives ERROR_FILE_NOT_FOUND even where access would be denied.
LSTATUS WINAPI RegOpenKeyExW(HKEY h, LPCWSTR sub, DWORD options, REGSAM sam, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (Injected("RegOpenKeyExW")) return static_cast<LSTATUS>(GetLastError());
  if (BadSubkey(sub)) return ERROR_BAD_PATHNAME;
  KeyObject base;
  if (!Base(h, base)) return ERROR_INVALID_HANDLE;
  auto root = Read(base.hive);
  Path want = base.path, canon;
  // The path is looked up from the hive's root, so the parts of the base key come first.
  for (auto& p : Split(sub)) want.push_back(p);
  if (!Canonical(*root, want, canon)) return ERROR_FILE_NOT_FOUND;
  if (!Allowed(base, sam)) return ERROR_ACCESS_DENIED;
  *result = NewHandle(base, canon, sam);
  return ERROR_SUCCESS;
}

// Opens the key, or creates it with any missing parents. The class, options and security
// attributes are not used.
LSTATUS WINAPI RegCreateKeyExW(HKEY h, LPCWSTR sub, DWORD reserved, LPWSTR cls, DWORD options, REGSAM sam,
                               const LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (Injected("RegCreateKeyExW")) return static_cast<LSTATUS>(GetLastError());
  if (BadSubkey(sub)) return ERROR_BAD_PATHNAME;
  KeyObject base;
  if (!Base(h, base)) return ERROR_INVALID_HANDLE;
  Path want = base.path, canon;
  for (auto& p : Split(sub)) want.push_back(p);
  auto root = Read(base.hive);
  bool exists = Canonical(*root, want, canon);
  if (!exists) {
    // Creating needs both the hive's rule and the right on the parent handle; opening a key that
    // exists does not need KEY_CREATE_SUB_KEY there.
    if (!Allowed(base, KEY_CREATE_SUB_KEY) || !(base.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    // The tree parsed under the lock may be newer than the one looked at above. Walk reports a
    // change only if it had to add a key, so nothing is written when another process was first,
    // and Canonical then picks up the spelling that process stored.
    LSTATUS rc = Change(base.hive, [&](RegKey& r, bool& changed) {
      Walk(r, want, true, &changed);
      Canonical(r, want, canon);
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
  }
  if (!Allowed(base, sam)) return ERROR_ACCESS_DENIED;
  if (disposition) *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = NewHandle(base, canon, sam);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExW(HKEY h, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD size) {
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  KeyObject k;
  std::shared_ptr<RegKey> root;
  RegKey* key = nullptr;
  if (LSTATUS rc = Find(h, KEY_QUERY_VALUE, k, root, key)) return rc;
  // A null name means the default value, stored under the empty name.
  RegValue* v = key->Value(name ? name : u"");
  if (!v) return ERROR_FILE_NOT_FOUND;
  if (type) *type = v->type;
  // The buffer's size has to be saved first, because CopyData overwrites it with the stored length
  // and the terminator check below needs the original.
  DWORD have = size ? *size : 0;
  LSTATUS rc = CopyData(v->data, data, size);
  // Text stored without its terminator gets one where the caller's buffer
  // has room for it; the size reported stays the stored size.
  const std::string& d = v->data;
  bool terminated = d.size() >= 2 && d[d.size() - 1] == 0 && d[d.size() - 2] == 0;
  // Text "ab" stored as 4 bytes gets its terminator in bytes 4 and 5 if the buffer has at least 6,
  // and the reported size is still 4. With a buffer of 5 the copy succeeds without one.
  if (rc == ERROR_SUCCESS && data && IsText(v->type) && !d.empty() && !terminated && have >= d.size() + 2) {
    data[d.size()] = 0;
    data[d.size() + 1] = 0;
  }
  return rc;
}

LSTATUS WINAPI RegSetValueExW(HKEY h, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                              DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  if (Injected("RegSetValueExW")) return static_cast<LSTATUS>(GetLastError());
  KeyObject k;
  if (!Base(h, k)) return ERROR_INVALID_HANDLE;
  // The handle's right was fixed when it was opened, but Allowed looks at the current identity, so
  // a machine key opened as administrator cannot be written after that identity is gone.
  if (!(k.access & KEY_SET_VALUE) || !Allowed(k, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::u16string n = name ? name : u"";
  // Text set without counting its terminator keeps the terminator that
  // follows it in the caller's memory.
  if (IsText(type) && data && size >= 2 && size % 2 == 0) {
    const auto* text = reinterpret_cast<const WCHAR*>(data);
    if (text[size / 2 - 1] != 0 && text[size / 2] == 0) size += 2;
  }
  std::string bytes(reinterpret_cast<const char*>(data), size);
  return Change(k.hive, [&](RegKey& r, bool& changed) -> LSTATUS {
    RegKey* key = Walk(r, k.path, false);
    if (!key) return ERROR_KEY_DELETED;
    // An existing value keeps its place and the spelling of its name; type and data are replaced
    // together. The file is rewritten even if both are the same as before.
    if (RegValue* v = key->Value(n)) {
      v->type = type;
      v->data = bytes;
    } else {
      key->values.push_back(RegValue{n, type, bytes});
    }
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegDeleteValueW(HKEY h, LPCWSTR name) {
  KeyObject k;
  if (!Base(h, k)) return ERROR_INVALID_HANDLE;
  if (!(k.access & KEY_SET_VALUE) || !Allowed(k, KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::u16string n = name ? name : u"";
  return Change(k.hive, [&](RegKey& r, bool& changed) -> LSTATUS {
    RegKey* key = Walk(r, k.path, false);
    if (!key) return ERROR_KEY_DELETED;
    for (auto it = key->values.begin(); it != key->values.end(); ++it)
      if (EqualNoCase(it->name, n)) {
        // Erasing invalidates the iterator, so the loop has to end here. Later values move down
        // one index, which a caller enumerating while deleting will notice.
        key->values.erase(it);
        changed = true;
        return ERROR_SUCCESS;
      }
    return ERROR_FILE_NOT_FOUND;
  });
}

// Only a key without subkeys can be deleted.
LSTATUS WINAPI RegDeleteKeyW(HKEY h, LPCWSTR sub) {
  if (!sub) return ERROR_INVALID_PARAMETER;
  KeyObject k;
  if (!Base(h, k)) return ERROR_INVALID_HANDLE;
  if (!Allowed(k, DELETE)) return ERROR_ACCESS_DENIED;
  Path want = k.path;
  for (auto& p : Split(sub)) want.push_back(p);
  // A path without parts would name the handle's own key. Refusing it also ensures that `want` has
  // a last part to split off below.
  if (want.size() == k.path.size()) return ERROR_INVALID_PARAMETER;
  return Change(k.hive, [&](RegKey& r, bool& changed) -> LSTATUS {
    Path parent(want.begin(), want.end() - 1);
    RegKey* p = Walk(r, parent, false);
    RegKey* victim = p ? p->Child(want.back()) : nullptr;
    if (!victim) return ERROR_FILE_NOT_FOUND;
    if (!victim->subkeys.empty()) return ERROR_ACCESS_DENIED;
    // `victim` belongs to this map entry and is gone after the erase.
    p->subkeys.erase(Upper(want.back()));
    changed = true;
    return ERROR_SUCCESS;
  });
}

// Each call looks at the current tree, so an index is steady only while no subkey is added or
// removed. No class or write time is kept: the class comes back empty and the time as zero.
LSTATUS WINAPI RegEnumKeyExW(HKEY h, DWORD index, LPWSTR name, LPDWORD count, LPDWORD reserved, LPWSTR cls,
                             LPDWORD cls_count, PFILETIME last_write) {
  KeyObject k;
  std::shared_ptr<RegKey> root;
  RegKey* key = nullptr;
  if (LSTATUS rc = Find(h, KEY_ENUMERATE_SUB_KEYS, k, root, key)) return rc;
  if (index >= key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  auto it = key->subkeys.begin();
  std::advance(it, index);
  if (cls_count) *cls_count = 0;
  if (cls && cls_count) *cls = 0;
  if (last_write) *last_write = FILETIME{0, 0};
  return CopyName(it->second->name, name, count);
}

LSTATUS WINAPI RegEnumValueW(HKEY h, DWORD index, LPWSTR name, LPDWORD count, LPDWORD reserved, LPDWORD type,
                             LPBYTE data, LPDWORD size) {
  KeyObject k;
  std::shared_ptr<RegKey> root;
  RegKey* key = nullptr;
  if (LSTATUS rc = Find(h, KEY_QUERY_VALUE, k, root, key)) return rc;
  if (index >= key->values.size()) return ERROR_NO_MORE_ITEMS;
  const RegValue& v = key->values[index];
  // The name goes first, and if it does not fit, type and data are left untouched. If only the
  // data does not fit, name and type are already filled in and `size` holds the length needed.
  if (LSTATUS rc = CopyName(v.name, name, count)) return rc;
  if (type) *type = v.type;
  return CopyData(v.data, data, size);
}

LSTATUS WINAPI RegQueryInfoKeyW(HKEY h, LPWSTR cls, LPDWORD cls_count, LPDWORD reserved, LPDWORD subkeys,
                                LPDWORD max_subkey, LPDWORD max_class, LPDWORD values, LPDWORD max_value_name,
                                LPDWORD max_value, LPDWORD sd_size, PFILETIME last_write) {
  KeyObject k;
  std::shared_ptr<RegKey> root;
  RegKey* key = nullptr;
  if (LSTATUS rc = Find(h, KEY_QUERY_VALUE, k, root, key)) return rc;
  // Longest subkey name, longest value name and largest data. The names count characters without a
  // terminator, the data counts bytes: a value named "Path" holding "abc" with its terminator
  // gives 4 and 8.
  DWORD msk = 0, mvn = 0, mv = 0;
  for (const auto& [u, c] : key->subkeys) msk = std::max<DWORD>(msk, static_cast<DWORD>(c->name.size()));
  for (const auto& v : key->values) {
    mvn = std::max<DWORD>(mvn, static_cast<DWORD>(v.name.size()));
    mv = std::max<DWORD>(mv, static_cast<DWORD>(v.data.size()));
  }
  // Must come before the count is cleared, since it uses the count to see whether the buffer has
  // room for the terminator.
  if (cls && cls_count && *cls_count) *cls = 0;
  if (cls_count) *cls_count = 0;
  if (subkeys) *subkeys = static_cast<DWORD>(key->subkeys.size());
  if (max_subkey) *max_subkey = msk;
  if (max_class) *max_class = 0;
  if (values) *values = static_cast<DWORD>(key->values.size());
  if (max_value_name) *max_value_name = mvn;
  if (max_value) *max_value = mv;
  if (sd_size) *sd_size = 0;
  if (last_write) *last_write = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegFlushKey(HKEY h) {
  KeyObject k;
  // Change has replaced the file before a write returns, so there is nothing left to flush and
  // just the handle is checked.
  return Base(h, k) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS WINAPI RegCloseKey(HKEY h) {
  // Predefined keys are not in the handle table, so closing one succeeds and does nothing.
  if (IsPredefined(h)) return ERROR_SUCCESS;
  // The type is checked before removal, so a handle of another kind passed here is refused and
  // stays open.
  if (!HandleAs<KeyObject>(h) || !RemoveHandle(h)) return ERROR_INVALID_HANDLE;
  return ERROR_SUCCESS;
}

// ---- ANSI forms: names and text data in the ANSI code page.

namespace {
// Null becomes an empty string, so callers that must keep the difference test the original pointer
// again.
std::u16string W(LPCSTR s) { return s ? AnsiToWide(s) : std::u16string(); }
}  // namespace

LSTATUS WINAPI RegOpenKeyExA(HKEY h, LPCSTR sub, DWORD options, REGSAM sam, PHKEY result) {
  std::u16string s = W(sub);
  return RegOpenKeyExW(h, sub ? s.c_str() : nullptr, options, sam, result);
}

LSTATUS WINAPI RegCreateKeyExA(HKEY h, LPCSTR sub, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                               const LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition) {
  std::u16string s = W(sub);
  return RegCreateKeyExW(h, sub ? s.c_str() : nullptr, reserved, nullptr, options, sam, sa, result,
                         disposition);
}

// Reads the tree itself instead of calling the wide form, because the size reported must be that
// of the converted text: "ab" with its terminator is 6 bytes in the hive and 3 here in a
// single-byte code page. Other types are copied as stored.
LSTATUS WINAPI RegQueryValueExA(HKEY h, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD size) {
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  std::u16string n = W(name);
  KeyObject k;
  std::shared_ptr<RegKey> root;
  RegKey* key = nullptr;
  if (LSTATUS rc = Find(h, KEY_QUERY_VALUE, k, root, key)) return rc;
  RegValue* v = key->Value(n);
  if (!v) return ERROR_FILE_NOT_FOUND;
  if (type) *type = v->type;
  if (!IsText(v->type)) return CopyData(v->data, data, size);
  return CopyData(WideToAnsi(BytesWide(v->data)), data, size);
}

LSTATUS WINAPI RegSetValueExA(HKEY h, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  std::u16string n = W(name);
  if (!IsText(type) || !data)
    return RegSetValueExW(h, name ? n.c_str() : nullptr, reserved, type, data, size);
  std::u16string text = AnsiToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  // The size becomes that of the UTF-16 text. "ab" passed with size 2 goes on as 4 bytes; the
  // string's own terminator follows them, so the wide form extends the size to 6. Passed with size
  // 3, the terminator is already counted and the result is the same 6 bytes.
  return RegSetValueExW(h, name ? n.c_str() : nullptr, reserved, type,
                        reinterpret_cast<const BYTE*>(text.data()),
                        static_cast<DWORD>(text.size() * sizeof(WCHAR)));
}

LSTATUS WINAPI RegEnumKeyExA(HKEY h, DWORD index, LPSTR name, LPDWORD count, LPDWORD reserved, LPSTR cls,
                             LPDWORD cls_count, PFILETIME last_write) {
  WCHAR buf[256];
  DWORD n = 256;
  // The wide call comes before the check of `name` and `count`, so the end of the enumeration is
  // reported as ERROR_NO_MORE_ITEMS even when they are null.
  if (LSTATUS rc = RegEnumKeyExW(h, index, buf, &n, reserved, nullptr, nullptr, last_write)) return rc;
  if (cls_count) *cls_count = 0;
  std::string a = WideToAnsi(std::u16string_view(buf, n));
  if (!name || !count) return ERROR_INVALID_PARAMETER;
  // Compared in bytes after conversion, because a double-byte character takes two bytes of the
  // caller's buffer.
  if (*count < a.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(name, a.c_str(), a.size() + 1);
  *count = static_cast<DWORD>(a.size());
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryInfoKeyA(HKEY h, LPSTR cls, LPDWORD cls_count, LPDWORD reserved, LPDWORD subkeys,
                                LPDWORD max_subkey, LPDWORD max_class, LPDWORD values, LPDWORD max_value_name,
                                LPDWORD max_value, LPDWORD sd_size, PFILETIME last_write) {
  // Done here because the wide form is given no class buffer and clears the count.
  if (cls && cls_count && *cls_count) *cls = 0;
  return RegQueryInfoKeyW(h, nullptr, cls_count, reserved, subkeys, max_subkey, max_class, values,
                          max_value_name, max_value, sd_size, last_write);
}
