// Regions of pages: reserved and committed together, read-write, released
// whole. A wanted address is kept to exactly (never moved elsewhere), as the
// system does.
#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/src/internal.h"

namespace {

// Addresses and sizes are rounded to this 64 KiB unit.
constexpr uintptr_t kGranularity = 0x10000;
std::mutex g_mutex;
// Maps each base address to its rounded length, which VirtualFree needs for munmap because its
// caller must pass size 0.
std::unordered_map<void*, size_t> g_regions;

}  // namespace

LPVOID WINAPI VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
  // Reserve and commit must be asked for together; reserving alone or committing later is refused.
  if (size == 0 || (type & (MEM_COMMIT | MEM_RESERVE)) != (MEM_COMMIT | MEM_RESERVE) ||
      protect != PAGE_READWRITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The address rounds down and the size rounds up: 0x12345 becomes 0x10000, and a size of 0x10001
  // becomes 0x20000.
  const uintptr_t want = reinterpret_cast<uintptr_t>(address) & ~(kGranularity - 1);
  const size_t bytes = (size + kGranularity - 1) & ~(kGranularity - 1);
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_FIXED_NOREPLACE
  if (want) flags |= MAP_FIXED_NOREPLACE;
#endif
  void* p = mmap(reinterpret_cast<void*>(want), bytes, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (p == MAP_FAILED) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return nullptr;
  }
  // Without MAP_FIXED_NOREPLACE the address is only a hint to mmap, so a mapping that landed
  // elsewhere is undone and reported as a failure.
  if (want && reinterpret_cast<uintptr_t>(p) != want) {
    munmap(p, bytes);
    SetLastError(ERROR_INVALID_ADDRESS);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  g_regions[p] = bytes;
  return p;
}

BOOL WINAPI VirtualFree(LPVOID address, SIZE_T size, DWORD type) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_regions.find(address);
  // Only the exact base that VirtualAlloc returned is found here; an address inside a region
  // fails.
  if (type != MEM_RELEASE || size != 0 || it == g_regions.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  munmap(it->first, it->second);
  g_regions.erase(it);
  return TRUE;
}
