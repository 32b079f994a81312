/*
 * Walks the direct children of a dialog and puts back the window procedure registered for each
 * one's class, but only while a known host window exists.
 */
#include "common/context/host_windows.h"

namespace {

constexpr int kClassNameChars = 48;

bool HostWindowExists() {
  return FindWindowW(nullptr, TEXT("CorelDRAW 8.0")) != nullptr ||
         FindWindowW(nullptr, TEXT("CorelDRAW 9.0")) != nullptr;
}

}  // namespace

void CtxResetHostWndProcs(DriverContext*, HWND parent) {
  if (!parent || !HostWindowExists()) return;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    WCHAR name[kClassNameChars + 1] = {};
    if (GetClassNameW(child, name, kClassNameChars + 1) == 0) continue;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Classes registered by a module are found under the window's own instance; the null instance
    // finds the system's classes.
    if (!GetClassInfoExW(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(child, GWLP_HINSTANCE)), name, &wc) &&
        !GetClassInfoExW(nullptr, name, &wc))
      continue;
    if (wc.lpfnWndProc) SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wc.lpfnWndProc));
  }
}
