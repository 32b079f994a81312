// The sandbox: the folder that plays the Windows machine, its facts, the
// mapping of Windows paths into it, and the layer's shared stores.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "platform/src/internal.h"

namespace kelpwin {
namespace {

std::mutex g_state;
std::string g_root;
bool g_root_read_env = false;
std::atomic<uint64_t> g_root_version{0};  // raised under g_state when g_root changes
MachineFacts g_facts;
Identity g_process{u"KelpUser", true};
std::optional<Identity> g_printer_client;
thread_local std::optional<Identity> t_impersonation;
std::atomic<bool> g_tick_frozen{false};
std::atomic<DWORD> g_tick{0};
std::u16string g_cwd = u"C:\\";

struct Failure {
  DWORD error;
  int after;
  int count;
};
std::mutex g_fail_mutex;
std::map<std::string, Failure> g_failures;
std::map<std::string, std::function<bool()>> g_call_hooks;
// Whether either table above holds anything: most calls find none and take
// no lock (written under g_fail_mutex).
std::atomic<bool> g_injecting{false};
void NoteInjections() {
  g_injecting.store(!g_failures.empty() || !g_call_hooks.empty(), std::memory_order_release);
}

bool MakeDirs(const std::string& path) {
  std::string cur;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!cur.empty() && ::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    if (i < path.size()) cur += path[i];
  }
  return true;
}

bool IsDir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool BadChar(char16_t c) {
  return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

// The names in a folder by their upper-case form, as last read, kept while
// the folder's stamp stays the same (a folder's times change with every
// entry made, removed or renamed in it).
struct Listing {
  FileStamp stamp;
  std::unordered_map<std::u16string, std::string> names;
};
std::mutex g_listings_mutex;
std::unordered_map<std::string, Listing> g_listings;

bool SearchFolder(const std::string& dir, const std::u16string& name, std::string& found) {
  const FileStamp stamp = StampOf(dir);
  if (stamp.size < 0) return false;
  const std::u16string key = Upper(name);
  {
    std::lock_guard<std::mutex> lock(g_listings_mutex);
    auto it = g_listings.find(dir);
    if (it != g_listings.end() && it->second.stamp == stamp) {
      auto n = it->second.names.find(key);
      if (n == it->second.names.end()) return false;
      found = n->second;
      return true;
    }
  }
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  Listing listing;
  listing.stamp = stamp;
  bool hit = false;
  while (struct dirent* e = ::readdir(d)) {
    std::u16string upper = Upper(FromUtf8(e->d_name));
    // The first entry in folder order answers, as a search would find it.
    auto placed = listing.names.emplace(upper, e->d_name);
    if (!hit && placed.first->first == key) {
      found = placed.first->second;
      hit = true;
    }
  }
  ::closedir(d);
  std::lock_guard<std::mutex> lock(g_listings_mutex);
  if (g_listings.size() >= 256) g_listings.clear();
  if (StampSettled(stamp)) g_listings[dir] = std::move(listing);
  return hit;
}

// Finds the entry of `dir` whose name equals `name` ignoring case. When the
// exact name is there, *exact_hit is set and *exact_st holds its lstat.
bool FindEntry(const std::string& dir, const std::u16string& name, std::string& found, struct stat* exact_st,
               bool* exact_hit) {
  std::string exact = ToUtf8(name);
  *exact_hit = false;
  if (::lstat((dir + "/" + exact).c_str(), exact_st) == 0) {
    found = exact;
    *exact_hit = true;
    return true;
  }
  return SearchFolder(dir, name, found);
}

}  // namespace

std::string RootDir() {
  // Each thread keeps the root it last read while the root stays.
  thread_local uint64_t seen = ~uint64_t{0};
  thread_local std::string kept;
  if (g_root_version.load(std::memory_order_acquire) == seen) return kept;
  std::lock_guard<std::mutex> lock(g_state);
  if (g_root.empty() && !g_root_read_env) {
    g_root_read_env = true;
    if (const char* env = std::getenv("KELP_SANDBOX_ROOT")) g_root = env;
    if (const char* cwd = std::getenv("KELP_WIN_CWD")) g_cwd = FromUtf8(cwd);
  }
  kept = g_root;
  seen = g_root_version.load(std::memory_order_relaxed);
  return kept;
}

namespace {
// The state folders made so far (full host paths); cleared with the root.
std::shared_mutex g_made_mutex;
std::set<std::string> g_made;

// Makes a folder once: a path made before is taken as it is.
void MakeOnce(const std::string& path) {
  {
    std::shared_lock<std::shared_mutex> lock(g_made_mutex);
    if (g_made.count(path)) return;
  }
  if (!MakeDirs(path)) return;
  std::lock_guard<std::shared_mutex> lock(g_made_mutex);
  g_made.insert(path);
}
}  // namespace

namespace {
// The mapped change count of the current root; replaced (the old mapping is
// left in place for readers still holding it) when the root changes.
struct GenerationMap {
  uint64_t* word;
  uint64_t epoch;
};
std::mutex g_generation_mutex;
std::atomic<GenerationMap*> g_generation{nullptr};
uint64_t g_generation_epochs = 0;
// Mappings of earlier roots: a reader takes the current one for a few
// instructions only, so a mapping is released once many others came after it.
std::vector<std::unique_ptr<GenerationMap>> g_generation_maps;
constexpr size_t kGenerationMapsKept = 64;

GenerationMap* CurrentGeneration() {
  if (GenerationMap* m = g_generation.load(std::memory_order_acquire)) return m;
  std::lock_guard<std::mutex> lock(g_generation_mutex);
  if (GenerationMap* m = g_generation.load(std::memory_order_acquire)) return m;
  const std::string dir = StateDir();
  if (dir.empty()) return nullptr;
  const int fd = ::open((dir + "/generation").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  struct stat st;
  void* p = MAP_FAILED;
  // Growing a file to its size again changes nothing, so two processes that
  // both find it new may both grow it.
  if (::fstat(fd, &st) == 0 && (st.st_size >= 8 || ::ftruncate(fd, 8) == 0))
    p = ::mmap(nullptr, 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) return nullptr;
  if (g_generation_maps.size() >= kGenerationMapsKept) {
    ::munmap(g_generation_maps.front()->word, 8);
    g_generation_maps.erase(g_generation_maps.begin());
  }
  g_generation_maps.push_back(
      std::make_unique<GenerationMap>(GenerationMap{static_cast<uint64_t*>(p), ++g_generation_epochs}));
  GenerationMap* m = g_generation_maps.back().get();
  g_generation.store(m, std::memory_order_release);
  return m;
}
}  // namespace

StoreGeneration StoreGenerationNow() {
  GenerationMap* m = CurrentGeneration();
  if (!m) return {};
  return {m->epoch, __atomic_load_n(m->word, __ATOMIC_ACQUIRE)};
}

void NoteStoreChange() {
  if (GenerationMap* m = CurrentGeneration()) __atomic_add_fetch(m->word, 1, __ATOMIC_SEQ_CST);
}

void ForgetStateFolders() {
  {
    std::lock_guard<std::shared_mutex> lock(g_made_mutex);
    g_made.clear();
  }
  std::lock_guard<std::mutex> lock(g_generation_mutex);
  g_generation.store(nullptr, std::memory_order_release);
}

std::string StateDir() {
  std::string root = RootDir();
  if (root.empty()) return root;
  std::string dir = root + "/.kelp";
  MakeOnce(dir + "/locks");
  return dir;
}

std::string StateSubdir(const std::string& name) {
  std::string dir = StateDir();
  if (dir.empty()) return dir;
  dir += "/" + name;
  MakeOnce(dir);
  return dir;
}

bool StampSettled(const FileStamp& stamp) {
  // File times come from a clock that may advance only once a tick (up to
  // 10 ms): a change within the tick of the reading could leave them as
  // they were. Readings of files changed within the last 50 ms are not kept.
  struct timespec now;
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  auto ms = [](const struct timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
  };
  const long long limit = ms(now) - 50;
  return ms(stamp.mtime) < limit && ms(stamp.ctime) < limit;
}

FileStamp StampOf(const std::string& host) {
  FileStamp f;
  struct stat st;
  if (StatStoreFile(host, &st) != 0) return f;
  f.dev = st.st_dev;
  f.ino = st.st_ino;
  f.size = st.st_size;
  f.mtime = st.st_mtim;
  f.ctime = st.st_ctim;
  return f;
}

MachineFacts Facts() {
  std::lock_guard<std::mutex> lock(g_state);
  return g_facts;
}

Identity ProcessIdentity() {
  std::lock_guard<std::mutex> lock(g_state);
  return g_process;
}

Identity EffectiveIdentity() {
  if (t_impersonation) return *t_impersonation;
  return ProcessIdentity();
}

bool ThreadImpersonating() { return t_impersonation.has_value(); }

void SetThreadIdentity(const Identity* id) {
  if (id)
    t_impersonation = *id;
  else
    t_impersonation.reset();
}

Identity PrinterClientIdentity() {
  std::lock_guard<std::mutex> lock(g_state);
  return g_printer_client ? *g_printer_client : g_process;
}

std::u16string UserProfileDir() {
  std::u16string dir = u"C:\\Users\\" + ProcessIdentity().user;
  std::string root = RootDir();
  if (!root.empty()) {
    std::string host = root + "/C/Users/" + ToUtf8(ProcessIdentity().user);
    if (!IsDir(host)) {
      MakeDirs(host + "/AppData/Local");
      MakeDirs(host + "/AppData/LocalLow");
      MakeDirs(host + "/AppData/Roaming");
      MakeDirs(host + "/Documents");
    }
  }
  return dir;
}

DWORD TickNow() {
  if (g_tick_frozen) return g_tick.load();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
  return static_cast<DWORD>(ms);
}

namespace {
thread_local pid_t t_thread_id = 0;
// A forked child's thread keeps the parent thread's copy: it asks again.
[[maybe_unused]] const int g_thread_id_fork_hook =
    ::pthread_atfork(nullptr, nullptr, [] { t_thread_id = 0; });
}  // namespace

pid_t ThreadIdNow() {
  if (t_thread_id == 0) t_thread_id = ::gettid();
  return t_thread_id;
}

void AdvanceFrozenTicks(DWORD ms) {
  if (g_tick_frozen) g_tick.fetch_add(ms);
}

bool Injected(const char* function) {
  if (!g_injecting.load(std::memory_order_acquire)) return false;
  std::function<bool()> hook;
  {
    std::lock_guard<std::mutex> lock(g_fail_mutex);
    if (auto h = g_call_hooks.find(function); h != g_call_hooks.end()) hook = h->second;
  }
  // The hook runs without the lock: it may call into the layer itself.
  if (hook && hook()) {
    std::lock_guard<std::mutex> lock(g_fail_mutex);
    g_call_hooks.erase(function);
    NoteInjections();
  }
  std::lock_guard<std::mutex> lock(g_fail_mutex);
  auto it = g_failures.find(function);
  if (it == g_failures.end()) return false;
  Failure& f = it->second;
  if (f.after > 0) {
    --f.after;
    return false;
  }
  if (f.count == 0) {
    g_failures.erase(it);
    NoteInjections();
    return false;
  }
  if (f.count > 0) --f.count;
  SetLastError(f.error);
  return true;
}

// ---- paths

bool FullPathName(std::u16string_view in, std::u16string& out) {
  if (in.empty()) return false;
  std::u16string s(in);
  for (auto& c : s)
    if (c == u'/') c = u'\\';
  if (s.rfind(u"\\\\?\\", 0) == 0) s.erase(0, 4);
  std::u16string cwd;
  {
    std::lock_guard<std::mutex> lock(g_state);
    cwd = g_cwd;
  }
  std::u16string root, rest;
  bool alpha =
      s.size() >= 2 && s[1] == u':' && ((s[0] >= u'a' && s[0] <= u'z') || (s[0] >= u'A' && s[0] <= u'Z'));
  if (alpha) {
    root = std::u16string(1, Upcase(s[0])) + u":\\";
    rest = s.substr(2);
    if (rest.empty() || rest[0] != u'\\') {
      if (Upcase(cwd[0]) == root[0]) rest = cwd.substr(3) + u"\\" + rest;
    }
  } else if (s.rfind(u"\\\\", 0) == 0) {
    size_t a = s.find(u'\\', 2);
    if (a == std::u16string::npos) return false;
    size_t b = s.find(u'\\', a + 1);
    root = s.substr(0, b == std::u16string::npos ? s.size() : b) + u"\\";
    rest = b == std::u16string::npos ? u"" : s.substr(b + 1);
  } else if (s[0] == u'\\') {
    root = cwd.substr(0, 3);
    rest = s;
  } else {
    root = cwd.substr(0, 3);
    rest = cwd.substr(3) + u"\\" + s;
  }
  bool trailing = !s.empty() && s.back() == u'\\';
  std::vector<std::u16string> parts;
  bool climbed = false;  // a ".." reached the root
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = rest.find(u'\\', i);
    if (j == std::u16string::npos) j = rest.size();
    std::u16string part = rest.substr(i, j - i);
    bool last = j == rest.size();
    if (part == u"..") {
      if (!parts.empty())
        parts.pop_back();
      else
        climbed = true;
    } else if (!part.empty() && part != u".") {
      if (last && !trailing) {
        // The last name loses its trailing dots and blanks; when nothing is
        // left of it the path names its folder, separator kept.
        while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) part.pop_back();
        if (part.empty()) trailing = true;
      } else if (part.back() == u'.') {
        part.pop_back();  // a folder name loses one trailing dot
      }
      if (!part.empty()) parts.push_back(part);
    }
    i = j + 1;
  }
  out = root;
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += u'\\';
    out += parts[k];
  }
  if (trailing && !parts.empty()) out += u'\\';
  if (parts.empty() && root[0] == u'\\' && !climbed) out.pop_back();
  return true;
}

