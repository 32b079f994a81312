// Stand-in of the common property-sheet service: CommonPropertySheetUIW runs
// a tree of sheet callbacks (the caller's and those it adds with
// CPSFUNC_ADD_PFNPROPSHEETUIW), collects the pages they add, shows them in
// one property sheet and tells every callback the outcome; a callback's
// CPSFUNC_SET_RESULT reaches its parent as PROPSHEETUI_REASON_SET_RESULT.
//
// The INI file "compstui.ini" in the system folder, section "Answer", makes
// it misbehave for tests: "Refuse" = 1 refuses every page a callback adds,
// "Fail" = n (a negative ERR_CPSUI_* code) fails every call at once. Each
// call is counted in the section "Asked", key "Sheets".
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "platform/win32.h"
#include "standins/script_ini.h"

namespace {

// One callback in the tree. The node's own address is the handle the callback receives, so nodes
// are held by unique_ptr and stay in place when a children vector grows. The entries of order and
// order_is_page run in parallel: a page has a null entry in order, a child its pointer, and both
// vectors must change together.
struct Node {
  PFNPROPSHEETUI pfn = nullptr;
  PROPSHEETUI_INFO info{};
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
  std::vector<HPROPSHEETPAGE> pages;  // added by this callback, in order
  std::vector<Node*> order;           // pages and children interleaved as added
  std::vector<bool> order_is_page;
  bool inited = false;
};

// State of one sheet call. The set nodes holds the handles that ComPropSheet accepts, while root
// owns the tree.
struct Run {
  std::unique_ptr<Node> root;
  HPROPSHEETPAGE start = nullptr;
  HWND owner = nullptr;
  std::set<Node*> nodes;
};

Run* g_run = nullptr;  // the sheet being put together on this (the only UI) thread

void IniPath(WCHAR (&path)[MAX_PATH + 1]) { StandinScriptPath(path, TEXT("\\compstui.ini")); }

// Read from the file on every call, so an edit takes effect at once. A missing key or path gives
// 0, and the cast restores negative values: "Fail" = -1 comes back as -1.
int Answer(const WCHAR* key) {
  WCHAR path[MAX_PATH + 1];
  IniPath(path);
  return path[0] ? static_cast<int>(GetPrivateProfileIntW(TEXT("Answer"), key, 0, path)) : 0;
}

void CountCall() {
  WCHAR path[MAX_PATH + 1];
  IniPath(path);
  if (!path[0]) return;
  UINT n = GetPrivateProfileIntW(TEXT("Asked"), TEXT("Sheets"), 0, path);
  WCHAR text[16];
  wsprintfW(text, TEXT("%u"), n + 1);
  WritePrivateProfileStringW(TEXT("Asked"), TEXT("Sheets"), text, path);
}

// Looks the handle up by address without dereferencing it, so a stale or foreign handle gives
// null.
Node* Known(HANDLE h) {
  auto* n = static_cast<Node*>(h);
  return g_run && g_run->nodes.count(n) ? n : nullptr;
}

// The same info record is passed for every reason, so what the callback stores in it lasts until
// its node is freed.
LONG CallNode(Node* n, WORD reason, LPARAM lp) {
  n->info.Reason = reason;
  return n->pfn(&n->info, lp);
}

LONG_PTR CALLBACK ComPropSheet(HANDLE sheet, UINT function, LPARAM lp1, LPARAM lp2);

Node* NewNode(Node* parent, PFNPROPSHEETUI pfn, LPARAM init) {
  auto node = std::make_unique<Node>();
  node->pfn = pfn;
  node->parent = parent;
  node->info.cbSize = sizeof(PROPSHEETUI_INFO);
  node->info.Version = PROPSHEETUI_INFO_VERSION;
  node->info.hComPropSheet = node.get();
  node->info.pfnComPropSheet = ComPropSheet;
  node->info.lParamInit = init;
  Node* raw = node.get();
  // Registering and linking come before the first callback, because the callback may already call
  // ComPropSheet with this handle during INIT.
  g_run->nodes.insert(raw);
  if (parent) {
    parent->children.push_back(std::move(node));
    parent->order.push_back(raw);
    parent->order_is_page.push_back(false);
  } else {
    g_run->root = std::move(node);
  }
  CallNode(raw, PROPSHEETUI_REASON_BEFORE_INIT, init);
  // A callback that answers INIT with zero or less stays in the tree, but its pages are not
  // collected and it gets no DESTROY.
  raw->inited = CallNode(raw, PROPSHEETUI_REASON_INIT, init) > 0;
  return raw;
}

// Only withdraws the handles of a subtree; the memory stays with the owning unique_ptrs. It works
// on g_run, which must still be the run the nodes belong to.
void Forget(Node* n) {
  for (auto& c : n->children) Forget(c.get());
  g_run->nodes.erase(n);
}

// The pages of a callback and of those it added, in the order they came.
void CollectPages(Node* n, std::vector<HPROPSHEETPAGE>& out) {
  if (!n->inited) return;
  // Separate positions in pages and children, advanced as order is walked: page, child, page gives
  // pages[0], the pages of children[0], then pages[1].
  size_t page = 0, child = 0;
  for (size_t i = 0; i < n->order.size(); ++i) {
    if (n->order_is_page[i])
      out.push_back(n->pages[page++]);
    else
      CollectPages(n->children[child++].get(), out);
  }
}

// Children are told before their parent, the last added first, so a parent's data is still there
// while its children clean up.
void Destroy(Node* n, BOOL ok) {
  for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) Destroy(it->get(), ok);
  if (n->inited) CallNode(n, PROPSHEETUI_REASON_DESTROY, ok);
}

