// Shared inside the Win32 layer: text helpers, the sandbox's state and path
// mapping, the handle table, file locks and atomic writes.
#pragma once

#include <sys/stat.h>
#include <cstdint>
#include <ctime>

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win32.h"

namespace kelpwin {

// ---- text
std::string ToUtf8(std::u16string_view s);
std::u16string FromUtf8(std::string_view s);
// Decodes UTF-8; bad sequences become U+FFFD and set `invalid`.
void DecodeUtf8(const unsigned char* s, size_t n, std::u16string& out, bool& invalid);
inline std::u16string Wide(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }
char16_t Upcase(char16_t c);
char16_t Downcase(char16_t c);
std::u16string Upper(std::u16string_view s);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);
int CompareNoCase(std::u16string_view a, std::u16string_view b);
// The Latin letter without its accent (U+00C0-U+024F), or 0.
char16_t LatinBase(char16_t c);
// Conversions in the current ANSI code page (with Windows' best fit);
// unmappable characters become '?'.
std::u16string AnsiToWide(std::string_view s);
std::string WideToAnsi(std::u16string_view s);
// Copies a result string into a caller buffer of `size` characters with the
// usual protocol: on success the length without terminator; when too small,
// ERROR_INSUFFICIENT_BUFFER and the size needed with the terminator.
DWORD CopyOut(std::u16string_view s, LPWSTR buffer, DWORD size);

// ---- failure injection: true (with the last error set) when a test asked
// this call to fail.
bool Injected(const char* function);

// ---- sandbox state
std::string RootDir();   // empty when no root is set
std::string StateDir();  // <root>/.kelp, made once per root
// A folder of the state folder (<root>/.kelp/<name>), made once per root.
std::string StateSubdir(const std::string& name);
// Forgets which state folders were made, so the next use makes them again
// (when one was found missing).
void ForgetStateFolders();
struct Identity {
  std::u16string user;
  bool admin = true;
  std::string sid;  // S-1-... form; empty: the SID the sandbox derives from the user name
};
Identity EffectiveIdentity();  // the thread's impersonation, else the process user
Identity ProcessIdentity();
bool ThreadImpersonating();
void SetThreadIdentity(const Identity* id);  // null: revert
Identity PrinterClientIdentity();
std::u16string UserProfileDir();  // C:\Users\<process user>

// ---- paths
// Full Windows form of a path (GetFullPathNameW rules): backslashes, "." and
// ".." folded (never above the root), trailing dots and blanks of components
// dropped. False for an empty path.
bool FullPathName(std::u16string_view in, std::u16string& out);
struct Resolved {
  std::u16string full;      // C:\Windows\foo.ini
  std::string host;         // <root>/C/Windows/foo.ini with the case found on disk
  std::string rel;          // C/Windows/foo.ini: key of the layer's records
  std::string host_parent;  // the folder that holds it
  bool exists = false;
  bool is_dir = false;
  bool parent_exists = false;
  bool file_as_folder = false;  // an existing file named with a trailing separator
  bool is_link = false;         // the last component is a link (a symbolic link plays a reparse point)
};
// Maps a Windows path into the sandbox. False (last error set) when the path is
// empty or has characters Windows refuses or no root is set.
bool ResolvePath(LPCWSTR path, Resolved& r);
bool ResolvePath(const std::u16string& path, Resolved& r);
// The error for a path that does not exist: file or path not found.
DWORD NotFoundError(const Resolved& r);
// Case-insensitive match of a Windows wildcard pattern (* and ?, "*.*" = "*").
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name);

// ---- stores
// An exclusive lock (flock) on <root>/.kelp/locks/<name>, held for the
// object's life: the lock of every writer of one store file, taken and let go
// within one call of the layer.
class FileLock {
 public:
  explicit FileLock(const std::string& name);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
  std::string name_;
};
// A whole file; a store file's gathered bytes on the thread that gathered
// them (see store batches below).
bool ReadWholeFile(const std::string& host, std::string& bytes);