namespace {

// Paths resolved before, by their full Windows name. Finding the case of
// each name on the way costs a look at every folder of the path; a path
// found before needs one look only. A file or folder that was there: while
// its entry is still there, not a link and of the same kind, every folder on
// the way to it is too (a name made, removed or renamed on the way makes the
// look fail, and the path is resolved anew). A name that was not there, in a
// folder that was: while that folder's stamp stays (its times change with
// every entry made, removed or renamed in it, as the listings above rely
// on), no entry of that name has come. Links and names with a trailing
// separator are always resolved anew.
struct KnownPath {
  std::string root;
  Resolved resolved;
  FileStamp parent;  // of the folder of a name that was not there
};
std::shared_mutex g_known_mutex;
std::unordered_map<std::u16string, KnownPath> g_known;
constexpr size_t kKnownPathsKept = 4096;

bool FindKnown(const std::string& root, Resolved& r) {
  KnownPath known;
  {
    std::shared_lock<std::shared_mutex> lock(g_known_mutex);
    auto it = g_known.find(r.full);
    if (it == g_known.end() || it->second.root != root) return false;
    known = it->second;
  }
  if (known.resolved.exists) {
    struct stat st;
    if (::lstat(known.resolved.host.c_str(), &st) != 0 || S_ISLNK(st.st_mode) ||
        S_ISDIR(st.st_mode) != known.resolved.is_dir)
      return false;
  } else if (!(StampOf(known.resolved.host_parent) == known.parent)) {
    return false;
  }
  r = std::move(known.resolved);
  return true;
}

void Remember(const std::string& root, const Resolved& r) {
  if (r.is_link || r.file_as_folder || r.full.empty() || r.full.back() == u'\\') return;
  KnownPath known{root, r, {}};
  if (!r.exists) {
    if (!r.parent_exists) return;
    known.parent = StampOf(r.host_parent);
    if (known.parent.size < 0 || !StampSettled(known.parent)) return;
  }
  std::unique_lock<std::shared_mutex> lock(g_known_mutex);
  if (g_known.size() >= kKnownPathsKept) g_known.clear();
  g_known[r.full] = std::move(known);
}

}  // namespace

