#include "common/description/description_cache.h"

#include <cstddef>

#include "common/description/desc_parse.h"
#include "common/sys/file_utils.h"
#include "common/sys/locks.h"
#include "common/tables/table_stamp.h"

namespace {

// What a data file was when its block was made: last-write time and size.
struct DataStamp {
  FILETIME written;
  LARGE_INTEGER size;
  bool known;
};

// One compiled description of the process, under the full path of its data
// file. An entry whose data file changed is retired (inUse 0), not freed:
// contexts built before may still refer to its block.
struct DescCacheEntry {
  DescCacheEntry* next;
  WORD inUse;  // 1 current, 0 retired
  CompiledDescription* description;
  WCHAR* path;
  DataStamp stamp;
};

struct DescCacheList {
  UINT count;
  DescCacheEntry* first;
  DescCacheEntry* last;
};

DescCacheList g_list;

// The stamp the last lookup took for a path it found no current block of:
// the block compiled next is listed with it (the list's lock is held from the
// lookup to the add).
constexpr int kPendingPathChars = 1024;
DataStamp g_pendingStamp;
WCHAR g_pendingPath[kPendingPathChars];  // empty: none

// Holds the list's own lock (recursive) for a scope; held() tells whether
// the list may be touched.
class ListLock {
 public:
  ListLock() : held_(SysEnterLock(kSysLockDescriptionList) != FALSE) {}
  ~ListLock() {
    if (held_) SysLeaveLock(kSysLockDescriptionList);
  }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
};
int WideLength(const WCHAR* s) {
  int n = 0;
  while (s[n]) ++n;
  return n;
}

bool SamePath(const WCHAR* a, const WCHAR* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

WCHAR Fold(WCHAR c) { return c >= 'a' && c <= 'z' ? static_cast<WCHAR>(c - 'a' + 'A') : c; }

// The handles of an open file, closed on every path.
struct FileHandle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~FileHandle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

DataStamp StampOf(LPCWSTR path) {
  DataStamp stamp{};
  FileHandle f;
  f.h = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
  stamp.known = f.h != INVALID_HANDLE_VALUE && GetFileTime(f.h, nullptr, nullptr, &stamp.written) &&
                GetFileSizeEx(f.h, &stamp.size);
  return stamp;
}

bool SameStamp(const DataStamp& a, const DataStamp& b) {
  return a.known && b.known && CompareFileTime(&a.written, &b.written) == 0 &&
         a.size.QuadPart == b.size.QuadPart;
}

bool LastWriteTime(LPCWSTR path, FILETIME* time) {
  FileHandle f;
  f.h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
  return f.h != INVALID_HANDLE_VALUE && GetFileTime(f.h, nullptr, nullptr, time);
}

// A data file mapped whole, with the last-write time of the same open.
class DataFile {
 public:
  explicit DataFile(LPCWSTR path) : open_(DescReaderOpenFile(&reader_, path, &time_)) {}
  ~DataFile() {
    if (open_) DescReaderClose(&reader_);
  }
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  bool open() const { return open_; }
  const void* bytes() const { return reader_.base; }
  uint32_t size() const { return reader_.left; }
  const FILETIME& time() const { return time_; }

 private:
  DescReader reader_{};
  FILETIME time_{};
  bool open_;
};

CompiledDescription* CompileData(const DataFile& data, LPCWSTR path, bool writeCache,
                                 const WCHAR* driverVersion) {
  DescParseState* state = DescParseWhole(data.bytes(), data.size());
  if (!state) return nullptr;
  CompiledDescription* block = DescSerialize(state);
  DescFreeParseState(state);
  if (!block) return nullptr;
  block->header.fingerprint = DescFingerprint(block, data.bytes(), data.size(), data.time());
  if (writeCache && DescSameVersion(block->header.version, driverVersion)) DescWriteCacheFile(block, path);
  if (!DescRelocate(block, block->header.size)) {
    DescFreeBlock(block);
    return nullptr;
  }
  return block;
}

// Hands out a block only once the process-wide list holds it: a block the list
// could not take (no memory for its entry) would never be freed, so it is
// dropped and the load fails like any other allocation.
const CompiledDescription* Listed(CompiledDescription* block, LPCWSTR dataFile) {
  if (!block) return nullptr;
  if (DescCacheAdd(block, dataFile)) return block;
  DescFreeBlock(block);
  return nullptr;
}

}  // namespace

CompiledDescription* DescCompile(LPCWSTR dataFile, BOOL writeCache, const WCHAR* driverVersion) {
  DataFile data(dataFile);
  return data.open() ? CompileData(data, dataFile, writeCache, driverVersion) : nullptr;
}

uint32_t DescFingerprint(const CompiledDescription* block, const void* data, uint32_t dataSize,
                         const FILETIME& dataTime) {
  const auto* b = reinterpret_cast<const BYTE*>(block);
  const uint32_t size = block->header.size;
  constexpr size_t kField = offsetof(DescHeader, fingerprint);
  uint64_t h = TblHash(kTblHashSeed, &dataSize, sizeof dataSize);
  h = TblHash(h, &dataTime.dwLowDateTime, sizeof(DWORD));
  h = TblHash(h, &dataTime.dwHighDateTime, sizeof(DWORD));
  h = TblHash(h, data, dataSize);
  const uint64_t tables = TblBuildStamp();
  h = TblHash(h, &tables, sizeof tables);
  h = TblHash(h, b, kField);
  h = TblHash(h, b + kField + 4, size - kField - 4);
  return static_cast<uint32_t>(h ^ (h >> 32));
}

bool DescSameVersion(const WCHAR* a, const WCHAR* b) {
  if (!a || !b) return false;
  for (int i = 0; i < 16; ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
    if (!a[i]) return true;
  }
  return true;
}

bool DescCachePath(LPCWSTR dataFile, WCHAR (&cachePath)[kDescCachePathChars]) {
  cachePath[0] = 0;
  if (!dataFile) return false;
  int length = WideLength(dataFile);
  // The extension is that of the file name: a `.` in a folder name does not count.
  int dot = -1;
  for (int i = length - 1; i >= 0 && dataFile[i] != '\\' && dataFile[i] != '/'; --i) {
    if (dataFile[i] == '.') {
      dot = i;
      break;
    }
  }
  int keep = dot >= 0 ? dot : length;
  if (keep + 5 > kDescCachePathChars) return false;
  for (int i = 0; i < keep; ++i) cachePath[i] = dataFile[i];
  const WCHAR kExt[] = {'.', 'B', 'C', 'S', 0};
  for (int i = 0; i < 5; ++i) cachePath[keep + i] = kExt[i];
  return true;
}

CompiledDescription* DescReadCacheFile(LPCWSTR dataFile) {
  WCHAR cachePath[kDescCachePathChars];
  if (!DescCachePath(dataFile, cachePath)) return nullptr;
  FILETIME dataTime, cacheTime;
  if (!LastWriteTime(dataFile, &dataTime)) return nullptr;
  FileHandle cache;
  cache.h = CreateFileW(cachePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (cache.h == INVALID_HANDLE_VALUE) return nullptr;
  if (!GetFileTime(cache.h, nullptr, nullptr, &cacheTime) || CompareFileTime(&cacheTime, &dataTime) < 0)
    return nullptr;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(cache.h, &size) || size.QuadPart <= kDescHeaderSize ||
      size.QuadPart >= kDescMaxBlockSize)
    return nullptr;
  // Read straight into the block: no mapping to make and tear down, no second
  // copy, and no zero fill of bytes that the read overwrites.
  const uint32_t bytes = static_cast<uint32_t>(size.QuadPart);
  auto* block = static_cast<CompiledDescription*>(GlobalAlloc(GMEM_FIXED, bytes));
  if (!block) return nullptr;
  uint32_t have = 0;
  while (have < bytes) {
    DWORD got = 0;
    if (!ReadFile(cache.h, reinterpret_cast<BYTE*>(block) + have, bytes - have, &got, nullptr) || got == 0)
      break;
    have += got;
  }
  if (have != bytes || DescField<uint32_t>(block, 32) != bytes) {
    GlobalFree(block);
    return nullptr;
  }
  return block;
}

void DescWriteCacheFile(const CompiledDescription* block, LPCWSTR dataFile) {
  WCHAR cachePath[kDescCachePathChars];
  if (!block || !DescCachePath(dataFile, cachePath)) return;
  // A new file beside the old one, which it then replaces: a reader never
  // sees a half-written file.
  const SysFilePart part{block, block->header.size};
  SysReplaceFile(cachePath, &part, 1, nullptr);
}

void DescDeleteCacheFile(LPCWSTR dataFile) {
  WCHAR cachePath[kDescCachePathChars];
  if (DescCachePath(dataFile, cachePath)) DeleteFileW(cachePath);
}

const CompiledDescription* DescCacheFind(LPCWSTR dataFile) {
  if (!dataFile) return nullptr;
  // The data file as it is now: a block of another time or size is stale (a
  // driver update replaced the file). A file that cannot be asked keeps the
  // block it has. Asked before the list is locked: lookups of other threads
  // do not wait for the file system.
  const DataStamp now = StampOf(dataFile);
  ListLock lock;
  if (!lock.held()) return nullptr;
  DescCacheEntry* current = nullptr;
  for (DescCacheEntry* e = g_list.first; e && !current; e = e->next)
    if (e->inUse == 1 && SamePath(e->path, dataFile)) current = e;
  if (current && (!now.known || SameStamp(current->stamp, now))) return current->description;
  if (current) current->inUse = 0;
  g_pendingStamp = now;
  g_pendingPath[0] = 0;
  if (WideLength(dataFile) < kPendingPathChars)
    std::memcpy(g_pendingPath, dataFile, (WideLength(dataFile) + 1) * sizeof(WCHAR));
  return nullptr;
}

bool DescCacheAdd(CompiledDescription* block, LPCWSTR dataFile) {
  if (!block || !dataFile) return false;
  int length = WideLength(dataFile);
  auto* entry = static_cast<DescCacheEntry*>(GlobalAlloc(GPTR, sizeof(DescCacheEntry)));
  auto* path = static_cast<WCHAR*>(GlobalAlloc(GPTR, (length + 1) * sizeof(WCHAR)));
  if (!entry || !path) {
    if (entry) GlobalFree(entry);
    if (path) GlobalFree(path);
    return false;
  }
  std::memcpy(path, dataFile, (length + 1) * sizeof(WCHAR));
  ListLock lock;
  if (!lock.held()) {
    GlobalFree(entry);
    GlobalFree(path);
    return false;
  }
  // The stamp the lookup took before the block was made, else the file's now.
  entry->stamp = g_pendingPath[0] && SamePath(g_pendingPath, dataFile) ? g_pendingStamp : StampOf(dataFile);
  g_pendingPath[0] = 0;
  for (DescCacheEntry* e = g_list.first; e; e = e->next)
    if (e->inUse == 1 && SamePath(e->path, dataFile)) e->inUse = 0;
  entry->inUse = 1;
  entry->description = block;
  entry->path = path;
  (g_list.last ? g_list.last->next : g_list.first) = entry;
  g_list.last = entry;
  ++g_list.count;
  return true;
}

void DescCacheFreeAll() {
  ListLock lock;
  g_pendingPath[0] = 0;
  DescCacheEntry* e = g_list.first;
  while (e) {
    DescCacheEntry* next = e->next;
    DescFreeBlock(e->description);
    GlobalFree(e->path);
    GlobalFree(e);
    e = next;
  }
  g_list = DescCacheList{};
}

const CompiledDescription* DescLoadFile(LPCWSTR dataFile, const WCHAR* driverVersion) {
  if (!dataFile || !dataFile[0]) return nullptr;
  // One load at a time in the process, whatever the caller's mutex: threads
  // asking for one data file get one block.
  ListLock lock;
  if (!lock.held()) return nullptr;
  if (const CompiledDescription* known = DescCacheFind(dataFile)) return known;

  // The data file is read once: its fingerprint, its version and, when the
  // cache file does not serve, its compile come from the same bytes.
  DataFile data(dataFile);
  if (!data.open()) return nullptr;
  bool versionGood = true;
  if (CompiledDescription* cached = DescReadCacheFile(dataFile)) {
    WCHAR fileVersion[16] = {};
    DescProbeBufferVersion(data.bytes(), data.size(), fileVersion);
    versionGood = DescSameVersion(fileVersion, driverVersion);
    if (versionGood && DescSameVersion(cached->header.version, fileVersion)) {
      if (cached->header.fingerprint == DescFingerprint(cached, data.bytes(), data.size(), data.time()) &&
          DescRelocate(cached, cached->header.size))
        return Listed(cached, dataFile);
      DescFreeBlock(cached);  // stale or damaged: compiled again and written anew below
    } else {
      DescFreeBlock(cached);
      DescDeleteCacheFile(dataFile);
    }
  }
  return Listed(CompileData(data, dataFile, versionGood, driverVersion), dataFile);
}
