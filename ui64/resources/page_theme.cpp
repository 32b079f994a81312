/*
 * Decides whether a control may show its page's themed background and paints that background into
 * a given DC. UiResThemedBackgroundUsable makes the decision; UiResDrawPageBackground has the
 * theme library paint the parent, and UiResFillWithPageBrush is the other way, asking the page for
 * a brush by message. While the theme library paints, a per-thread depth count lets the page's
 * code learn through UiResDrawingPageBackground that the erase comes from a control.
 */
#include "ui64/resources/page_theme.h"

namespace {

constexpr UINT kThemedControls = 600;  // version 6.0 of the common controls
constexpr DWORD kVersionRecordSize = 20;

using IsThemeActiveFn = BOOL(WINAPI*)();
using OpenThemeDataFn = HTHEME(WINAPI*)(HWND, LPCWSTR);
using CloseThemeDataFn = HRESULT(WINAPI*)(HTHEME);
using DrawThemeParentBackgroundFn = HRESULT(WINAPI*)(HWND, HDC, const RECT*);

// The theme library, loaded from the system folder by name for one use.
class ThemeLibrary {
 public:
  ThemeLibrary() : module_(LoadLibraryExW(TEXT("UxTheme.dll"), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {}
  ~ThemeLibrary() {
    if (module_) FreeLibrary(module_);
  }
  ThemeLibrary(const ThemeLibrary&) = delete;
  ThemeLibrary& operator=(const ThemeLibrary&) = delete;
  template <typename Fn>
  Fn Get(LPCSTR name) const {
    // Null stands for a missing library as well as a missing export, so callers test only the
    // pointer.
    return module_ ? GetProcAddressAs<Fn>(module_, name) : nullptr;
  }

 private:
  HMODULE module_;
};

}  // namespace

UINT UiResComctlVersion() {
  HMODULE library = LoadLibraryExW(TEXT("comctl32.dll"), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) return 0;
  UINT version = 0;
  if (auto get = GetProcAddressAs<DLLGETVERSIONPROC>(library, "DllGetVersion")) {
    DLLVERSIONINFO info{};
    info.cbSize = kVersionRecordSize;
    // Version 5.82 gives 582 and 6.0 gives 600, the value kThemedControls is compared with.
    if (get(&info) == S_OK) version = static_cast<UINT>(info.dwMajorVersion * 100 + info.dwMinorVersion);
  }
  FreeLibrary(library);
  return version;
}

bool UiResThemedBackgroundUsable(HWND page, BOOL noTheme, COLORREF background) {
  if (!page || noTheme || background != GetSysColor(COLOR_BTNFACE)) return false;
  // A dialog shown on its own (a modal sub-dialog) has no page's texture.
  if ((GetWindowLongPtrW(page, GWL_STYLE) & WS_CHILD) == 0) return false;
  if (UiResComctlVersion() < kThemedControls) return false;
  ThemeLibrary library;
  const auto active = library.Get<IsThemeActiveFn>("IsThemeActive");
  const auto open = library.Get<OpenThemeDataFn>("OpenThemeData");
  const auto close = library.Get<CloseThemeDataFn>("CloseThemeData");
  if (!active || !open || !close || !library.Get<DrawThemeParentBackgroundFn>("DrawThemeParentBackground") ||
      !active())
    return false;
  // The handle is opened only to learn whether the theme has this class for the page.
  HTHEME theme = open(page, TEXT("Tab"));
  if (!theme) return false;
  close(theme);
  return true;
}

namespace {
// How deep the thread is in drawing a page's background behind a control.
thread_local int t_backdropDepth = 0;
}  // namespace

bool UiResDrawingPageBackground() { return t_backdropDepth > 0; }

bool UiResDrawPageBackground(HWND window, HDC dc, POINT origin, const RECT& area) {
  ThemeLibrary library;
  const auto draw = library.Get<DrawThemeParentBackgroundFn>("DrawThemeParentBackground");
  if (!draw || !window || !dc) return false;
  // The destructor counts down on leaving the function, and a count instead of a flag keeps the
  // outer drawing marked when calls nest.
  struct Depth {
    Depth() { ++t_backdropDepth; }
    ~Depth() { --t_backdropDepth; }
  } depth;
  POINT viewport{};
  GetViewportOrgEx(dc, &viewport);
  // Makes window coordinates valid in `dc`: with origin (30, 20), window point (30, 20) lands on
  // the DC's former (0, 0).
  SetViewportOrgEx(dc, viewport.x - origin.x, viewport.y - origin.y, nullptr);
  RECT inWindow = area;
  OffsetRect(&inWindow, origin.x, origin.y);
  const bool drawn = draw(window, dc, &inWindow) == S_OK;
  SetViewportOrgEx(dc, viewport.x, viewport.y, nullptr);
  return drawn;
}

bool UiResFillWithPageBrush(HWND window, HDC dc, const RECT& area) {
  HWND page = window ? GetParent(window) : nullptr;
  if (!page || !dc || (GetWindowLongPtrW(page, GWL_STYLE) & WS_CHILD) == 0) return false;
  // The page sets the colours of its statics on the DC it is given.
  const COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
  const int mode = GetBkMode(dc);
  auto* brush = reinterpret_cast<HBRUSH>(
      SendMessageW(page, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window)));
  SetTextColor(dc, text);
  SetBkColor(dc, back);
  SetBkMode(dc, mode);
  // A plain button-face brush means the page offers no texture of its own, so the caller keeps its
  // own background.
  if (!brush || brush == GetSysColorBrush(COLOR_BTNFACE)) return false;
  FillRect(dc, &area, brush);
  return true;
}