static bool ResolveUnsettled(const std::u16string& path, Resolved& r) {
  r = Resolved();
  std::string root = RootDir();
  if (root.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (!FullPathName(path, r.full)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (FindKnown(root, r)) return true;
  std::u16string rest;
  std::string host, rel;
  if (r.full[0] == u'\\') {
    size_t a = r.full.find(u'\\', 2);
    size_t b = r.full.find(u'\\', a + 1);
    std::u16string server = r.full.substr(2, a - 2);
    std::u16string share = b == std::u16string::npos ? r.full.substr(a + 1) : r.full.substr(a + 1, b - a - 1);
    rel = "UNC/" + ToUtf8(Upper(server)) + "/" + ToUtf8(Upper(share));
    rest = b == std::u16string::npos ? u"" : r.full.substr(b + 1);
  } else {
    rel = std::string(1, static_cast<char>(r.full[0]));
    rest = r.full.substr(3);
  }
  host = root + "/" + rel;
  bool exists = IsDir(host);
  bool parent_exists = true;
  std::string parent = host;
  std::vector<std::u16string> parts;
  size_t i = 0;
  while (i < rest.size()) {
    size_t j = rest.find(u'\\', i);
    if (j == std::u16string::npos) j = rest.size();
    if (j > i) parts.push_back(rest.substr(i, j - i));
    i = j + 1;
  }
  for (const auto& part : parts)
    for (char16_t c : part)
      if (BadChar(c)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
      }
  // The last component's lstat, when its exact name was found: unless it
  // is a link, that is also what stat would say.
  struct stat last {};
  bool last_known = false;
  for (size_t k = 0; k < parts.size(); ++k) {
    parent = host;
    parent_exists = exists;
    std::string name;
    last_known = false;
    if (exists && FindEntry(host, parts[k], name, &last, &last_known)) {
      exists = true;
    } else {
      name = ToUtf8(parts[k]);
      exists = false;
    }
    host += "/" + name;
    rel += "/" + name;
    if (exists && k + 1 < parts.size() && !IsDir(host)) exists = false;
  }
  r.host = host;
  r.rel = rel;
  r.host_parent = parent;
  // A parent that exists was found a folder on the way here.
  r.parent_exists = parts.empty() ? true : parent_exists;
  struct stat st;
  if (exists && last_known) {
    r.is_link = S_ISLNK(last.st_mode);
    if (!r.is_link)
      st = last;
    else
      exists = ::stat(host.c_str(), &st) == 0;
  } else {
    r.is_link = !parts.empty() && ::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    exists = exists && ::stat(host.c_str(), &st) == 0;
  }
  r.exists = exists;
  r.is_dir = r.exists && S_ISDIR(st.st_mode);
  if (r.exists && !r.is_dir && r.full.size() > 3 && r.full.back() == u'\\') {
    // A file named as a folder ("file.txt\") is not there.
    r.exists = false;
    r.parent_exists = false;
    r.file_as_folder = true;
  }
  Remember(root, r);
  return true;
}

bool ResolvePath(const std::u16string& path, Resolved& r) {
  if (!ResolveUnsettled(path, r)) return false;
  // A file call that names a pending store file, or a folder above one, finds
  // it written.
  if (SettlePendingUnder(r.host)) return ResolveUnsettled(path, r);
  return true;
}

bool ResolvePath(LPCWSTR path, Resolved& r) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  return ResolvePath(std::u16string(path), r);
}

DWORD NotFoundError(const Resolved& r) {
  return r.parent_exists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  if (pattern == u"*.*" || pattern == u"*") return true;
  if (!pattern.empty() && pattern.back() == u'.' &&
      pattern.find_first_of(u"*?") != std::u16string_view::npos) {
    // "name." matches names without an extension.
    if (name.find(u'.') != std::u16string_view::npos) return false;
    pattern.remove_suffix(1);
  }
  size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || Upcase(pattern[p]) == Upcase(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      mark = n;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == u'*' || (pattern[p] == u'.' && p + 1 == pattern.size()))) ++p;
  return p == pattern.size();
}

