// Binding a document's output: the spool output library in the driver
// directory, or the first filter of the chain of render filter plug-ins.
// Modules are loaded by their full path with their own folder searched for
// what they load in turn; the process's search path is never changed.
#include <cstring>

#include "common/context/driver_context.h"
#include "common/plugins/plugin_registry.h"
#include "common/sys/memory.h"
#include "common/tables/driver_constants.h"
#include "gr64/output/filter_chain.h"
#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"
#include "gr64/text/text_convert.h"

namespace {

using SplStartDocFn = HANDLE(WINAPI*)(HANDLE printer, DWORD jobId);
using SplHandleFn = BOOL(WINAPI*)(HANDLE handle);

// Counted in characters. OutBuildLibraryPath refuses a longer driver path before it cuts the
// directory from it.
constexpr DWORD kDriverPathLimit = 240;

// A null module and a missing entry both come back as null, so callers test just the pointer they
// get.
template <class F>
F Export(HMODULE module, const char* name) {
  return module ? GetProcAddressAs<F>(module, name) : nullptr;
}

HMODULE LoadByPath(const WCHAR* path) { return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH); }

// A path of the chain names a file inside the driver directory.
bool InsideFolder(const char* path, const char* folder) {
  // An empty folder accepts no path. FilterBuildChain relies on that when the output library's
  // path has no directory part.
  size_t n = std::strlen(folder);
  // Past the folder there must be a separator and at least one more character.
  if (n == 0 || std::strlen(path) <= n + 1) return false;
  char head[MAX_PATH * 2];
  if (n >= sizeof head) return false;
  std::memcpy(head, path, n);
  head[n] = 0;
  // The first n bytes are compared without regard to case, and the separator check stops a longer
  // folder name from matching: with C:\drv as the folder, C:\DRV\a.dll passes and C:\drv2\a.dll
  // does not.
  if (lstrcmpiA(head, folder) != 0 || path[n] != '\\') return false;
  for (const char* p = path + n + 1; *p;) {
    const char* end = p;
    while (*end && *end != '\\' && *end != '/') ++end;
    // A ".." part could climb out again, as in C:\drv\..\a.dll, so one such part, or an empty one
    // from a doubled separator, refuses the whole path. Subfolders are accepted.
    if ((end - p == 2 && p[0] == '.' && p[1] == '.') || end == p) return false;
    p = *end ? end + 1 : end;
  }
  // The drive's colon lies within the folder part; a later one would name a file stream, not a
  // plain file.
  return std::strchr(path + n + 1, ':') == nullptr;
}

char* CopyText(const char* text) {
  size_t n = std::strlen(text);
  // The block is zeroed and one byte longer than the text, which supplies the terminator.
  auto* copy = static_cast<char*>(SysAllocZero(n + 1));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// Goes back to plain output: with the flag cleared, the rest of the binding and later documents of
// this PDEV use the spool library. List, chain and flag change together, because other code reads
// the chain on the strength of the flag alone.
void DropFilters(PdevRecord* pdev) {
  PlugFreeList(pdev->plugins);
  pdev->plugins = nullptr;
  PlugFreeIdList(reinterpret_cast<PluginIdList*>(pdev->filterChain));
  pdev->filterChain = nullptr;
  pdev->filtersPresent = 0;
}

}  // namespace