// A store batch gathers, on the thread that runs a driver call of the
// spooler, the changes of the spooler's records and of profile files, so that
// a file changed many times in a row is written once. No lock is kept for
// them: each change is made under its file's lock as ever, and the file is
// written later under that lock again. The gathered files are written, in the
// order they were first changed,
// - before any thread of the process waits for or lets go of a mutex, waits
//   for a process or starts one: what is written under the driver's
//   machine-wide locks is in the files before another process can take them,
//   and a thread that takes one reads the files as its last holder left them;
// - before any other thread reads or writes one of them, and before a plain
//   file call names one (or a folder above it);
// - when the batch ends.
// Meanwhile the batch's thread reads its gathered bytes; others read the file.
// When another writer changed a file since its first gathered change (another
// process, a writer that takes no lock), the gathered changes are made again
// over what that writer left, one by one, so that no update is lost.
// A file that does not exist yet is made at once. The security store, the
// attributes and the registry hives are never gathered (each change is
// written at once): who may open what, and what is read-only, holds from the
// moment it is set.
void BeginStoreBatch();
// False when a gathered file of the batch could not be written, whenever that
// was tried (the last error is not set).
bool EndStoreBatch();
// Writes every gathered file of the process now (the points above).
void SettleStores();
// One change of a store file, made again over the text another writer left
// (`exists`: whether the file is there; a change that makes the file sets it).
using StoreEdit = std::function<void(std::string& text, bool& exists)>;
// Replaces store file `host`, whose lock `lock` the caller holds, with
// `bytes`: at once, or inside a batch gathered together with `edit`, the
// change that made `bytes` of the text the caller read (a null edit: written
// at once). `written`, when given, receives the stamp of what was written, or
// a stamp of its own for the gathered bytes.
bool WriteStoreFile(const std::string& host, const std::string& lock, const std::string& bytes,
                    const StoreEdit& edit, struct stat* written = nullptr);
// Writes out the gathered changes of `host` now (the caller may hold its
// lock): for a change that cannot be made again over another writer's, made
// after reading the file written. False when it could not be written.
bool WriteOutStoreFile(const std::string& host);
// Forgets the gathered changes of a store file about to be removed (the
// caller holds its lock); true when there were any.
bool DropStoreFile(const std::string& host);
// stat, or the stamp of the thread's gathered bytes.
int StatStoreFile(const std::string& host, struct stat* st);
// A gathered file, or one under a gathered folder, named by a file call:
// written out first. True when anything was written.
bool SettlePendingUnder(const std::string& host);
// Marks the profile functions' own resolution of a store file: it leaves the
// thread's gathered bytes where they are.
class StoreFileAccess {
 public:
  StoreFileAccess();
  ~StoreFileAccess();
  StoreFileAccess(const StoreFileAccess&) = delete;
  StoreFileAccess& operator=(const StoreFileAccess&) = delete;
};
// The bytes the calling thread's batch gathered for `host`; false when it
// gathered none (another thread's gathered bytes are written out first).
bool GatheredBytes(const std::string& host, std::string& bytes);

// What tells one version of a store file from another: the file itself, its
// size and its times. A missing file has size -1.
struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  struct timespec mtime {};
  struct timespec ctime {};
  bool operator==(const FileStamp& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
  }
};
FileStamp StampOf(const std::string& host);
// True when the stamp's times lie far enough back that any later change of
// the file shows in them even where file times run on a coarse clock; a
// reading of a file changed just now is not kept.
bool StampSettled(const FileStamp& stamp);

// The stores' change count, shared by every process on the sandbox: a word in
// <root>/.kelp/generation, mapped once per root. Every change of a store file
// through the layer raises it once the new file is in place, so a reader that
// finds the count where it was when it last looked at a file knows the file is
// the same without asking the file system. `epoch` tells the mappings apart
// (a new root is a new counter); epoch 0 means no counter, nothing is trusted.
struct StoreGeneration {
  uint64_t epoch = 0;
  uint64_t count = 0;
  bool operator==(const StoreGeneration& o) const { return epoch == o.epoch && count == o.count; }
};
StoreGeneration StoreGenerationNow();
// Raises the count: called after a store file was written, renamed or removed.
void NoteStoreChange();

