// Visual styles: one theme, whose tab class draws the texture of the tab
// body and pane (a light vertical gradient) for themed property pages and for
// the parts that controls draw of it; the dialog texture that a property
// sheet gives its pages; the parent's background drawn behind a child. With
// visual styles off (a machine fact) no theme opens and no texture is drawn.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/src/gdi_internal.h"
#include "platform/src/user_internal.h"

namespace kelpwin::user {
namespace {

// The tab class's parts this theme draws.
constexpr int kTabPane = 9;   // TABP_PANE
constexpr int kTabBody = 10;  // TABP_BODY

std::mutex g_themes_lock;
std::map<HTHEME, std::u16string> g_themes;  // open theme data and its class
ULONG_PTR g_next_theme = 0x7E000000;

std::u16string Trim(const std::u16string& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == u' ') ++a;
  while (b > a && s[b - 1] == u' ') --b;
  return s.substr(a, b - a);
}

// The first class of the list that the theme has.
std::u16string ThemeClassOf(LPCWSTR list) {
  std::u16string all = list ? list : u"";
  for (size_t i = 0; i <= all.size();) {
    size_t e = all.find(u';', i);
    if (e == std::u16string::npos) e = all.size();
    const std::u16string name = Trim(all.substr(i, e - i));
    if (EqualNoCase(name, u"Tab")) return u"Tab";
    i = e + 1;
  }
  return std::u16string();
}

bool ThemeClass(HTHEME h, std::u16string* cls) {
  std::lock_guard<std::mutex> lock(g_themes_lock);
  auto it = g_themes.find(h);
  if (it == g_themes.end()) return false;
  *cls = it->second;
  return true;
}

}  // namespace

uint32_t ThemeTabTexture(int y, int height) {
  // From near white at the top to a warm light grey at the bottom.
  constexpr int kTop[3] = {0xFC, 0xFC, 0xFE}, kBottom[3] = {0xF4, 0xF3, 0xEE};
  const int span = height > 1 ? height - 1 : 1;
  const int at = y < 0 ? 0 : y > span ? span : y;
  uint32_t v = 0;
  for (int c = 0; c < 3; ++c)
    v = (v << 8) | static_cast<uint32_t>(kTop[c] + (kBottom[c] - kTop[c]) * at / span);
  return v;
}

bool DialogTextureOn(HWND h) {
  std::lock_guard<std::recursive_mutex> lock(TableLock());
  auto w = Find(h);
  return w && w->dialog_texture && Facts().visual_styles;
}

void PaintDialogTexture(HWND h, HDC dc) {
  RECT client{};
  GetClientRect(h, &client);
  HTHEME theme = OpenThemeData(h, u"Tab");
  if (!theme) return;
  DrawThemeBackground(theme, dc, kTabBody, 0, &client, nullptr);
  CloseThemeData(theme);
}

}  // namespace kelpwin::user

using namespace kelpwin;
using namespace kelpwin::user;

BOOL WINAPI IsThemeActive(void) { return Facts().visual_styles ? TRUE : FALSE; }
BOOL WINAPI IsAppThemed(void) { return IsThemeActive(); }

HTHEME WINAPI OpenThemeData(HWND hwnd, LPCWSTR list) {
  const std::u16string cls = ThemeClassOf(list);
  if (!Facts().visual_styles || cls.empty() || (hwnd && !Find(hwnd))) {
    SetLastError(static_cast<DWORD>(E_PROP_ID_UNSUPPORTED));
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_themes_lock);
  auto h = reinterpret_cast<HTHEME>(g_next_theme++);
  g_themes[h] = cls;
  return h;
}

HRESULT WINAPI CloseThemeData(HTHEME theme) {
  std::lock_guard<std::mutex> lock(g_themes_lock);
  return g_themes.erase(theme) ? S_OK : E_HANDLE;
}