// ---- stores

namespace {

// A thread's store batch: how deeply its calls nest, and whether a file it
// gathered could not be written (set by whichever thread wrote it out).
struct StoreBatch {
  int depth = 0;
  std::atomic<bool> failed{false};
};
thread_local std::shared_ptr<StoreBatch> t_batch;
thread_local int t_access = 0;                  // StoreFileAccess scopes open
thread_local std::vector<std::string> t_locks;  // the FileLocks the thread holds, by name

// A gathered file: its text when first changed in the batch, the changes
// since, and the text they make of it.
struct PendingFile {
  std::string lock;              // the lock of its writers
  std::string base;              // the file when first changed
  std::string bytes;             // the file with every change
  std::vector<StoreEdit> edits;  // the changes, in order
  struct stat st {};             // a stamp of its own for `bytes`
  std::shared_ptr<StoreBatch> owner;
  uint64_t order = 0;  // of its first change
};

std::mutex g_pending_mutex;
std::map<std::string, PendingFile> g_pending;  // by host path
std::atomic<size_t> g_pending_count{0};        // its size, looked at without the lock
uint64_t g_pending_order = 0;

bool HeldHere(const std::string& lock) {
  return std::find(t_locks.begin(), t_locks.end(), lock) != t_locks.end();
}

// A file's bytes as they are on disk; a missing file has none (`exists`
// false). False when it is there but cannot be read.
bool ReadDiskFile(const std::string& host, std::string& bytes, bool& exists) {
  bytes.clear();
  exists = false;
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  exists = true;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return n == 0;
    }
    bytes.append(buf, static_cast<size_t>(n));
  }
}

