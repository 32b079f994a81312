// The clipboard of the machine, kept in the process: one thread at a time
// opens it; data are global memory handles the clipboard owns once they are
// set. CF_TEXT (the ANSI code page) and CF_UNICODETEXT each stand in for the
// other when only one of them was set, converted when first asked for, as
// the system synthesises them. Delayed rendering (a null handle) is not
// offered.
#include <cstring>
#include <map>
#include <mutex>

#include "platform/src/user_internal.h"

namespace kelpwin::user {
namespace {

// Keeps one set of clipboard data for the whole process and serves it through the Win32 clipboard
// calls and a few internal helpers. Data sits in a map from format to global handle, and each
// entry point takes the mutex first, so the private helpers expect it to be held already.
// Emptying, setting and reading through the Win32 calls need an earlier OpenClipboard on the same
// thread; the internal helpers and the format query do not. A text format made on request is
// stored in the map beside the one it came from.
struct Clipboard {
  std::mutex m;
  DWORD openThread = 0;  // 0: closed
  HWND openWindow = nullptr;
  HWND owner = nullptr;
  std::map<UINT, HGLOBAL> data;
};

Clipboard& Board() {
  static Clipboard board;
  return board;
}

// The map is cleared together with the frees, so no freed handle can be handed out later.
void FreeAll(Clipboard& b) {
  for (auto& [format, handle] : b.data) GlobalFree(handle);
  b.data.clear();
}

bool IsText(UINT format) { return format == CF_TEXT || format == CF_UNICODETEXT; }

// The text of a handle up to its terminator or its end, whichever comes first.
std::u16string WideOf(HGLOBAL handle) {
  const auto* p = static_cast<const char16_t*>(GlobalLock(handle));
  if (!p) return {};
  // The division drops an odd last byte: 7 bytes give 3 characters. The size bounds the scan
  // because the block may lack a terminator.
  const size_t chars = GlobalSize(handle) / sizeof(char16_t);
  size_t n = 0;
  while (n < chars && p[n]) ++n;
  std::u16string text(p, n);
  GlobalUnlock(handle);
  return text;
}
std::string AnsiOf(HGLOBAL handle) {
  const auto* p = static_cast<const char*>(GlobalLock(handle));
  if (!p) return {};
  const size_t bytes = GlobalSize(handle);
  const size_t n = strnlen(p, bytes);
  std::string text(p, n);
  GlobalUnlock(handle);
  return text;
}

// A size of zero yields null, since an empty moveable block cannot be locked; callers pass the
// terminator as part of the text.
HGLOBAL HandleOf(const void* bytes, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  void* p = h ? GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    return nullptr;
  }
  std::memcpy(p, bytes, size);
  GlobalUnlock(h);
  return h;
}

// The other text format converted from the one present (null when neither is).
HGLOBAL Synthesise(Clipboard& b, UINT format) {
  // The result is not yet in the map: the caller has to store it there, or nothing will free it.
  if (format == CF_TEXT) {
    auto from = b.data.find(CF_UNICODETEXT);
    if (from == b.data.end()) return nullptr;
    const std::u16string wide = WideOf(from->second);
    // A length of -1 makes the count include the terminator: "abc" needs 4 bytes, and an empty
    // text still needs 1, so it gives a handle too.
    const int need = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(wide.c_str()), -1, nullptr, 0,
                                         nullptr, nullptr);
    if (need <= 0) return nullptr;
    std::string ansi(static_cast<size_t>(need), '\0');
    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(wide.c_str()), -1, ansi.data(), need, nullptr,
                        nullptr);
    return HandleOf(ansi.data(), ansi.size());
  }
  auto from = b.data.find(CF_TEXT);
  if (from == b.data.end()) return nullptr;
  const std::string ansi = AnsiOf(from->second);
  const int need = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
  if (need <= 0) return nullptr;
  std::u16string wide(static_cast<size_t>(need), u'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, reinterpret_cast<LPWSTR>(wide.data()), need);
  return HandleOf(wide.data(), wide.size() * sizeof(char16_t));
}

bool OpenedHere(const Clipboard& b) { return b.openThread != 0 && b.openThread == GetCurrentThreadId(); }

}  // namespace