// The parsed contents of store files, each read again only when it changed
// (another process or thread wrote it: every store is written by rename, so a
// read never sees half a file). While the stores' change count stays where it
// was, a kept reading is given without a look at the file; once it moved, the
// file's stamp decides. A missing file reads as an empty text. Thread-safe.
template <class T>
class StoreFileCache {
 public:
  // The contents of `host` as parse(text) made them.
  template <class Parse>
  std::shared_ptr<const T> Get(const std::string& host, Parse parse) {
    return Read(host, parse, false);
  }
  // The same, null when the file does not exist.
  template <class Parse>
  std::shared_ptr<const T> GetExisting(const std::string& host, Parse parse) {
    return Read(host, parse, true);
  }
  // Drops what is kept of `host` (after writing it).
  void Forget(const std::string& host) {
    {
      std::lock_guard<std::shared_mutex> lock(mutex_);
      entries_.erase(host);
    }
    NoteStoreChange();
  }

 private:
  template <class Parse>
  std::shared_ptr<const T> Read(const std::string& host, Parse parse, bool existing) {
    // What the thread's batch gathered is its own: never kept, never given
    // to another thread.
    if (std::string gathered; GatheredBytes(host, gathered))
      return std::make_shared<const T>(parse(gathered));
    // The count is read before the file: a change after this point raises it
    // past what the entry keeps.
    const StoreGeneration gen = StoreGenerationNow();
    if (gen.epoch != 0) {
      std::shared_lock<std::shared_mutex> lock(mutex_);
      auto it = entries_.find(host);
      if (it != entries_.end() && it->second.gen == gen)
        return existing && it->second.stamp.size < 0 ? nullptr : it->second.value;
    }
    const FileStamp stamp = StampOf(host);
    if (existing && stamp.size < 0) return nullptr;
    {
      std::lock_guard<std::shared_mutex> lock(mutex_);
      auto it = entries_.find(host);
      if (it != entries_.end() && it->second.settled && it->second.stamp == stamp) {
        it->second.gen = gen;
        return it->second.value;
      }
    }
    std::string text;
    if (stamp.size >= 0) ReadWholeFile(host, text);
    auto value = std::make_shared<const T>(parse(text));
    const bool settled = StampSettled(stamp);
    std::lock_guard<std::shared_mutex> lock(mutex_);
    if (entries_.size() >= 256) entries_.clear();
    // A reading of a file changed just now is kept only while the count
    // stays: its stamp might not show a change made within the same tick.
    if (settled || gen.epoch != 0)
      entries_[host] = Entry{stamp, settled, gen, value};
    else
      entries_.erase(host);
    return value;
  }

  struct Entry {
    FileStamp stamp;
    bool settled = false;
    StoreGeneration gen;
    std::shared_ptr<const T> value;
  };
  std::shared_mutex mutex_;  // shared while a kept reading is only looked up
  std::unordered_map<std::string, Entry> entries_;
};

// Calls f for each line of a text.
template <class F>
void ForEachTextLine(std::string_view text, F f) {
  size_t i = 0;
  while (i < text.size()) {
    size_t e = text.find('\n', i);
    if (e == std::string_view::npos) e = text.size();
    f(text.substr(i, e - i));
    i = e + 1;
  }
}
// Calls f for each line of a text file of the layer's stores.
template <class F>
void ForEachLine(const std::string& host, F f) {
  std::string text;
  if (!ReadWholeFile(host, text)) return;
  ForEachTextLine(text, f);
}
// The tab-separated fields of a line of the layer's stores; a line without a
// tab is one field.
std::vector<std::string_view> TabFields(std::string_view line);
// Writes a new file beside the old one and renames it over; the old file is
// untouched when anything fails.
// `written`, when given, receives the new file's status (taken before the
// rename: the file it names is the one this call made).
bool WriteFileAtomic(const std::string& host, const std::string& bytes, struct stat* written = nullptr);
// A file-name-safe key of a name, the same for every case of it: letters
// upper-cased, digits, '-' and '_' as they are, any other character as '%'
// and four hexadecimal digits. A key that would pass kLongestKey characters
// (a printer name may have 220 characters, a mutex name 260) is the start of
// that spelling and '~' with a hash of the whole name, so that every file
// and lock named after it stays within a file name's 255 bytes.
constexpr size_t kLongestKey = 160;
std::string HexKey(std::u16string_view s);
// The key as it is spelt whole, at any length: the name of a record file an
// earlier build made for a long name.
std::string FullHexKey(std::u16string_view s);
// Bytes as lower-case hex and back, for the layer's text stores.
std::string HexBytes(std::string_view bytes);
std::string UnhexBytes(std::string_view hex);

