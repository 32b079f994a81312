// Menus: loaded from a module's RT_MENU resource (the standard menu template:
// a header of version 0, then the items, a popup's items after it, MF_END on
// the last item of each level), their entries enabled or greyed, and popup
// menus tracked. A tracked menu takes the user's choice from the script (the
// "menu" step); without one it is dismissed. A chosen command is posted to
// the owner as WM_COMMAND, or returned with TPM_RETURNCMD; a greyed or
// missing entry cannot be chosen.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/src/user_internal.h"

namespace kelpwin::user {
namespace {

struct MenuEntry {
  UINT id = 0;
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_POPUP, MF_SEPARATOR, MF_CHECKED
  std::u16string text;
  HMENU popup = nullptr;
};

struct Menu {
  std::vector<MenuEntry> entries;
};

std::mutex g_lock;
std::map<uintptr_t, Menu> g_menus;
uintptr_t g_next = 0x00C00010;

HMENU AddMenu(Menu menu) {
  std::lock_guard<std::mutex> lock(g_lock);
  const uintptr_t h = g_next;
  g_next += 4;
  g_menus[h] = std::move(menu);
  return reinterpret_cast<HMENU>(h);
}

Menu* Find(HMENU h) {
  auto it = g_menus.find(reinterpret_cast<uintptr_t>(h));
  return it == g_menus.end() ? nullptr : &it->second;
}

WORD Word(const BYTE* p) {
  WORD w;
  std::memcpy(&w, p, 2);
  return w;
}

// One level of the template from `at`: its entries, a popup's level read
// after its entry. False for a template that ends early or nests too deep.
bool ReadLevel(const BYTE* data, size_t size, size_t& at, int depth, Menu& out) {
  if (depth > 8) return false;
  for (;;) {
    if (at + 2 > size) return false;
    const WORD options = Word(data + at);
    at += 2;
    MenuEntry e;
    e.flags = options & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    if (!(options & MF_POPUP)) {
      if (at + 2 > size) return false;
      e.id = Word(data + at);
      at += 2;
    }
    for (;;) {
      if (at + 2 > size) return false;
      const WORD c = Word(data + at);
      at += 2;
      if (c == 0) break;
      e.text.push_back(static_cast<char16_t>(c));
    }
    // A plain entry with no text and no id is a separator.
    if (!(options & MF_POPUP) && e.id == 0 && e.text.empty()) e.flags |= MF_SEPARATOR;
    if (options & MF_POPUP) {
      Menu sub;
      if (!ReadLevel(data, size, at, depth + 1, sub)) {
        for (const MenuEntry& s : sub.entries)
          if (s.popup) DestroyMenu(s.popup);
        return false;
      }
      e.popup = AddMenu(std::move(sub));
    }
    out.entries.push_back(std::move(e));
    if (options & MF_END) return true;
  }
}

// The entry at a position or with a command id (searched through the
// popups); null when there is none.
MenuEntry* EntryOf(Menu* menu, UINT item, UINT flags, int depth = 0) {
  if (!menu || depth > 8) return nullptr;
  if (flags & MF_BYPOSITION) return item < menu->entries.size() ? &menu->entries[item] : nullptr;
  for (MenuEntry& e : menu->entries) {
    if (!e.popup && !(e.flags & MF_SEPARATOR) && e.id == item) return &e;
    if (e.popup)
      if (MenuEntry* inner = EntryOf(Find(e.popup), item, flags, depth + 1)) return inner;
  }
  return nullptr;
}

void Describe(Menu* menu, std::vector<kelp::sandbox::ui::MenuEntryRecord>& out, int depth) {
  if (!menu || depth > 8) return;
  for (const MenuEntry& e : menu->entries) {
    out.push_back({e.id, e.text, (e.flags & (MF_GRAYED | MF_DISABLED)) != 0, depth});
    if (e.popup) Describe(Find(e.popup), out, depth + 1);
  }
}

}  // namespace
}  // namespace kelpwin::user

using namespace kelpwin;
using namespace kelpwin::user;

HMENU WINAPI LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  HRSRC found = FindResourceW(instance, name, RT_MENU);
  if (!found) return nullptr;
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, found)));
  const size_t size = SizeofResource(instance, found);
  // Only the standard template (version 0, no extra header bytes).
  if (!data || size < 4 || Word(data) != 0) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  size_t at = 4 + Word(data + 2);
  Menu menu;
  if (at > size || !ReadLevel(data, size, at, 0, menu)) {
    for (const MenuEntry& e : menu.entries)
      if (e.popup) DestroyMenu(e.popup);
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return AddMenu(std::move(menu));
}

BOOL WINAPI DestroyMenu(HMENU h) {
  std::vector<HMENU> popups;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_menus.find(reinterpret_cast<uintptr_t>(h));
    if (it == g_menus.end()) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    for (const MenuEntry& e : it->second.entries)
      if (e.popup) popups.push_back(e.popup);
    g_menus.erase(it);
  }
  for (HMENU p : popups) DestroyMenu(p);
  return TRUE;
}

HMENU WINAPI GetSubMenu(HMENU h, int position) {
  std::lock_guard<std::mutex> lock(g_lock);
  Menu* menu = Find(h);
  if (!menu || position < 0 || static_cast<size_t>(position) >= menu->entries.size()) return nullptr;
  return menu->entries[static_cast<size_t>(position)].popup;
}

int WINAPI GetMenuItemCount(HMENU h) {
  std::lock_guard<std::mutex> lock(g_lock);
  Menu* menu = Find(h);
  if (!menu) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(menu->entries.size());
}

UINT WINAPI GetMenuItemID(HMENU h, int position) {
  std::lock_guard<std::mutex> lock(g_lock);
  Menu* menu = Find(h);
  if (!menu || position < 0 || static_cast<size_t>(position) >= menu->entries.size())
    return static_cast<UINT>(-1);
  const MenuEntry& e = menu->entries[static_cast<size_t>(position)];
  return e.popup ? static_cast<UINT>(-1) : e.id;
}

UINT WINAPI GetMenuState(HMENU h, UINT item, UINT flags) {
  std::lock_guard<std::mutex> lock(g_lock);
  const MenuEntry* e = EntryOf(Find(h), item, flags);
  if (!e) return static_cast<UINT>(-1);
  return e->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
}

BOOL WINAPI EnableMenuItem(HMENU h, UINT item, UINT enable) {
  std::lock_guard<std::mutex> lock(g_lock);
  MenuEntry* e = EntryOf(Find(h), item, enable);
  if (!e) return -1;
  const BOOL before = static_cast<BOOL>(e->flags & (MF_GRAYED | MF_DISABLED));
  e->flags = (e->flags & ~static_cast<UINT>(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return before;
}

BOOL WINAPI TrackPopupMenu(HMENU h, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  kelp::sandbox::ui::PopupMenuRecord record;
  record.owner = owner;
  record.x = x;
  record.y = y;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    Menu* menu = Find(h);
    if (!menu || !IsWindow(owner)) {
      SetLastError(menu ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    Describe(menu, record.entries, 0);
  }
  int answer = 0;
  UINT chosen = 0;
  if (TakeMenuAnswer(answer) && answer > 0) {
    std::lock_guard<std::mutex> lock(g_lock);
    const MenuEntry* e = EntryOf(Find(h), static_cast<UINT>(answer), MF_BYCOMMAND);
    if (e && !(e->flags & (MF_GRAYED | MF_DISABLED))) chosen = e->id;
  }
  record.chosen = chosen;
  RecordPopupMenu(record);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}
