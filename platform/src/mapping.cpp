// File mapping: a mapping object over an open file, and views of it.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/src/file_object.h"

using namespace kelpwin;

namespace {

struct MappingObject : KObject {
  int fd = -1;  // -1 for memory backed by the paging file
  uint64_t size = 0;
  DWORD protect = 0;
  // Closes only the object's own duplicate; views already mapped stay valid, since mmap keeps its
  // own reference to the file.
  ~MappingObject() override {
    if (fd >= 0) ::close(fd);
  }
};

std::mutex g_views_mutex;
// Start address of each live view and its length, which munmap needs and UnmapViewOfFile's caller
// doesn't pass; guarded by g_views_mutex.
std::map<uintptr_t, size_t> g_views;

constexpr uint64_t kGranularity = 65536;

}  // namespace

HANDLE WINAPI CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES sa, DWORD protect, DWORD max_high,
                                 DWORD max_low, LPCWSTR name) {
  uint64_t want = (static_cast<uint64_t>(max_high) << 32) | max_low;
  DWORD page = protect & 0xFF;
  if (page != PAGE_READONLY && page != PAGE_READWRITE && page != PAGE_WRITECOPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto m = std::make_shared<MappingObject>();
  m->protect = page;
  if (file == INVALID_HANDLE_VALUE) {
    if (!want) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    m->size = want;
    return AddHandle(m);
  }
  auto f = FileFromHandle(file);
  if (!f) return nullptr;
  bool can_write = f->access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA);
  bool can_read = f->access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA);
  // Views are mapped readable, so even PAGE_READWRITE needs read access; PAGE_WRITECOPY needs no
  // write access, as changes stay private.
  if (!can_read || (page == PAGE_READWRITE && !can_write)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  struct stat st;
  if (::fstat(f->fd, &st) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return nullptr;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (!want && !size) {
    SetLastError(ERROR_FILE_INVALID);
    return nullptr;
  }
  // A maximum beyond the end grows the file at once, for PAGE_READWRITE alone; write access was
  // checked above.
  if (want > size) {
    if (page != PAGE_READWRITE) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (::ftruncate(f->fd, static_cast<off_t>(want)) != 0) {
      SetLastError(ErrorFromErrno(errno));
      return nullptr;
    }
    size = want;
  }
  // A descriptor of its own lets the mapping outlive the file handle.
  m->fd = ::dup(f->fd);
  m->size = want ? want : size;
  return AddHandle(m);
}

LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD access, DWORD off_high, DWORD off_low, SIZE_T bytes) {
  auto m = HandleAs<MappingObject>(mapping);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  uint64_t offset = (static_cast<uint64_t>(off_high) << 32) | off_low;
  if (offset % kGranularity) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  // Testing the offset first keeps the subtraction from wrapping: with size 100000 and offset
  // 65536, at most 34464 bytes may be asked for.
  if (offset > m->size || bytes > m->size - offset) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  size_t len = bytes ? bytes : static_cast<size_t>(m->size - offset);
  bool write = access & (FILE_MAP_WRITE | FILE_MAP_COPY);
  if ((access & FILE_MAP_WRITE) && m->protect != PAGE_READWRITE) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  int prot = PROT_READ | (write ? PROT_WRITE : 0);
  // A FILE_MAP_COPY view of a file is MAP_PRIVATE: its writes never reach the file, so the check
  // above lets it pass without PAGE_READWRITE.
  int flags =
      m->fd < 0 ? (MAP_SHARED | MAP_ANONYMOUS) : ((access & FILE_MAP_COPY) ? MAP_PRIVATE : MAP_SHARED);
  // Zero bytes at an offset equal to the size, such as 65536 of 65536, gives length 0, which mmap
  // refuses; one byte is asked for instead.
  void* p = ::mmap(nullptr, len ? len : 1, prot, flags, m->fd, static_cast<off_t>(offset));
  if (p == MAP_FAILED) {
    SetLastError(ErrorFromErrno(errno));
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_views_mutex);
  g_views[reinterpret_cast<uintptr_t>(p)] = len ? len : 1;
  return p;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID base) {
  // Held across munmap and erase: otherwise another thread could be given the same address and
  // have its new entry erased.
  std::lock_guard<std::mutex> lock(g_views_mutex);
  auto it = g_views.find(reinterpret_cast<uintptr_t>(base));
  if (it == g_views.end()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  ::munmap(const_cast<void*>(base), it->second);
  g_views.erase(it);
  return TRUE;
}