// Writes out a gathered file under its lock (taken unless the thread holds
// it): its gathered bytes when the file is as its first change found it,
// else the file as another writer left it with the changes made again. True
// when nothing was gathered or the file was written; a file that could not be
// written fails the batch that gathered it.
bool WritePending(const std::string& host) {
  std::string lock;
  {
    std::lock_guard<std::mutex> guard(g_pending_mutex);
    auto it = g_pending.find(host);
    if (it == g_pending.end()) return true;
    lock = it->second.lock;
  }
  std::optional<FileLock> held;
  if (!HeldHere(lock)) held.emplace(lock);
  std::string base, bytes;
  std::vector<StoreEdit> edits;
  std::shared_ptr<StoreBatch> owner;
  {
    // Until it is written, the batch's thread reads the entry as it is.
    std::lock_guard<std::mutex> guard(g_pending_mutex);
    auto it = g_pending.find(host);
    if (it == g_pending.end()) return true;  // another thread wrote it out meanwhile
    base = std::move(it->second.base);
    bytes = it->second.bytes;
    edits = std::move(it->second.edits);
    owner = it->second.owner;
  }
  std::string now;
  bool exists = false;
  bool ok = ReadDiskFile(host, now, exists);
  if (ok && (!exists || now != base)) {
    bytes = std::move(now);
    for (const StoreEdit& edit : edits) edit(bytes, exists);
  }
  // A file gone meanwhile that no change makes again stays gone.
  ok = ok && (!exists || WriteFileAtomic(host, bytes));
  if (!ok && owner) owner->failed.store(true);
  std::lock_guard<std::mutex> guard(g_pending_mutex);
  g_pending.erase(host);
  g_pending_count.store(g_pending.size(), std::memory_order_release);
  return ok;
}

// The calling thread's gathered bytes and stamp of `host` (either may be
// null); false when it has none, after writing out another thread's.
bool OwnGathered(const std::string& host, std::string* bytes, struct stat* st) {
  if (g_pending_count.load(std::memory_order_acquire) == 0) return false;
  {
    std::lock_guard<std::mutex> guard(g_pending_mutex);
    auto it = g_pending.find(host);
    if (it == g_pending.end()) return false;
    if (t_batch && it->second.owner == t_batch) {
      if (bytes) *bytes = it->second.bytes;
      if (st) *st = it->second.st;
      return true;
    }
  }
  WritePending(host);
  return false;
}

}  // namespace

void BeginStoreBatch() {
  if (!t_batch) t_batch = std::make_shared<StoreBatch>();
  ++t_batch->depth;
}

bool EndStoreBatch() {
  if (!t_batch) return true;
  if (--t_batch->depth > 0) return true;
  SettleStores();
  const bool ok = !t_batch->failed.load();
  t_batch.reset();
  return ok;
}

void SettleStores() {
  if (g_pending_count.load(std::memory_order_acquire) == 0) return;
  std::vector<std::pair<uint64_t, std::string>> files;
  {
    std::lock_guard<std::mutex> guard(g_pending_mutex);
    for (const auto& [host, p] : g_pending) files.emplace_back(p.order, host);
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) WritePending(file.second);
}

bool WriteStoreFile(const std::string& host, const std::string& lock, const std::string& bytes,
                    const StoreEdit& edit, struct stat* written) {
  // Another thread's gathered changes of the file go first.
  std::unique_lock<std::mutex> guard(g_pending_mutex);
  auto it = g_pending.find(host);
  if (it != g_pending.end() && (!t_batch || !edit || it->second.owner != t_batch)) {
    guard.unlock();
    WritePending(host);
    guard.lock();
    it = g_pending.end();
  }
  if (!t_batch || !edit) {
    guard.unlock();
    return WriteFileAtomic(host, bytes, written);
  }
  if (it == g_pending.end()) {
    // The first change of the file in the batch: gathered from here on.
    // Nobody else changes it meanwhile: the caller holds its lock.
    guard.unlock();
    PendingFile p;
    bool exists = false;
    if (!ReadDiskFile(host, p.base, exists) || !exists || ::stat(host.c_str(), &p.st) != 0)
      return WriteFileAtomic(host, bytes, written);  // a new file is made at once
    p.lock = lock;
    p.owner = t_batch;
    guard.lock();
    p.order = ++g_pending_order;
    it = g_pending.emplace(host, std::move(p)).first;
    g_pending_count.store(g_pending.size(), std::memory_order_release);
  }
  static std::atomic<long> counter{0};
  PendingFile& p = it->second;
  p.bytes = bytes;
  p.edits.push_back(edit);
  p.st.st_size = static_cast<off_t>(bytes.size());
  // Times of their own, far back (settled) and never a real file's.
  p.st.st_mtim = {1, ++counter % 1000000000};
  p.st.st_ctim = p.st.st_mtim;
  if (written) *written = p.st;
  return true;
}

