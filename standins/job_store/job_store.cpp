// The job-control library of the sample install: a store of the job texts
// (user code, owner, passwords, user id, document name, authentication texts)
// that the driver writes when a sheet closes and the rendering library reads
// at the start of each job. The texts live in the memory of the process only,
// per printer; nothing is ever written to a file, the registry or a log, so a
// password leaves no trace once the process ends. A text is wiped when it is
// replaced, when the driver says it is no longer valid and when the process
// ends.
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/win32.h"
#include "standins/job_control_interface.h"

namespace {

using jobcontrol::kMoreData;
using jobcontrol::Ops;
using jobcontrol::SecureOps;

constexpr DWORD kVersion = 517;
constexpr DWORD kSecureVersion = 642;
constexpr DWORD kNoItem = 13;
constexpr DWORD kTypeText = 1;
constexpr DWORD kTypeValue = 4;
constexpr DWORD kAttrHasValue = 0x1;
// Items 1-11 hold texts; 256-258 (family word, driver version, language) are
// taken and not kept.
constexpr DWORD kItems = 11;
constexpr DWORD kItemChars = 256;  // the longest text kept, terminator included
constexpr int kPrinters = 8;
constexpr DWORD kNameChars = 260;
constexpr DWORD kPrinterGone = 256;  // notices 256-258: the printer was deleted

struct Printer {
  WCHAR name[kNameChars];
  WCHAR items[kItems][kItemChars];
};
Printer g_printers[kPrinters];
std::mutex g_mutex;

void Wipe(void* p, size_t bytes) {
  volatile BYTE* b = static_cast<volatile BYTE*>(p);
  while (bytes--) *b++ = 0;
}

struct Wiper {
  ~Wiper() { Wipe(g_printers, sizeof g_printers); }
} g_wiper;

bool SameName(const WCHAR* a, const WCHAR* b) { return lstrcmpiW(a, b) == 0; }

// The printer's slot, taken anew when it has none; null when every slot is
// in use or the name does not fit.
Printer* Find(const WCHAR* name) {
  if (!name || !name[0] || static_cast<DWORD>(lstrlenW(name)) >= kNameChars) return nullptr;
  Printer* free = nullptr;
  for (Printer& p : g_printers) {
    if (p.name[0] && SameName(p.name, name)) return &p;
    if (!p.name[0] && !free) free = &p;
  }
  if (free) lstrcpynW(free->name, name, kNameChars);
  return free;
}

WCHAR* Item(void* handle, DWORD item) {
  if (!handle || item < 1 || item > kItems) return nullptr;
  return static_cast<Printer*>(handle)->items[item - 1];
}

DWORD WINAPI Open(const WCHAR* printer, void** handle) {
  if (!handle) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(g_mutex);
  *handle = Find(printer);
  return *handle ? 0 : ERROR_NOT_ENOUGH_MEMORY;
}
DWORD WINAPI Close(void*) { return 0; }

DWORD WINAPI GetItem(void* handle, DWORD item, DWORD type, void* buffer, DWORD size, DWORD* needed) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const WCHAR* text = Item(handle, item);
  if (needed) *needed = 0;
  if (!text || !text[0]) return kNoItem;
  if (type != kTypeText) return ERROR_INVALID_PARAMETER;
  const DWORD bytes = static_cast<DWORD>(lstrlenW(text) + 1) * sizeof(WCHAR);
  if (needed) *needed = bytes;
  if (!buffer || size < bytes) return kMoreData;
  std::memcpy(buffer, text, bytes);
  return 0;
}

DWORD WINAPI SetItem(void* handle, DWORD item, DWORD type, const void* buffer, DWORD size) {
  std::lock_guard<std::mutex> lock(g_mutex);
  WCHAR* text = Item(handle, item);
  if (!text) return 0;  // the write-only items and codes this store does not keep
  if (type != kTypeText || (size && !buffer)) return ERROR_INVALID_PARAMETER;
  Wipe(text, kItemChars * sizeof(WCHAR));
  const WCHAR* in = static_cast<const WCHAR*>(buffer);
  for (DWORD n = 0; n < size / sizeof(WCHAR) && n + 1 < kItemChars && in[n]; ++n) text[n] = in[n];
  return 0;
}

DWORD WINAPI Notify(void* handle, DWORD code) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (code >= kPrinterGone) {
    Wipe(static_cast<Printer*>(handle)->items, sizeof(Printer::items));
  } else if (WCHAR* text = Item(handle, code)) {
    Wipe(text, kItemChars * sizeof(WCHAR));
  }
  return 0;
}

// ---- the library's own window: the user code of the printer's jobs

constexpr DWORD kInfoLanguage = 1;  // SetInfo: {size 8, primary and sub-language ids}
constexpr WORD kLangJapanese = 0x11;
constexpr WORD kLabel = 100, kCode = 101;