// Builds the path list in two passes, one to count and one to copy, which must apply the same test
// or the array would be too short. Two accepted filters give a count of 4: two filter paths, the
// output library, and a null slot as the end. The caller owns the result.
FilterChain* FilterBuildChain(const PluginList* plugins, const char* outputLibrary) {
  if (!outputLibrary || !outputLibrary[0]) return nullptr;
  // The driver directory is the output library's folder.
  char folder[MAX_PATH * 2] = {};
  const char* slash = std::strrchr(outputLibrary, '\\');
  // The strict comparison leaves room for the zero already in the buffer; a directory that does
  // not fit leaves the folder empty, and no filter is then accepted.
  if (slash && static_cast<size_t>(slash - outputLibrary) < sizeof folder)
    std::memcpy(folder, outputLibrary, static_cast<size_t>(slash - outputLibrary));
  DWORD filters = 0;
  for (DWORD i = 0; plugins && i < plugins->count; ++i)
    if (plugins->entries[i]->installPath && InsideFolder(plugins->entries[i]->installPath, folder)) ++filters;
  auto* chain = static_cast<FilterChain*>(SysAllocZero(sizeof(FilterChain)));
  if (!chain) return nullptr;
  chain->count = filters + 2;
  chain->paths = static_cast<char**>(SysAllocZero(sizeof(char*) * (filters + 2)));
  bool ok = chain->paths != nullptr;
  DWORD at = 0;
  for (DWORD i = 0; ok && plugins && i < plugins->count; ++i) {
    const char* path = plugins->entries[i]->installPath;
    if (!path || !InsideFolder(path, folder)) continue;
    // A failed copy also ends the loop, since ok is part of its condition.
    ok = (chain->paths[at++] = CopyText(path)) != nullptr;
  }
  if (ok) ok = (chain->paths[at] = CopyText(outputLibrary)) != nullptr;
  if (!ok) {
    PlugFreeIdList(reinterpret_cast<PluginIdList*>(chain));
    return nullptr;
  }
  return chain;
}

// Takes the entries out by copying bytes, which works at any alignment of the table. A null table
// gives a set of null calls, and a filter may leave entries null, so callers test each one before
// using it.
FilterCalls FilterReadOps(const FilterOps* ops) {
  FilterCalls c{};
  if (!ops) return c;
  const BYTE* p = reinterpret_cast<const BYTE*>(ops);
  std::memcpy(&c.open, p + offsetof(FilterOps, Open), sizeof c.open);
  std::memcpy(&c.close, p + offsetof(FilterOps, Close), sizeof c.close);
  std::memcpy(&c.startDoc, p + offsetof(FilterOps, StartDoc), sizeof c.startDoc);
  std::memcpy(&c.endDoc, p + offsetof(FilterOps, EndDoc), sizeof c.endDoc);
  std::memcpy(&c.startPage, p + offsetof(FilterOps, StartPage), sizeof c.startPage);
  std::memcpy(&c.endPage, p + offsetof(FilterOps, EndPage), sizeof c.endPage);
  std::memcpy(&c.write, p + offsetof(FilterOps, Write), sizeof c.write);
  return c;
}

// Needs the filter module already in out.module; a null module simply yields no entry and 0. The
// table is stored only on success, and a missing dispose entry is no failure, as OutUnbind tests
// for it.
int OutLoadFilterInterface(PdevRecord* pdev) {
  HMODULE module = pdev->out.module;
  auto get = Export<FilterGetInterfaceFn>(module, "IKELPGetInterface");
  pdev->filterGetInterface = get;
  pdev->filterDispose = Export<FilterDisposeFn>(module, "IKELPDisposeInterface");
  if (!get) return 0;
  FilterOps* ops = nullptr;
  if (!get(kFilterInterfaceVersion, &ops) || !ops) return 0;
  pdev->filterOps = ops;
  return 1;
}