LONG_PTR CALLBACK ComPropSheet(HANDLE sheet, UINT function, LPARAM lp1, LPARAM lp2) {
  Node* n = Known(sheet);
  if (!n) return 0;
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE:
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
      if (Answer(TEXT("Refuse"))) return 0;
      // A ready page handle is taken as it is; a page description is turned into a handle first.
      HPROPSHEETPAGE page = function == CPSFUNC_ADD_HPROPSHEETPAGE
                                ? reinterpret_cast<HPROPSHEETPAGE>(lp1)
                                : CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(lp1));
      if (!page) return 0;
      n->pages.push_back(page);
      n->order.push_back(nullptr);
      n->order_is_page.push_back(true);
      return reinterpret_cast<LONG_PTR>(page);
    }
    case CPSFUNC_ADD_PFNPROPSHEETUIW: {
      auto pfn = reinterpret_cast<PFNPROPSHEETUI>(lp1);
      if (!pfn) return 0;
      Node* c = NewNode(n, pfn, lp2);
      return c->inited ? reinterpret_cast<LONG_PTR>(c) : 0;
    }
    case CPSFUNC_SET_HSTARTPAGE:
      g_run->start = reinterpret_cast<HPROPSHEETPAGE>(lp1);
      return 1;
    case CPSFUNC_GET_PAGECOUNT: {
      std::vector<HPROPSHEETPAGE> pages;
      CollectPages(n, pages);
      return static_cast<LONG_PTR>(pages.size());
    }
    case CPSFUNC_GET_HPSUIPAGES: {
      std::vector<HPROPSHEETPAGE> pages;
      CollectPages(n, pages);
      auto* out = reinterpret_cast<HPROPSHEETPAGE*>(lp1);
      // At most lp2 handles are written: with 5 pages and lp2 = 3 the result is 3. A null array or
      // a count of zero or less copies nothing.
      size_t k = out ? std::min(pages.size(), static_cast<size_t>(lp2 > 0 ? lp2 : 0)) : 0;
      std::copy(pages.begin(), pages.begin() + static_cast<long>(k), out);
      return static_cast<LONG_PTR>(k);
    }
    case CPSFUNC_SET_RESULT: {
      // The result is passed to the callback that added this one.
      if (n->parent && n->parent->inited) {
        // Without a handle in lp1 the result is reported as coming from the calling callback
        // itself.
        SETRESULT_INFO sr{sizeof(SETRESULT_INFO), 0, lp1 ? reinterpret_cast<HANDLE>(lp1) : sheet, lp2};
        CallNode(n->parent, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&sr));
      }
      return 1;
    }
    case CPSFUNC_DELETE_HCOMPROPSHEET:
      for (size_t i = 0; i < n->pages.size(); ++i)
        if (n->pages[i] == reinterpret_cast<HPROPSHEETPAGE>(lp1)) {
          DestroyPropertySheetPage(n->pages[i]);
          n->pages.erase(n->pages.begin() + static_cast<long>(i));
          // Finds the order entry of page i by counting page entries only. For page, child, page
          // and i = 1, the child is skipped without counting and the entry at k = 2 is removed.
          size_t seen = 0;
          for (size_t k = 0; k < n->order.size(); ++k)
            if (n->order_is_page[k] && seen++ == i) {
              n->order.erase(n->order.begin() + static_cast<long>(k));
              n->order_is_page.erase(n->order_is_page.begin() + static_cast<long>(k));
              break;
            }
          return 1;
        }
      return 0;
  }
  return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) LONG WINAPI CommonPropertySheetUIW(HWND owner,
                                                                                     PFNPROPSHEETUI pfn,
                                                                                     LPARAM lp,
                                                                                     LPDWORD result) {
  CountCall();
  // Any nonzero value is returned before a callback runs; the call has been counted by then, and
  // *result is left alone.
  if (int fail = Answer(TEXT("Fail"))) return fail;
  if (!pfn) return ERR_CPSUI_INVALID_LPARAM;
  Run run;
  // A callback may open another sheet while this one is up, so the outer run is kept and put back
  // at the end.
  Run* outer = g_run;
  g_run = &run;
  run.owner = owner;
  Node* root = NewNode(nullptr, pfn, lp);
  // Stays the answer when the root callback fails its INIT.
  LONG ret = ERR_CPSUI_GETLASTERROR;
  if (root->inited) {
    WCHAR title[MAX_PATH] = {};
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    header.hWndParent = owner;
    // The callback may write its title into this buffer or point pTitle elsewhere; the caption is
    // taken from pTitle afterwards.
    header.pTitle = title;
    CallNode(root, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
    std::vector<HPROPSHEETPAGE> pages;
    CollectPages(root, pages);
    // Stays negative when there are no pages, so the callbacks are then told FALSE on DESTROY.
    INT_PTR shown = -1;
    if (pages.empty()) {
      ret = ERR_CPSUI_NO_PROPSHEETPAGE;
    } else {
      PROPSHEETHEADERW psh{};
      psh.dwSize = sizeof psh;
      psh.dwFlags = PSH_NOCONTEXTHELP;
      if (header.Flags & PSUIHDRF_NOAPPLYNOW) psh.dwFlags |= PSH_NOAPPLYNOW;
      if (header.Flags & PSUIHDRF_PROPTITLE) psh.dwFlags |= PSH_PROPTITLE;
      // An icon handle takes precedence over an icon id, which is looked up in header.hInst.
      if (header.Flags & PSUIHDRF_USEHICON) {
        psh.dwFlags |= PSH_USEHICON;
        psh.hIcon = header.hIcon;
      } else if (header.IconID) {
        psh.dwFlags |= PSH_USEICONID;
        psh.pszIcon = MAKEINTRESOURCEW(header.IconID);
      }
      psh.hwndParent = owner;
      psh.hInstance = header.hInst;
      psh.pszCaption = header.pTitle;
      psh.nPages = static_cast<UINT>(pages.size());
      // If no start page was set or it is not among the collected pages, nStartPage stays 0 and
      // the first page opens.
      for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == run.start) psh.nStartPage = static_cast<UINT>(i);
      psh.phpage = pages.data();
      shown = PropertySheetW(&psh);
      // The reboot and restart codes are positive too, so they must be tested before the general
      // shown > 0. Zero means the sheet was cancelled.
      ret = shown < 0                      ? ERR_CPSUI_CREATEPROPPAGE_FAILED
            : shown == ID_PSREBOOTSYSTEM   ? CPSUI_REBOOTSYSTEM
            : shown == ID_PSRESTARTWINDOWS ? CPSUI_RESTARTWINDOWS
            : shown > 0                    ? CPSUI_OK
                                           : CPSUI_CANCEL;
    }
    Destroy(root, shown > 0 ? TRUE : FALSE);
    // Read after DESTROY, so a result the root callback sets at that point still counts, and
    // before the node is freed with run.
    if (result) *result = static_cast<DWORD>(root->info.Result);
  }
  // Pages that never reached a sheet are freed (a sheet frees its own).
  std::vector<Node*> all(run.nodes.begin(), run.nodes.end());
  for (Node* n : all)
    for (HPROPSHEETPAGE p : n->pages) DestroyPropertySheetPage(p);
  // Must come before g_run is put back, since Forget erases from the current run.
  Forget(root);
  g_run = outer;
  return ret;
}