// A dialog template built in memory: the header, then each control on a
// DWORD boundary.
class Template {
 public:
  Template(const WCHAR* caption, WORD controls, short cx, short cy) {
    Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT);
    Dword(0);
    words_.push_back(controls);
    Short(0), Short(0), Short(cx), Short(cy);
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the dialog class
    Text(caption);
    words_.push_back(8);
    Text(TEXT("MS Shell Dlg"));
  }
  void Add(WORD classAtom, const WCHAR* text, WORD id, DWORD style, short x, short y, short cx, short cy) {
    if (words_.size() % 2) words_.push_back(0);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(0);
    Short(x), Short(y), Short(cx), Short(cy);
    words_.push_back(id);
    words_.push_back(0xFFFF);
    words_.push_back(classAtom);
    Text(text);
    words_.push_back(0);  // no creation data
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Dword(DWORD d) {
    words_.push_back(static_cast<WORD>(d));
    words_.push_back(static_cast<WORD>(d >> 16));
  }
  void Short(short v) { words_.push_back(static_cast<WORD>(v)); }
  void Text(const WCHAR* t) {
    for (; *t; ++t) words_.push_back(static_cast<WORD>(*t));
    words_.push_back(0);
  }
  std::vector<WORD> words_;
};

INT_PTR CALLBACK CodeProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_INITDIALOG) {
    SetDlgItemTextW(dialog, kCode, reinterpret_cast<const WCHAR*>(lp));
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

// The driver hands over the user's language when its user-code button is
// pressed: the library shows its user-code window in that language, with
// the code it keeps for the printer's jobs (the driver's sheets set it).
DWORD WINAPI SetInfo(void* handle, DWORD code, const void* record) {
  if (code != kInfoLanguage) return 0;
  if (!handle || !record) return ERROR_INVALID_PARAMETER;
  WORD language = 0;
  std::memcpy(&language, static_cast<const BYTE*>(record) + 4, sizeof language);
  const bool japanese = language == kLangJapanese;
  WCHAR text[kItemChars] = {};
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (const WCHAR* stored = Item(handle, 1)) lstrcpynW(text, stored, kItemChars);
  }
  Template t(japanese ? TEXT("ユーザーコード") : TEXT("User Code"), 3, 180, 62);
  t.Add(0x0082, japanese ? TEXT("ジョブのユーザーコード:") : TEXT("User code of the jobs:"), kLabel, SS_LEFT,
        7, 9, 110, 9);
  t.Add(0x0081, TEXT(""), kCode, WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 120, 7, 53, 12);
  t.Add(0x0080, TEXT("OK"), IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 123, 41, 50, 14);
  DialogBoxIndirectParamW(nullptr, t.Get(), GetActiveWindow(), CodeProc, reinterpret_cast<LPARAM>(text));
  Wipe(text, sizeof text);
  return 0;
}
DWORD WINAPI BeginEnd(void*, DWORD, DWORD) { return 0; }

// No item asks for anything at print time.
DWORD WINAPI GetItemValue(void*, DWORD, DWORD, DWORD type, void* buffer, DWORD size, DWORD* needed) {
  if (needed) *needed = sizeof(DWORD);
  if (type != kTypeValue || !buffer || size < sizeof(DWORD)) return kMoreData;
  *static_cast<DWORD*>(buffer) = 0;
  return 0;
}

DWORD WINAPI GetItemAttributes(void* handle, DWORD item, DWORD* attributes) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const WCHAR* text = Item(handle, item);
  if (attributes) *attributes = text && text[0] ? kAttrHasValue : 0;
  return 0;
}

// The second interface hands the authentication password over unchanged:
// the store keeps no key to protect it with, and the text never leaves the
// process.
int g_connections;

DWORD WINAPI SecOpen(DWORD, void** connection) {
  if (!connection) return ERROR_INVALID_PARAMETER;
  *connection = &g_connections;
  return 0;
}
DWORD WINAPI SecClose(void*) { return 0; }
DWORD WINAPI SecRequest(void* connection, DWORD, const void*, DWORD) {
  return connection ? 0 : ERROR_INVALID_HANDLE;
}
DWORD WINAPI SecTransform(void* connection, const void* input, DWORD length, void* output, DWORD outputSize,
                          DWORD* needed) {
  if (!connection || (length && !input)) return ERROR_INVALID_PARAMETER;
  if (needed) *needed = length;
  if (!output || outputSize < length) return kMoreData;
  if (length) std::memcpy(output, input, length);
  return 0;
}

const Ops kOps = {Open, Close, GetItem, SetItem, Notify, SetInfo, BeginEnd, GetItemValue, GetItemAttributes};
const SecureOps kSecureOps = {SecOpen, SecClose, SecRequest, SecTransform};

}  // namespace

JC_EXPORT DWORD WINAPI JCGetInterface(DWORD version, const void** table) {
  if (!table) return ERROR_INVALID_PARAMETER;
  *table = version == kVersion         ? static_cast<const void*>(&kOps)
           : version == kSecureVersion ? static_cast<const void*>(&kSecureOps)
                                       : nullptr;
  return *table ? 0 : ERROR_NOT_SUPPORTED;
}

JC_EXPORT void WINAPI JCDisposeInterface(const void*) {}
