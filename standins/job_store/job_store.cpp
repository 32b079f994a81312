// The job-control library of the sample install: a store of the job texts
// (user code, owner, passwords, user id, document name, authentication texts)
// that the driver writes when a sheet closes and the rendering library reads
// at the start of each job. The texts are the user's: they are kept per user
// and printer in a file of the user's own profile on this machine
// (AppData\Local\ORLIX\JobControl.ini), so that every process of that
// user finds them, the spooler's rendering of the user's jobs among them.
// Each text is kept protected for that user (the system's data protection:
// only the same user on the same machine turns it back), never in the clear;
// the file holds a section per printer and one value per item. A printer's
// section is named by the identity the driver keeps in its printer data
// ("KELPPrinterId"), so that its texts go with it through a rename and a
// printer given another's old name never finds them; a printer with no
// identity yet is known by its name (upper-cased, in hexadecimal, so that no
// name breaks the file). A
// text is removed from the file when it is replaced (a new value, or an empty
// one), when the driver says it is no longer valid and, with all the
// printer's texts, when the printer is deleted. Nothing is kept in memory
// beyond a call, and every plain copy is wiped.
#include <cstring>
#include <mutex>
#include <vector>

#include "common/sys/protected_text.h"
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
constexpr int kPrinters = 32;
constexpr DWORD kNameChars = 260;
constexpr DWORD kPrinterGone = 256;  // notices 256-258: the printer was deleted
constexpr WCHAR kStoreFolder[] = TEXT("\\ORLIX");
constexpr WCHAR kStoreFile[] = TEXT("\\JobControl.ini");

// The printer-data value of the printer's identity, and its longest text.
constexpr WCHAR kIdValue[] = TEXT("KELPPrinterId");
constexpr DWORD kIdChars = 64;

// A printer the driver opened: its name and its section of the store.
struct Printer {
  WCHAR name[kNameChars];
  WCHAR section[1 + 4 * kNameChars];  // "I" and the identity, or "P" and four hex digits a character
};
Printer g_printers[kPrinters];
std::mutex g_mutex;

void Wipe(void* p, size_t bytes) {
  volatile BYTE* b = static_cast<volatile BYTE*>(p);
  while (bytes--) *b++ = 0;
}

bool SameName(const WCHAR* a, const WCHAR* b) { return lstrcmpiW(a, b) == 0; }

// The store of the calling user (the impersonated one while the thread
// impersonates), its folder made; false when the user has no profile.
bool StorePath(WCHAR (&path)[MAX_PATH + 1]) {
  path[0] = 0;
  PWSTR local = nullptr;
  if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local) != S_OK || !local)
    return false;
  const bool fits = lstrlenW(local) + lstrlenW(kStoreFolder) + lstrlenW(kStoreFile) < MAX_PATH;
  if (fits) {
    lstrcpyW(path, local);
    lstrcatW(path, kStoreFolder);
    CreateDirectoryW(path, nullptr);
    lstrcatW(path, kStoreFile);
  }
  CoTaskMemFree(local);
  return fits;
}

// The printer's identity as its printer data holds it: hex digits only (a
// value of any other form is not taken); false when it has none.
bool ReadIdentity(const WCHAR* name, WCHAR (&id)[kIdChars]) {
  id[0] = 0;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(const_cast<WCHAR*>(name), &printer, &defaults) || !printer) return false;
  DWORD type = 0, needed = 0;
  WCHAR value[kIdChars] = {};
  const DWORD status = GetPrinterDataW(printer, const_cast<WCHAR*>(kIdValue), &type,
                                       reinterpret_cast<BYTE*>(value), sizeof value - sizeof(WCHAR), &needed);
  ClosePrinter(printer);
  if (status != ERROR_SUCCESS || type != REG_SZ) return false;
  DWORD n = 0;
  for (; n < kIdChars - 1 && value[n]; ++n) {
    const WCHAR c = value[n];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
    id[n] = c;
  }
  id[n] = 0;
  return n > 0;
}

// The printer's section: "I" and its identity, or, with none, "P" and its
// name upper-cased in hexadecimal.
void SectionOf(const WCHAR* name, WCHAR* out) {
  WCHAR id[kIdChars];
  if (ReadIdentity(name, id)) {
    *out++ = 'I';
    for (const WCHAR* c = id; *c; ++c) *out++ = *c;
    *out = 0;
    CharUpperW(out - lstrlenW(id));
    return;
  }
  WCHAR upper[kNameChars];
  lstrcpynW(upper, name, kNameChars);
  CharUpperW(upper);
  static const char kHex[] = "0123456789ABCDEF";
  *out++ = 'P';
  for (const WCHAR* c = upper; *c; ++c) {
    const WORD v = static_cast<WORD>(*c);
    for (int shift = 12; shift >= 0; shift -= 4) *out++ = static_cast<WCHAR>(kHex[(v >> shift) & 15]);
  }
  *out = 0;
}