// Cuts the printer driver's own path at its last backslash and, on request, appends the output
// library's name: C:\spool\x64\drv.dll gives C:\spool\x64, or C:\spool\x64\out.dll. On failure the
// buffer holds an empty string, provided it has any capacity.
BOOL OutBuildLibraryPath(PdevRecord* pdev, HANDLE printer, WCHAR* buffer, DWORD capacity, BOOL withName) {
  if (!buffer || capacity == 0) return FALSE;
  buffer[0] = 0;
  DWORD needed = 0;
  // Called without a buffer just to learn the size; its failure is expected, and a size still at
  // zero means the printer could not be queried.
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed == 0) return FALSE;
  auto* info = static_cast<BYTE*>(PoolAlloc(pdev->pool, needed));
  if (!info) return FALSE;
  BOOL ok = GetPrinterDriverW(printer, nullptr, 2, info, needed, &needed);
  const WCHAR* path = ok ? reinterpret_cast<DRIVER_INFO_2W*>(info)->pDriverPath : nullptr;
  DWORD length = path ? static_cast<DWORD>(lstrlenW(path)) : 0;
  ok = path && length <= kDriverPathLimit && length < capacity;
  if (ok) {
    const WCHAR* last = nullptr;
    for (const WCHAR* p = path; *p; ++p)
      if (*p == '\\') last = p;
    ok = last != nullptr;
    if (ok) {
      DWORD dirLength = static_cast<DWORD>(last - path);
      std::memcpy(buffer, path, dirLength * sizeof(WCHAR));
      buffer[dirLength] = 0;
      if (withName) {
        const WCHAR* name = pdev->outputLibraryName;
        DWORD nameLength = name ? static_cast<DWORD>(lstrlenW(name)) : 0;
        // Counts the separator, and the strict comparison leaves room for the terminator. A
        // directory of 40 characters and a name of 10 need 51 plus the zero.
        ok = nameLength > 0 && dirLength + 1 + nameLength < capacity;
        if (ok) {
          buffer[dirLength] = '\\';
          std::memcpy(buffer + dirLength + 1, name, (nameLength + 1) * sizeof(WCHAR));
        } else {
          // The directory is already in the buffer and must not pass for a full path.
          buffer[0] = 0;
        }
      }
    }
  }
  // The path points into this block, so it is released only after the copying is done.
  PoolFree(pdev->pool, info);
  return ok;
}