std::u16string ClipboardText() {
  Clipboard& b = Board();
  std::lock_guard<std::mutex> lock(b.m);
  if (auto it = b.data.find(CF_UNICODETEXT); it != b.data.end()) return WideOf(it->second);
  HGLOBAL made = Synthesise(b, CF_UNICODETEXT);
  if (!made) return {};
  b.data[CF_UNICODETEXT] = made;
  return WideOf(made);
}

// Works whether or not a thread has the clipboard open, and leaves opener and owner as they were.
// If the allocation fails, the clipboard stays empty.
void PutClipboardText(const std::u16string& text) {
  Clipboard& b = Board();
  std::lock_guard<std::mutex> lock(b.m);
  FreeAll(b);
  const std::u16string terminated = text + u'\0';
  if (HGLOBAL h = HandleOf(terminated.data(), terminated.size() * sizeof(char16_t)))
    b.data[CF_UNICODETEXT] = h;
}

void ResetClipboard() {
  Clipboard& b = Board();
  std::lock_guard<std::mutex> lock(b.m);
  FreeAll(b);
  b.openThread = 0;
  b.openWindow = nullptr;
  b.owner = nullptr;
}

}  // namespace kelpwin::user

BOOL WINAPI OpenClipboard(HWND hWndNewOwner) {
  auto& b = kelpwin::user::Board();
  std::lock_guard<std::mutex> lock(b.m);
  // The thread that has it open may open it again; that replaces the window, and one close then
  // suffices since no count is kept.
  if (b.openThread != 0 && b.openThread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  b.openThread = GetCurrentThreadId();
  b.openWindow = hWndNewOwner;
  return TRUE;
}

BOOL WINAPI CloseClipboard(void) {
  auto& b = kelpwin::user::Board();
  std::lock_guard<std::mutex> lock(b.m);
  if (!kelpwin::user::OpenedHere(b)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  b.openThread = 0;
  b.openWindow = nullptr;
  return TRUE;
}

BOOL WINAPI EmptyClipboard(void) {
  auto& b = kelpwin::user::Board();
  std::lock_guard<std::mutex> lock(b.m);
  if (!kelpwin::user::OpenedHere(b)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  kelpwin::user::FreeAll(b);
  // The owner is the window given to OpenClipboard, so opening with null leaves no owner.
  b.owner = b.openWindow;
  return TRUE;
}

HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem) {
  auto& b = kelpwin::user::Board();
  std::lock_guard<std::mutex> lock(b.m);
  if (!kelpwin::user::OpenedHere(b)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  // On these failures nothing has been taken over, and the handle still belongs to the caller.
  if (!hMem || uFormat == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto it = b.data.find(uFormat);
  // Setting the same handle again must not free it, or the map would keep a dead handle.
  if (it != b.data.end() && it->second != hMem) GlobalFree(it->second);
  // The text formats set stand for themselves: a copy synthesised from an
  // earlier text goes.
  if (kelpwin::user::IsText(uFormat)) {
    const UINT other = uFormat == CF_TEXT ? CF_UNICODETEXT : CF_TEXT;
    if (auto o = b.data.find(other); o != b.data.end()) {
      GlobalFree(o->second);
      b.data.erase(o);
    }
  }
  b.data[uFormat] = static_cast<HGLOBAL>(hMem);
  return hMem;
}

HANDLE WINAPI GetClipboardData(UINT uFormat) {
  auto& b = kelpwin::user::Board();
  std::lock_guard<std::mutex> lock(b.m);
  if (!kelpwin::user::OpenedHere(b)) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (auto it = b.data.find(uFormat); it != b.data.end()) return it->second;
  if (!kelpwin::user::IsText(uFormat)) return nullptr;
  HGLOBAL made = kelpwin::user::Synthesise(b, uFormat);
  // Stored so that the clipboard frees it later and the next request gets the same handle.
  if (made) b.data[uFormat] = made;
  return made;
}

BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
  auto& b = kelpwin::user::Board();
  std::lock_guard<std::mutex> lock(b.m);
  if (b.data.count(format)) return TRUE;
  return kelpwin::user::IsText(format) && (b.data.count(CF_TEXT) || b.data.count(CF_UNICODETEXT));
}