HRESULT WINAPI DrawThemeBackground(HTHEME theme, HDC dc, int part, int, const RECT* rect, const RECT* clip) {
  std::u16string cls;
  if (!ThemeClass(theme, &cls)) return E_HANDLE;
  if (!dc || !rect) return E_INVALIDARG;
  if (cls != u"Tab" || (part != kTabPane && part != kTabBody)) return E_INVALIDARG;
  RECT r = *rect;
  if (clip && !IntersectRect(&r, &r, clip)) return S_OK;
  // Only what the DC can reach is made: a control drawing its parent's
  // background reaches its own place alone, not the whole page.
  RECT reach{};
  const int reachable = GetClipBox(dc, &reach);
  if (reachable == NULLREGION || (reachable != ERROR && !IntersectRect(&r, &r, &reach))) return S_OK;
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int height = rect->bottom - rect->top;
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return S_OK;
  // The texture as a bitmap of 32-bit rows, copied in one transfer.
  std::vector<BYTE> rows(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const uint32_t v = ThemeTabTexture(r.top - rect->top + y, height);
    for (int x = 0; x < w; ++x) {
      BYTE* p = &rows[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = static_cast<BYTE>(v);
      p[1] = static_cast<BYTE>(v >> 8);
      p[2] = static_cast<BYTE>(v >> 16);
      p[3] = 0;
    }
  }
  HBITMAP texture = CreateBitmap(w, h, 1, 32, rows.data());
  HDC memory = texture ? CreateCompatibleDC(dc) : nullptr;
  if (!memory) {
    if (texture) DeleteObject(texture);
    return E_OUTOFMEMORY;
  }
  HGDIOBJ before = SelectObject(memory, texture);
  BitBlt(dc, r.left, r.top, w, h, memory, 0, 0, SRCCOPY);
  // The mark after the pixels: a transfer over all of a window's area
  // replaces what its records held.
  if (auto d = gdi::As<gdi::Dc>(dc)) {
    kelp::sandbox::ui::GdiRecord mark;
    mark.op = "DrawThemeBackground";
    mark.rect = RECT{r.left + d->st.viewport.x, r.top + d->st.viewport.y, r.right + d->st.viewport.x,
                     r.bottom + d->st.viewport.y};
    mark.flags = static_cast<UINT>(part);
    gdi::Record(d, mark);
  }
  SelectObject(memory, before);
  DeleteDC(memory);
  DeleteObject(texture);
  return S_OK;
}

HRESULT WINAPI DrawThemeParentBackground(HWND hwnd, HDC dc, const RECT* prc) {
  HWND parent = hwnd ? GetParent(hwnd) : nullptr;
  if (!parent || !dc) return E_INVALIDARG;
  POINT origin{0, 0};
  MapWindowPoints(hwnd, parent, &origin, 1);
  const int saved = SaveDC(dc);
  if (!saved) return E_FAIL;
  if (prc) IntersectClipRect(dc, prc->left, prc->top, prc->right, prc->bottom);
  POINT viewport{};
  GetViewportOrgEx(dc, &viewport);
  SetViewportOrgEx(dc, viewport.x - origin.x, viewport.y - origin.y, nullptr);
  Send(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  Send(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  RestoreDC(dc, saved);
  return S_OK;
}

HRESULT WINAPI EnableThemeDialogTexture(HWND hwnd, DWORD flags) {
  std::lock_guard<std::recursive_mutex> lock(TableLock());
  auto w = Find(hwnd);
  if (!w) return E_HANDLE;
  if (flags & ETDT_DISABLE)
    w->dialog_texture = false;
  else if ((flags & ETDT_ENABLE) && (flags & ETDT_USETABTEXTURE))
    w->dialog_texture = true;
  return S_OK;
}

BOOL WINAPI IsThemeDialogTextureEnabled(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(TableLock());
  auto w = Find(hwnd);
  return w && w->dialog_texture ? TRUE : FALSE;
}