// Loads the module that receives the job and sets the write hook. A chain that cannot be built, or
// a first filter that does not load, falls back to the spool library; a filter that loads but
// gives no interface fails the document.
BOOL OutBindDocument(PdevRecord* pdev) {
  OutStream& s = pdev->out;
  // Nothing is unloaded here, so an earlier binding has to be released through OutUnbind first.
  s.module = nullptr;
  s.hook = nullptr;
  pdev->filterOps = nullptr;
  WCHAR library[MAX_PATH * 2] = {};
  bool havePath = OutBuildLibraryPath(pdev, pdev->printer, library, MAX_PATH * 2, TRUE) != FALSE;
  if (havePath && pdev->filtersPresent) {
    char library8[MAX_PATH * 4] = {};
    TextWideToMultiByte(library, -1, library8, sizeof library8, SHIFTJIS_CHARSET);
    // The chain stays with the PDEV for later documents and is built again only after it was
    // dropped.
    if (!pdev->filterChain) pdev->filterChain = FilterBuildChain(pdev->plugins, library8);
    if (!pdev->filterChain) DropFilters(pdev);
  }
  // Tested again because the block above may have dropped the filters.
  if (havePath && pdev->filtersPresent) {
    WCHAR first[MAX_PATH * 2] = {};
    MultiByteToWideChar(CP_ACP, 0, pdev->filterChain->paths[0], -1, first, MAX_PATH * 2);
    // Just the first module of the chain is loaded here; OutStartDocument hands it the whole path
    // list.
    s.module = LoadByPath(first);
    if (!s.module) {
      DropFilters(pdev);
      s.module = LoadByPath(library);
    }
  } else if (havePath) {
    s.module = LoadByPath(library);
  }
  if (pdev->filtersPresent) {
    if (!OutLoadFilterInterface(pdev)) {
      // With the filters dropped, another attempt on this PDEV goes straight to the spool library.
      DropFilters(pdev);
      FreeLibrary(s.module);
      s.module = nullptr;
      return FALSE;
    }
    // Both kinds of output share one hook type, so a filter's write entry has to be callable like
    // DrvSplWritePrinter.
    s.hook = reinterpret_cast<OutWriteHook>(reinterpret_cast<void*>(FilterReadOps(pdev->filterOps).write));
  } else {
    if (!s.module) return FALSE;
    s.hook = Export<OutWriteHook>(s.module, "DrvSplWritePrinter");
  }
  // Without a write entry every byte of the job would be dropped: the
  // document cannot start.
  if (!s.hook) {
    OutUnbind(pdev);
    // Set after the unbinding, whose own calls could overwrite the error code.
    SetLastError(ERROR_PROC_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

// Runs after OutBindDocument and before the first page. FALSE comes only from a filter whose open
// entry is missing or fails, and the module is then still loaded for the caller to release.
BOOL OutStartDocument(PdevRecord* pdev) {
  OutStream& s = pdev->out;
  if (pdev->filtersPresent) {
    FilterCalls f = FilterReadOps(pdev->filterOps);
    DWORD64 handle = 0;
    // The count is not passed along, so the null slot is what marks the end of the list.
    if (!f.open || !f.open(&handle, pdev->filterChain->paths)) return FALSE;
    s.handle = handle;
    if (f.startDoc) f.startDoc(handle, pdev->printer, pdev->jobId);
    return TRUE;
  }
  auto startEx = Export<SplStartDocFn>(s.module, "DrvSplStartDocEx");
  // Both entries are called with the same arguments; the Ex form is preferred when it is exported.
  auto start = startEx ? startEx : Export<SplStartDocFn>(s.module, "DrvSplStartDoc");
  s.handle = start ? reinterpret_cast<DWORD64>(start(pdev->printer, pdev->jobId)) : 0;
  return TRUE;
}

void OutStartPage(PdevRecord* pdev) {
  OutStream& s = pdev->out;
  // An old PDEV has no module once DrvResetPDEV has moved its output to the new one.
  if (!s.module) return;
  if (pdev->filtersPresent) {
    if (auto f = FilterReadOps(pdev->filterOps).startPage) f(s.handle);
  } else if (auto f = Export<SplHandleFn>(s.module, "DrvSplStartPage")) {
    f(reinterpret_cast<HANDLE>(s.handle));
  }
}

// A filter's answer decides the result, and a missing endPage entry counts as failure. The spool
// library's answer is ignored.
BOOL OutEndPage(PdevRecord* pdev) {
  OutStream& s = pdev->out;
  if (!s.module) return TRUE;
  if (pdev->filtersPresent) {
    auto f = FilterReadOps(pdev->filterOps).endPage;
    return f && f(s.handle) ? TRUE : FALSE;
  }
  if (auto f = Export<SplHandleFn>(s.module, "DrvSplEndPage")) f(reinterpret_cast<HANDLE>(s.handle));
  return TRUE;
}

void OutUnbind(PdevRecord* pdev) {
  OutStream& s = pdev->out;
  // The dispose code and the table belong to the module, so this must come before FreeLibrary.
  if (pdev->filterOps && pdev->filterDispose) pdev->filterDispose(pdev->filterOps);
  pdev->filterOps = nullptr;
  if (s.module && FreeLibrary(s.module)) s.module = nullptr;
  s.hook = nullptr;
  s.handle = 0;
}

// Ends the document first, then closes its handle, and unbinds last, because unbinding clears the
// handle and unloads the code being called.
void OutEndDocument(PdevRecord* pdev) {
  OutStream& s = pdev->out;
  if (pdev->filtersPresent && pdev->filterOps) {
    FilterCalls f = FilterReadOps(pdev->filterOps);
    if (f.endDoc) f.endDoc(s.handle);
    if (f.close) f.close(s.handle);
  } else if (s.module) {
    if (auto f = Export<SplHandleFn>(s.module, "DrvSplEndDoc")) f(reinterpret_cast<HANDLE>(s.handle));
    if (auto f = Export<SplHandleFn>(s.module, "DrvSplClose")) f(reinterpret_cast<HANDLE>(s.handle));
  }
  OutUnbind(pdev);
}