// Attributes kept beside the files (hidden, read-only, archive ...).
DWORD FileAttributesOf(const std::string& rel, bool is_dir);
void SetFileAttributesOf(const std::string& rel, DWORD attrs);
void MarkArchive(const std::string& rel);
void ForgetAttributes(const std::string& rel);
void MoveAttributes(const std::string& from, const std::string& to);

// ---- handles
struct KObject {
  virtual ~KObject() = default;
};
HANDLE AddHandle(std::shared_ptr<KObject> obj);
std::shared_ptr<KObject> HandleObject(HANDLE h);
template <class T>
std::shared_ptr<T> HandleAs(HANDLE h) {
  return std::dynamic_pointer_cast<T>(HandleObject(h));
}
bool RemoveHandle(HANDLE h);

// ---- misc
DWORD ErrorFromErrno(int e);
FILETIME ToFileTime(const struct timespec& ts);
struct timespec FromFileTime(const FILETIME& ft);

}  // namespace kelpwin

#include "platform/sandbox.h"

namespace kelpwin {
// The machine facts a test sets (copied out under the state lock).
struct MachineFacts {
  kelp::sandbox::OsVersion os;
  bool terminal_server = false;
  LCID locale = 0x0409;
  // Windows' display language (0: the locale's language).
  LANGID ui_language = 0;
  bool time_fixed = false;
  SYSTEMTIME time{};
  std::u16string image_path = u"C:\\Program Files\\Kelp\\kelphost.exe";
  // The display: bits per pixel (8: 256 colours through a palette).
  int display_bits = 32;
  // Visual styles in force, and the version the common controls report.
  bool visual_styles = true;
  DWORD comctl_major = 6, comctl_minor = 10;
};
MachineFacts Facts();
bool SetAnsiCodePageInternal(UINT cp);
DWORD TickNow();
// The calling thread's id, asked of the kernel once per thread.
pid_t ThreadIdNow();
void AdvanceFrozenTicks(DWORD ms);
}  // namespace kelpwin

namespace kelpwin {
std::u16string CurrentDirectory();
void SetCurrentDirectoryInternal(const std::u16string& dir);
}  // namespace kelpwin

namespace kelpwin {
// Records the owner, group and DACL of a security descriptor for a path (rel).
void RecordSecurityFromDescriptor(const std::string& rel, const void* descriptor);
// Forgets (to == null) or moves the security recorded for a path and below it.
void MoveSecurity(const std::string& from, const std::string* to);
}  // namespace kelpwin

namespace kelpwin {
// The names of the named mutexes the calling thread owns.
std::vector<std::u16string> NamedMutexesHeld();
}  // namespace kelpwin

namespace kelpwin {
// The compiled resources a loaded module carries (the process image for its
// handle or null); false with ERROR_RESOURCE_DATA_NOT_FOUND when it has none.
bool ModuleResourceImage(HMODULE h, const unsigned char*& data, size_t& size);
// Drops what was parsed of the resources at `image`: their module is going,
// and another one may be mapped at the same address next.
void ForgetResourceDirectory(const unsigned char* image);
// The module loaded from that path, or null.
HMODULE LoadedModuleByPath(const std::u16string& path);
}  // namespace kelpwin
