// Stand-in of a render filter plug-in: it sits in front of the next file of
// the chain it is given (another filter, or the spool output library last) and
// passes the stream on unchanged, counting what passes. Settings and counts in
// the INI file named like the module (KELPFILT.ini) beside it:
//   [Failure] RefuseVersion 1: IKELPGetInterface refuses every version
//             FailOpen      1: Open fails
//             EndPageFails  1: EndPage answers 0
//   [Seen]    Files (the chain's files after this one, separated by '|'),
//             Documents, Pages, Writes, Bytes, Largest (the largest single write),
//             brought up to date at each end of a page and of the document
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/win32.h"

#define STANDIN_API extern "C" __attribute__((visibility("default")))

namespace {

using OpenFn = BOOL(WINAPI*)(DWORD64* handle, char** files);
using HandleFn = BOOL(WINAPI*)(DWORD64 handle);
using StartDocFn = BOOL(WINAPI*)(DWORD64 handle, HANDLE printer, DWORD job);
using WriteFn = BOOL(WINAPI*)(DWORD64 handle, LPVOID bytes, DWORD count, LPDWORD written);
using GetInterfaceFn = BOOL(WINAPI*)(DWORD version, void** ops);
using DisposeFn = void(WINAPI*)(void* ops);
using SplStartFn = HANDLE(WINAPI*)(HANDLE printer, DWORD job);
using SplHandleFn = BOOL(WINAPI*)(HANDLE handle);
using SplWriteFn = BOOL(WINAPI*)(HANDLE handle, LPVOID bytes, DWORD count, LPDWORD written);

// The operation table as the interface hands it out: packed, no gaps.
#pragma pack(push, 1)
struct Ops {
  DWORD reserved;
  OpenFn open;
  HandleFn close;
  StartDocFn startDoc;
  HandleFn endDoc;
  HandleFn startPage;
  HandleFn endPage;
  WriteFn write;
};
#pragma pack(pop)
static_assert(sizeof(Ops) == 60, "packed operation table");

HMODULE g_self = nullptr;
std::mutex g_mutex;

std::u16string IniPath() {
  WCHAR path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(g_self, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return u"";
  std::u16string p(path, n);
  size_t dot = p.rfind(u'.');
  if (dot != std::u16string::npos && dot > p.rfind(u'\\')) p.resize(dot);
  return p + u".ini";
}

UINT Number(const WCHAR* section, const WCHAR* key) {
  std::u16string ini = IniPath();
  return ini.empty() ? 0 : GetPrivateProfileIntW(section, key, 0, ini.c_str());
}

// What a document sent through since its counts were last added to the INI
// file; added at each end of a page and at the end of the document.
struct Counts {
  ULONGLONG documents = 0, pages = 0, writes = 0, bytes = 0;
  DWORD largest = 0;
};

void AddTo(const std::u16string& ini, const WCHAR* key, ULONGLONG amount) {
  if (!amount) return;
  ULONGLONG now = GetPrivateProfileIntW(TEXT("Seen"), key, 0, ini.c_str()) + amount;
  WCHAR text[32];
  wsprintfW(text, TEXT("%lu"), static_cast<unsigned long>(now));
  WritePrivateProfileStringW(TEXT("Seen"), key, text, ini.c_str());
}

void Flush(Counts& c) {
  std::lock_guard<std::mutex> g(g_mutex);
  std::u16string ini = IniPath();
  if (!ini.empty()) {
    AddTo(ini, TEXT("Documents"), c.documents);
    AddTo(ini, TEXT("Pages"), c.pages);
    AddTo(ini, TEXT("Writes"), c.writes);
    AddTo(ini, TEXT("Bytes"), c.bytes);
    if (c.largest > GetPrivateProfileIntW(TEXT("Seen"), TEXT("Largest"), 0, ini.c_str())) {
      WCHAR text[32];
      wsprintfW(text, TEXT("%lu"), static_cast<unsigned long>(c.largest));
      WritePrivateProfileStringW(TEXT("Seen"), TEXT("Largest"), text, ini.c_str());
    }
  }
  c = Counts();
}

// One document through this filter: the next file of the chain and its handle.
struct Link {
  DWORD magic = 0x464C5431;
  HMODULE next = nullptr;
  bool nextIsFilter = false;
  Ops nextOps{};
  void* nextTable = nullptr;
  DisposeFn nextDispose = nullptr;
  DWORD64 nextHandle = 0;
  Counts seen;
};

Link* LinkOf(DWORD64 handle) {
  auto* l = reinterpret_cast<Link*>(handle);
  return l && l->magic == 0x464C5431 ? l : nullptr;
}

template <class F>
F Export(HMODULE m, const char* name) {
  return GetProcAddressAs<F>(m, name);
}

BOOL WINAPI Open(DWORD64* handle, char** files) {
  if (!handle || !files || !files[0] || !files[1] || Number(TEXT("Failure"), TEXT("FailOpen"))) return FALSE;
  std::string seen;
  for (char** f = files + 1; *f; ++f) seen.append(seen.empty() ? "" : "|").append(*f);
  {
    WCHAR wide[1024] = {};
    MultiByteToWideChar(CP_ACP, 0, seen.c_str(), -1, wide, 1023);
    std::lock_guard<std::mutex> g(g_mutex);
    std::u16string ini = IniPath();
    if (!ini.empty()) WritePrivateProfileStringW(TEXT("Seen"), TEXT("Files"), wide, ini.c_str());
  }
  auto* link = new Link();
  WCHAR next[MAX_PATH * 2] = {};
  MultiByteToWideChar(CP_ACP, 0, files[1], -1, next, MAX_PATH * 2);
  link->next = LoadLibraryW(next);
  if (!link->next) {
    delete link;
    return FALSE;
  }
  if (auto get = Export<GetInterfaceFn>(link->next, "IKELPGetInterface")) {
    void* table = nullptr;
    if (!get(256, &table) || !table) {
      FreeLibrary(link->next);
      delete link;
      return FALSE;
    }
    link->nextIsFilter = true;
    link->nextTable = table;
    std::memcpy(&link->nextOps, table, sizeof(Ops));
    link->nextDispose = Export<DisposeFn>(link->next, "IKELPDisposeInterface");
    if (!link->nextOps.open || !link->nextOps.open(&link->nextHandle, files + 1)) {
      if (link->nextDispose) link->nextDispose(table);
      FreeLibrary(link->next);
      delete link;
      return FALSE;
    }
  }
  *handle = reinterpret_cast<DWORD64>(link);
  return TRUE;
}

BOOL WINAPI StartDoc(DWORD64 handle, HANDLE printer, DWORD job) {
  Link* l = LinkOf(handle);
  if (!l) return FALSE;
  ++l->seen.documents;
  Flush(l->seen);
  if (l->nextIsFilter) return l->nextOps.startDoc ? l->nextOps.startDoc(l->nextHandle, printer, job) : FALSE;
  auto start = Export<SplStartFn>(l->next, "DrvSplStartDocEx");
  if (!start) start = Export<SplStartFn>(l->next, "DrvSplStartDoc");
  l->nextHandle = start ? reinterpret_cast<DWORD64>(start(printer, job)) : 0;
  return l->nextHandle != 0;
}

BOOL Forward(Link* l, size_t opsOffset, const char* export_) {
  if (l->nextIsFilter) {
    HandleFn f = nullptr;
    std::memcpy(&f, reinterpret_cast<BYTE*>(&l->nextOps) + opsOffset, sizeof f);
    return f ? f(l->nextHandle) : FALSE;
  }
  auto f = Export<SplHandleFn>(l->next, export_);
  return f ? f(reinterpret_cast<HANDLE>(l->nextHandle)) : TRUE;
}

BOOL WINAPI EndDoc(DWORD64 handle) {
  Link* l = LinkOf(handle);
  if (!l) return FALSE;
  Flush(l->seen);
  return Forward(l, offsetof(Ops, endDoc), "DrvSplEndDoc");
}

BOOL WINAPI StartPage(DWORD64 handle) {
  Link* l = LinkOf(handle);
  if (!l) return FALSE;
  ++l->seen.pages;
  return Forward(l, offsetof(Ops, startPage), "DrvSplStartPage");
}

BOOL WINAPI EndPage(DWORD64 handle) {
  Link* l = LinkOf(handle);
  if (!l) return FALSE;
  Flush(l->seen);
  if (Number(TEXT("Failure"), TEXT("EndPageFails"))) return FALSE;
  Forward(l, offsetof(Ops, endPage), "DrvSplEndPage");
  return TRUE;
}

BOOL WINAPI Write(DWORD64 handle, LPVOID bytes, DWORD count, LPDWORD written) {
  Link* l = LinkOf(handle);
  if (written) *written = 0;
  if (!l) return FALSE;
  ++l->seen.writes;
  l->seen.bytes += count;
  if (count > l->seen.largest) l->seen.largest = count;
  if (l->nextIsFilter)
    return l->nextOps.write ? l->nextOps.write(l->nextHandle, bytes, count, written) : FALSE;
  auto f = Export<SplWriteFn>(l->next, "DrvSplWritePrinter");
  return f ? f(reinterpret_cast<HANDLE>(l->nextHandle), bytes, count, written) : FALSE;
}

BOOL WINAPI Close(DWORD64 handle) {
  Link* l = LinkOf(handle);
  if (!l) return FALSE;
  Flush(l->seen);
  Forward(l, offsetof(Ops, close), "DrvSplClose");
  if (l->nextIsFilter && l->nextDispose) l->nextDispose(l->nextTable);
  FreeLibrary(l->next);
  l->magic = 0;
  delete l;
  return TRUE;
}

Ops g_ops = {0, Open, Close, StartDoc, EndDoc, StartPage, EndPage, Write};

}  // namespace

STANDIN_API BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_self = instance;
  return TRUE;
}

STANDIN_API BOOL WINAPI IKELPGetInterface(DWORD version, void** ops) {
  if (!ops || version != 256 || Number(TEXT("Failure"), TEXT("RefuseVersion"))) return FALSE;
  *ops = &g_ops;
  return TRUE;
}

STANDIN_API void WINAPI IKELPDisposeInterface(void* ops) {}