// The printer's slot, taken anew when it has none; null when every slot is
// in use or the name does not fit. Its section is looked up at each open:
// a name may have passed to another printer since.
Printer* Find(const WCHAR* name) {
  if (!name || !name[0] || static_cast<DWORD>(lstrlenW(name)) >= kNameChars) return nullptr;
  Printer* slot = nullptr;
  Printer* free = nullptr;
  for (Printer& p : g_printers) {
    if (p.name[0] && SameName(p.name, name)) slot = &p;
    if (!p.name[0] && !free) free = &p;
  }
  if (!slot) slot = free;
  if (!slot) return nullptr;
  lstrcpynW(slot->name, name, kNameChars);
  SectionOf(name, slot->section);
  return slot;
}

bool Kept(DWORD item) { return item >= 1 && item <= kItems; }

void ItemKey(DWORD item, WCHAR (&key)[16]) { wsprintfW(key, TEXT("%u"), item); }

// The item's text as the calling user kept it for the printer; false (and
// empty) when there is none or it is not that user's to read.
bool ReadItem(void* handle, DWORD item, WCHAR (&text)[kItemChars]) {
  text[0] = 0;
  WCHAR path[MAX_PATH + 1], key[16], stored[kSysProtectedChars] = {};
  if (!handle || !Kept(item) || !StorePath(path)) return false;
  ItemKey(item, key);
  GetPrivateProfileStringW(static_cast<Printer*>(handle)->section, key, TEXT(""), stored, kSysProtectedChars,
                           path);
  // Only the protected form is the store's: a plain value someone put into
  // the file is not taken.
  const SysProtectedForm form = SysReadProtectedText(stored, text, kItemChars);
  if (form != SysProtectedForm::kUser) Wipe(text, sizeof text);
  return text[0] != 0;
}

// Keeps the text protected for the calling user, or removes the item for an
// empty text (and where the text cannot be protected: it is then not kept).
DWORD WriteItem(void* handle, DWORD item, const WCHAR* text, DWORD chars) {
  WCHAR path[MAX_PATH + 1], key[16], stored[kSysProtectedChars] = {};
  if (!StorePath(path)) return ERROR_PATH_NOT_FOUND;
  ItemKey(item, key);
  const bool protectedOk =
      SysProtectText(text, chars, SysProtectScope::kUser, stored, kSysProtectedChars) != FALSE;
  const WCHAR* section = static_cast<Printer*>(handle)->section;
  const BOOL written = WritePrivateProfileStringW(section, key, stored[0] ? stored : nullptr, path);
  if (!protectedOk) return ERROR_NOT_ENOUGH_MEMORY;  // the text could not be protected: it is not kept
  return written ? 0 : GetLastError();
}

DWORD RemoveItems(void* handle, DWORD item) {
  WCHAR path[MAX_PATH + 1], key[16];
  if (!StorePath(path)) return 0;
  const WCHAR* section = static_cast<Printer*>(handle)->section;
  if (item == 0) return WritePrivateProfileStringW(section, nullptr, nullptr, path) ? 0 : GetLastError();
  ItemKey(item, key);
  return WritePrivateProfileStringW(section, key, nullptr, path) ? 0 : GetLastError();
}

DWORD WINAPI Open(const WCHAR* printer, void** handle) {
  if (!handle) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(g_mutex);
  *handle = Find(printer);
  return *handle ? 0 : ERROR_NOT_ENOUGH_MEMORY;
}
DWORD WINAPI Close(void*) { return 0; }

DWORD WINAPI GetItem(void* handle, DWORD item, DWORD type, void* buffer, DWORD size, DWORD* needed) {
  WCHAR text[kItemChars];
  if (needed) *needed = 0;
  if (!ReadItem(handle, item, text)) return kNoItem;
  const DWORD bytes = static_cast<DWORD>(lstrlenW(text) + 1) * sizeof(WCHAR);
  DWORD status = 0;
  if (type != kTypeText)
    status = ERROR_INVALID_PARAMETER;
  else if (needed)
    *needed = bytes;
  if (status == 0 && (!buffer || size < bytes)) status = kMoreData;
  if (status == 0) std::memcpy(buffer, text, bytes);
  Wipe(text, sizeof text);
  return status;
}

DWORD WINAPI SetItem(void* handle, DWORD item, DWORD type, const void* buffer, DWORD size) {
  if (!handle || !Kept(item)) return 0;  // the write-only items and codes this store does not keep
  if (type != kTypeText || (size && !buffer)) return ERROR_INVALID_PARAMETER;
  DWORD chars = 0;
  const WCHAR* in = static_cast<const WCHAR*>(buffer);
  while (chars < size / sizeof(WCHAR) && chars + 1 < kItemChars && in[chars]) ++chars;
  return WriteItem(handle, item, in, chars);
}

DWORD WINAPI Notify(void* handle, DWORD code) {
  if (!handle) return ERROR_INVALID_HANDLE;
  if (code >= kPrinterGone) return RemoveItems(handle, 0);
  return Kept(code) ? RemoveItems(handle, code) : 0;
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
  ReadItem(handle, 1, text);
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
  WCHAR text[kItemChars];
  const bool has = ReadItem(handle, item, text);
  Wipe(text, sizeof text);
  if (attributes) *attributes = has ? kAttrHasValue : 0;
  return 0;
}

// The second interface hands the authentication password over unchanged:
// it is the user's own text, read back from the user's protected store.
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
