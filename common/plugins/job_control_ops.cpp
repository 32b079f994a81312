/*
 * Loads the job-control library, finds its two entry points and checks that the tables it hands
 * out are complete. The load and lookup steps make sure that a failure leaves a nonzero last error
 * for the caller to report.
 */
#include "common/plugins/job_control_ops.h"

#include <cstring>

#include "common/sys/memory.h"
#include "common/sys/path_join.h"

namespace {

// Treats the table as a plain row of pointers, so T may hold nothing but function pointers; a new
// member of another kind would break the count.
template <class T>
bool AllSlots(const T* table) {
  if (!table) return false;
  constexpr size_t n = sizeof(T) / sizeof(void*);
  for (size_t i = 0; i < n; ++i) {
    void* slot = nullptr;
    std::memcpy(&slot, reinterpret_cast<const BYTE*>(table) + i * sizeof(void*), sizeof slot);
    if (!slot) return false;
  }
  return true;
}

}  // namespace

HMODULE PlugLoadJobControl(const WCHAR* folderFile) {
  if (!folderFile || !folderFile[0] || !SysHasDrive(folderFile)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // With this flag the library's own dependencies are searched for in its folder first, which
  // requires a full path.
  HMODULE module = LoadLibraryExW(folderFile, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module && GetLastError() == 0) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}

bool PlugJobControlEntries(HMODULE module, JobCtlGetInterfaceFn* getInterface,
                           JobCtlDisposeInterfaceFn* dispose) {
  *getInterface = module ? GetProcAddressAs<JobCtlGetInterfaceFn>(module, "JCGetInterface") : nullptr;
  *dispose = module ? GetProcAddressAs<JobCtlDisposeInterfaceFn>(module, "JCDisposeInterface") : nullptr;
  if (*getInterface && *dispose) return true;
  if (GetLastError() == 0) SetLastError(ERROR_PROC_NOT_FOUND);
  return false;
}

bool PlugJobCtlOpsComplete(const JobCtlOps* ops) { return AllSlots(ops); }
bool PlugJobCtlSecureOpsComplete(const JobCtlSecureOps* ops) { return AllSlots(ops); }

BYTE* JobCtlGetPrinterInfo(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  // The first call only asks for the size. If the answer has grown by the second call, that call
  // fails and the result is null.
  GetPrinterW(printer, level, nullptr, 0, &needed);
  if (needed == 0) return nullptr;
  auto* block = static_cast<BYTE*>(SysAllocZero(needed));
  if (block && !GetPrinterW(printer, level, block, needed, &needed)) {
    SysFree(block);
    return nullptr;
  }
  return block;
}