bool WriteOutStoreFile(const std::string& host) {
  if (g_pending_count.load(std::memory_order_acquire) == 0) return true;
  return WritePending(host);
}

bool DropStoreFile(const std::string& host) {
  if (g_pending_count.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard<std::mutex> guard(g_pending_mutex);
  const bool dropped = g_pending.erase(host) > 0;
  g_pending_count.store(g_pending.size(), std::memory_order_release);
  return dropped;
}

int StatStoreFile(const std::string& host, struct stat* st) {
  if (OwnGathered(host, nullptr, st)) return 0;
  return ::stat(host.c_str(), st);
}

bool GatheredBytes(const std::string& host, std::string& bytes) { return OwnGathered(host, &bytes, nullptr); }

bool SettlePendingUnder(const std::string& host) {
  if (g_pending_count.load(std::memory_order_acquire) == 0 || t_access > 0) return false;
  std::vector<std::string> names;
  const std::string folder = host + "/";
  {
    std::lock_guard<std::mutex> guard(g_pending_mutex);
    for (const auto& [name, p] : g_pending)
      if (name == host || name.compare(0, folder.size(), folder) == 0) names.push_back(name);
  }
  for (const std::string& name : names) WritePending(name);
  return !names.empty();
}

StoreFileAccess::StoreFileAccess() { ++t_access; }
StoreFileAccess::~StoreFileAccess() { --t_access; }

FileLock::FileLock(const std::string& name) : name_(name) {
  t_locks.push_back(name_);
  std::string dir = StateDir();
  if (dir.empty()) return;
  fd_ = ::open((dir + "/locks/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0 && errno == ENOENT) {
    // The state folder went away after it was made: it is made again.
    ForgetStateFolders();
    dir = StateDir();
    fd_ = ::open((dir + "/locks/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  }
  if (fd_ >= 0) {
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

FileLock::~FileLock() {
  auto it = std::find(t_locks.rbegin(), t_locks.rend(), name_);
  if (it != t_locks.rend()) t_locks.erase(std::next(it).base());
  if (fd_ >= 0) ::close(fd_);
}

bool ReadWholeFile(const std::string& host, std::string& bytes) {
  if (OwnGathered(host, &bytes, nullptr)) return true;
  bool exists = false;
  return ReadDiskFile(host, bytes, exists) && exists;
}

bool WriteFileAtomic(const std::string& host, const std::string& bytes, struct stat* written) {
  static std::atomic<unsigned> counter{0};
  std::string tmp = host + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  const bool stated = !written || ::fstat(fd, written) == 0;
  if (::close(fd) != 0 || !stated || ::rename(tmp.c_str(), host.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  NoteStoreChange();
  return true;
}

std::vector<std::string_view> TabFields(std::string_view line) {
  std::vector<std::string_view> f;
  size_t i = 0;
  while (i <= line.size()) {
    size_t e = line.find('\t', i);
    if (e == std::string_view::npos) e = line.size();
    f.push_back(line.substr(i, e - i));
    i = e + 1;
  }
  return f;
}

std::string FullHexKey(std::u16string_view s) {
  std::string out;
  static const char* hex = "0123456789abcdef";
  for (char16_t c : Upper(s)) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      for (int k = 12; k >= 0; k -= 4) out += hex[(c >> k) & 0xF];
    }
  }
  return out;
}

std::string HexKey(std::u16string_view s) {
  std::string out = FullHexKey(s);
  if (out.size() <= kLongestKey) return out;
  // A readable start, cut before an escape it would split, and a 64-bit
  // FNV-1a hash of the upper-cased name ('~' appears in no whole key).
  constexpr size_t kStart = 120;
  size_t cut = kStart;
  const size_t escape = out.rfind('%', cut - 1);
  if (escape != std::string::npos && escape + 5 > cut) cut = escape;
  out.resize(cut);
  uint64_t hash = 0xcbf29ce484222325ull;
  for (char16_t c : Upper(s))
    for (int byte = 0; byte < 2; ++byte) {
      hash ^= static_cast<uint8_t>(c >> (8 * byte));
      hash *= 0x100000001b3ull;
    }
  char tail[24];
  std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
  return out + tail;
}

std::string HexBytes(std::string_view bytes) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

std::string UnhexBytes(std::string_view hex) {
  std::string out;
  auto v = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(v(hex[i]) << 4 | v(hex[i + 1]));
  return out;
}

// ---- attributes: "<hex> <rel>" lines in <root>/.kelp/attributes.

namespace {
using AttributeMap = std::map<std::string, DWORD>;
StoreFileCache<AttributeMap> g_attributes;

std::shared_ptr<const AttributeMap> LoadAttributes(const std::string& file) {
  return g_attributes.Get(file, [](std::string_view text) {
    AttributeMap m;
    ForEachTextLine(text, [&](std::string_view line) {
      if (line.size() > 9)
        m[std::string(line.substr(9))] =
            static_cast<DWORD>(std::strtoul(std::string(line.substr(0, 8)).c_str(), nullptr, 16));
    });
    return m;
  });
}

void SaveAttributes(const std::string& file, const std::map<std::string, DWORD>& m) {
  std::string text;
  char buf[16];
  for (const auto& [k, v] : m) {
    std::snprintf(buf, sizeof buf, "%08x ", v);
    text += buf + k + "\n";
  }
  WriteFileAtomic(file, text);
  g_attributes.Forget(file);
}

template <class F>
void EditAttributes(F f) {
  std::string dir = StateDir();
  if (dir.empty()) return;
  FileLock lock("attributes");
  AttributeMap m = *LoadAttributes(dir + "/attributes");
  if (f(m)) SaveAttributes(dir + "/attributes", m);
}
}  // namespace

DWORD FileAttributesOf(const std::string& rel, bool is_dir) {
  std::string dir = StateDir();
  DWORD base = is_dir ? FILE_ATTRIBUTE_DIRECTORY : 0;
  DWORD stored = is_dir ? 0 : FILE_ATTRIBUTE_ARCHIVE;
  if (!dir.empty()) {
    // The file is replaced whole by rename, so a read needs no lock.
    auto m = LoadAttributes(dir + "/attributes");
    if (auto it = m->find(rel); it != m->end()) stored = it->second;
  }
  // A symbolic link plays a reparse point (a link or junction).
  struct stat st;
  std::string root = RootDir();
  if (!root.empty() && ::lstat((root + "/" + rel).c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    base |= FILE_ATTRIBUTE_REPARSE_POINT;
  DWORD a = base | stored;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

void SetFileAttributesOf(const std::string& rel, DWORD attrs) {
  EditAttributes([&](std::map<std::string, DWORD>& m) {
    m[rel] = attrs;
    return true;
  });
}

void MarkArchive(const std::string& rel) {
  EditAttributes([&](std::map<std::string, DWORD>& m) {
    auto it = m.find(rel);
    if (it == m.end() || (it->second & FILE_ATTRIBUTE_ARCHIVE)) return false;
    it->second |= FILE_ATTRIBUTE_ARCHIVE;
    return true;
  });
}

void ForgetAttributes(const std::string& rel) {
  MoveSecurity(rel, nullptr);
  EditAttributes([&](std::map<std::string, DWORD>& m) {
    bool changed = m.erase(rel) > 0;
    std::string prefix = rel + "/";
    for (auto it = m.lower_bound(prefix); it != m.end() && it->first.rfind(prefix, 0) == 0;) {
      it = m.erase(it);
      changed = true;
    }
    return changed;
  });
}

void MoveAttributes(const std::string& from, const std::string& to) {
  MoveSecurity(from, &to);
  EditAttributes([&](std::map<std::string, DWORD>& m) {
    std::map<std::string, DWORD> moved;
    bool changed = false;
    std::string prefix = from + "/";
    for (auto it = m.begin(); it != m.end();) {
      if (it->first == from) {
        moved[to] = it->second;
        it = m.erase(it);
      } else if (it->first.rfind(prefix, 0) == 0) {
        moved[to + it->first.substr(from.size())] = it->second;
        it = m.erase(it);
      } else {
        ++it;
      }
    }
    changed = !moved.empty();
    if (m.erase(to)) changed = true;
    for (auto& [k, v] : moved) m[k] = v;
    return changed;
  });
}

// ---- handles

namespace {
// The handle table, spread over tables of their own locks by handle number:
// threads that open, use and close handles at once seldom wait for each
// other.
struct HandleShard {
  std::mutex m;
  std::unordered_map<uintptr_t, std::shared_ptr<KObject>> objects;
};
constexpr size_t kHandleShards = 64;
HandleShard g_handles[kHandleShards];
std::atomic<uintptr_t> g_next_handle{0x100};
HandleShard& ShardOf(uintptr_t h) { return g_handles[(h >> 2) % kHandleShards]; }
}  // namespace

HANDLE AddHandle(std::shared_ptr<KObject> obj) {
  const uintptr_t h = g_next_handle.fetch_add(4, std::memory_order_relaxed);
  HandleShard& shard = ShardOf(h);
  std::lock_guard<std::mutex> lock(shard.m);
  shard.objects[h] = std::move(obj);
  return reinterpret_cast<HANDLE>(h);
}

std::shared_ptr<KObject> HandleObject(HANDLE h) {
  HandleShard& shard = ShardOf(reinterpret_cast<uintptr_t>(h));
  std::lock_guard<std::mutex> lock(shard.m);
  auto it = shard.objects.find(reinterpret_cast<uintptr_t>(h));
  return it == shard.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE h) {
  std::shared_ptr<KObject> keep;  // released after the lock
  HandleShard& shard = ShardOf(reinterpret_cast<uintptr_t>(h));
  std::lock_guard<std::mutex> lock(shard.m);
  auto it = shard.objects.find(reinterpret_cast<uintptr_t>(h));
  if (it == shard.objects.end()) return false;
  keep = std::move(it->second);
  shard.objects.erase(it);
  return true;
}

DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_GEN_FAILURE;
  }
}

constexpr int64_t kEpochDiff = 11644473600LL;  // seconds from 1601 to 1970

FILETIME ToFileTime(const struct timespec& ts) {
  uint64_t v =
      static_cast<uint64_t>(ts.tv_sec + kEpochDiff) * 10000000ULL + static_cast<uint64_t>(ts.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

struct timespec FromFileTime(const FILETIME& ft) {
  uint64_t v = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(v / 10000000ULL) - kEpochDiff;
  ts.tv_nsec = static_cast<long>((v % 10000000ULL) * 100);
  return ts;
}

std::u16string CurrentDirectory() {
  RootDir();  // a child process takes its folder from the environment
  std::lock_guard<std::mutex> lock(g_state);
  return g_cwd;
}

void SetCurrentDirectoryInternal(const std::u16string& dir) {
  std::lock_guard<std::mutex> lock(g_state);
  g_cwd = dir;
}

}  // namespace kelpwin

// ---- the host-side control interface

namespace kelp::sandbox {
using namespace kelpwin;

bool SetRoot(const std::string& host_folder) {
  if (host_folder.empty() || !MakeDirs(host_folder)) return false;
  char real[PATH_MAX];
  if (!::realpath(host_folder.c_str(), real)) return false;
  std::string root = real;
  for (const char* sub :
       {"/C/Windows/system32/spool/drivers/x64/3", "/C/Windows/Temp", "/C/Program Files", "/.kelp/locks"})
    if (!MakeDirs(root + sub)) return false;
  ForgetStateFolders();
  {
    std::lock_guard<std::mutex> lock(g_state);
    g_root = root;
    g_root_read_env = true;
    g_root_version.fetch_add(1, std::memory_order_release);
    g_cwd = u"C:\\";
  }
  ::setenv("KELP_SANDBOX_ROOT", root.c_str(), 1);
  UserProfileDir();
  return true;
}

std::string Root() { return RootDir(); }

std::string HostPath(const std::u16string& windows_path) {
  Resolved r;
  return ResolvePath(windows_path, r) ? r.host : std::string();
}

void NoteFilesChangedOutside() { NoteStoreChange(); }

void ResetFacts() {
  {
    std::lock_guard<std::mutex> lock(g_state);
    g_facts = MachineFacts();
    g_process = Identity{u"KelpUser", true};
    g_printer_client.reset();
    g_cwd = u"C:\\";
  }
  t_impersonation.reset();
  g_tick_frozen = false;
  SetAnsiCodePageInternal(1252);
  StopFailingAllocations();
  ClearCallFailures();
  ClearDebugOutput();
}

void SetTickCount(DWORD ms) {
  g_tick = ms;
  g_tick_frozen = true;
}
void AdvanceTickCount(DWORD ms) {
  if (!g_tick_frozen) SetTickCount(TickNow());
  g_tick.fetch_add(ms);
}
void UseRealTickCount() { g_tick_frozen = false; }

void SetLocalTime(const SYSTEMTIME& time) {
  std::lock_guard<std::mutex> lock(g_state);
  g_facts.time = time;
  g_facts.time_fixed = true;
}
void UseRealLocalTime() {
  std::lock_guard<std::mutex> lock(g_state);
  g_facts.time_fixed = false;
}

bool SetAnsiCodePage(UINT code_page) { return SetAnsiCodePageInternal(code_page); }

void SetOsVersion(const OsVersion& version) {
  std::lock_guard<std::mutex> lock(g_state);
  g_facts.os = version;
}
void SetTerminalServer(bool on) {
  std::lock_guard<std::mutex> lock(g_state);
  g_facts.terminal_server = on;
}
void SetDisplayBits(int bits) {
  std::lock_guard<std::mutex> lock(g_state);
  g_facts.display_bits = bits == 8 ? 8 : 32;
}
void SetVisualStyles(bool on) {
  std::lock_guard<std::mutex> lock(g_state);
  g_facts.visual_styles = on;
}
void SetCommonControlsVersion(DWORD major, DWORD minor) {
  std::lock_guard<std::mutex> lock(g_state);
  g_facts.comctl_major = major;
  g_facts.comctl_minor = minor;
}
void SetUserLocale(LCID lcid) {
  std::lock_guard<std::mutex> lock(g_state);
  g_facts.locale = lcid;
}
LCID UserLocale() { return Facts().locale; }
void SetUiLanguage(LANGID language) {
  std::lock_guard<std::mutex> lock(g_state);
  g_facts.ui_language = language;
}
void SetUser(const std::u16string& name, bool administrator, const std::string& sid) {
  {
    std::lock_guard<std::mutex> lock(g_state);
    g_process = Identity{name, administrator, sid};
  }
  UserProfileDir();
}
void ImpersonateOnThread(const std::u16string& name, bool administrator, const std::string& sid) {
  t_impersonation = Identity{name, administrator, sid};
}
void StopImpersonationOnThread() { t_impersonation.reset(); }
void SetPrinterClient(const std::u16string& name, bool administrator, const std::string& sid) {
  std::lock_guard<std::mutex> lock(g_state);
  g_printer_client = Identity{name, administrator, sid};
}
void SetProcessImagePath(const std::u16string& windows_path) {
  std::lock_guard<std::mutex> lock(g_state);
  g_facts.image_path = windows_path;
}

void FailCall(const std::string& function, DWORD error, int after, int count) {
  std::lock_guard<std::mutex> lock(g_fail_mutex);
  g_failures[function] = Failure{error, after, count};
  NoteInjections();
}
void ClearCallFailures() {
  std::lock_guard<std::mutex> lock(g_fail_mutex);
  g_failures.clear();
  g_call_hooks.clear();
  NoteInjections();
}
void BeforeCall(const std::string& function, std::function<bool()> hook) {
  std::lock_guard<std::mutex> lock(g_fail_mutex);
  if (hook)
    g_call_hooks[function] = std::move(hook);
  else
    g_call_hooks.erase(function);
  NoteInjections();
}

}  // namespace kelp::sandbox
