// Opens the document sheet of the real kelpui.dll under Wine and saves a
// picture of it: the driver's files (every file of a folder) are added to
// Wine's spooler as a driver, a printer of it is added with a plain device
// mode, the library's DrvDocumentProperties gives the printer's default
// device mode and shows the sheet over it with DM_IN_PROMPT through Wine's
// common property-sheet service (as "kelphost sheet" shows it on the host),
// and a second thread prints what the first page's controls show, in the
// host tool's line form, takes the sheet's picture from the screen once the
// page is up and drawn, and cancels it. The locale of the run is printed
// first: the driver's default paper and language follow it.
//
// Along the way it prints what the install left after each call the driver
// hears of a new printer (the printer data "Duplex", DC_DUPLEX, the list
// counts of the driver's INI files), so that the two sides' installs can
// be compared call by call.
//
// sheet_shot.exe FOLDER OUT.bmp [DISPLANG]
//
// With DISPLANG the printer gets that display language (0 Japanese, 1
// English ...) as a language installer leaves it in the driver's user INI,
// and the sheet starts from the printer's own settings (no device mode passed
// in, as "kelphost sheet --display-language" shows it): the pages show the
// resource library of that language.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>
#include <winspool.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

HWND g_sheet = nullptr;
std::wstring g_out;
bool g_shot = false;

// The dialogs of this process on the screen: the sheet (it has a tab
// control) and any message box the driver shows.
BOOL CALLBACK FindDialogs(HWND w, LPARAM found) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != GetCurrentProcessId() || !IsWindowVisible(w)) return TRUE;
  wchar_t cls[64] = {};
  GetClassNameW(w, cls, 64);
  if (std::wstring(cls) == L"#32770") reinterpret_cast<std::vector<HWND>*>(found)->push_back(w);
  return TRUE;
}

// UTF-8, as the host tool prints its texts.
std::string Narrow(const wchar_t* text) {
  if (!text || !*text) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  if (!out.empty()) out.pop_back();
  return out;
}

bool EnabledChain(HWND w) {
  for (; w; w = GetParent(w))
    if (!IsWindowEnabled(w)) return false;
  return true;
}

// What the sheet's first page shows: each child control in the host tool's
// line form ("kelphost sheet", docs/sheets.md): class, id, hidden and
// disabled marks, its text, a check box's state, a list's selection and
// entry count with the entry it shows, a bar's position and range. The
// texts and values are read back from the windows, so that the two sides
// can be compared line by line.
int g_controls = 0;
void TellControl(HWND w) {
  ++g_controls;
  wchar_t cls[64] = {}, text[256] = {};
  GetClassNameW(w, cls, 64);
  const LONG style = GetWindowLongW(w, GWL_STYLE);
  const bool combo = !lstrcmpiW(cls, L"ComboBox"), list = !lstrcmpiW(cls, L"ListBox");
  if (!combo) GetWindowTextW(w, text, 256);
  char number[96];
  std::snprintf(number, sizeof number, "    %-14s %5d ", Narrow(cls).c_str(), GetDlgCtrlID(w));
  std::string line = number;
  if (!IsWindowVisible(w)) line += "hidden ";
  if (!EnabledChain(w)) line += "disabled ";
  if (text[0]) line += "\"" + Narrow(text) + "\" ";
  if (!lstrcmpiW(cls, L"Button")) {
    const LONG type = style & BS_TYPEMASK;
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_GROUPBOX && type != BS_OWNERDRAW &&
        type != BS_USERBUTTON) {
      std::snprintf(number, sizeof number, "check %ld ",
                    static_cast<long>(SendMessageW(w, BM_GETCHECK, 0, 0)));
      line += number;
    }
  }
  if (combo || list) {
    const LRESULT count = SendMessageW(w, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    const LRESULT sel = SendMessageW(w, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    if (sel >= 0) {
      std::snprintf(number, sizeof number, "selection %ld ", static_cast<long>(sel));
      line += number;
    }
    if (count > 0) {
      std::snprintf(number, sizeof number, "(%ld entries) ", static_cast<long>(count));
      line += number;
    }
    const LRESULT n = sel >= 0 ? SendMessageW(w, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, sel, 0) : -1;
    wchar_t entry[256] = {};
    if (n > 0 && n < 256 &&
        SendMessageW(w, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(sel),
                     reinterpret_cast<LPARAM>(entry)) > 0)
      line += "shows \"" + Narrow(entry) + "\" ";
  }
  int low = 0, high = 0, position = 0;
  if (!lstrcmpiW(cls, L"ScrollBar")) {
    SendMessageW(w, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    position = static_cast<int>(SendMessageW(w, SBM_GETPOS, 0, 0));
  } else if (!lstrcmpiW(cls, TRACKBAR_CLASSW)) {
    low = static_cast<int>(SendMessageW(w, TBM_GETRANGEMIN, 0, 0));
    high = static_cast<int>(SendMessageW(w, TBM_GETRANGEMAX, 0, 0));
    position = static_cast<int>(SendMessageW(w, TBM_GETPOS, 0, 0));
  } else if (!lstrcmpiW(cls, UPDOWN_CLASSW)) {
    SendMessageW(w, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    position = static_cast<int>(SendMessageW(w, UDM_GETPOS32, 0, 0));
  }
  if (high > low) {
    std::snprintf(number, sizeof number, "position %d of %d-%d ", position, low, high);
    line += number;
  }
  std::printf("%s\n", line.c_str());
}

// The page's own children in their order (not their children), under the
// page's line as the host tool prints it.
void TellPage(HWND page, const std::string& title) {
  int n = 0;
  for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
  std::printf("  page 0 \"%s\": %d controls\n", title.c_str(), n);
  g_controls = 0;
  for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) TellControl(c);
}

bool SaveBitmap(HDC dc, HBITMAP bmp, int w, int h, const std::wstring& path) {
  BITMAPINFOHEADER bi{};
  bi.biSize = sizeof bi;
  bi.biWidth = w;
  bi.biHeight = h;
  bi.biPlanes = 1;
  bi.biBitCount = 24;
  const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
  std::vector<BYTE> bits(stride * static_cast<DWORD>(h));
  if (!GetDIBits(dc, bmp, 0, static_cast<UINT>(h), bits.data(), reinterpret_cast<BITMAPINFO*>(&bi),
                 DIB_RGB_COLORS))
    return false;
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof bi;
  fh.bfSize = fh.bfOffBits + static_cast<DWORD>(bits.size());
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const bool ok = fwrite(&fh, sizeof fh, 1, f) == 1 && fwrite(&bi, sizeof bi, 1, f) == 1 &&
                  fwrite(bits.data(), 1, bits.size(), f) == bits.size();
  return fclose(f) == 0 && ok;
}

// The picture is taken from the screen: Wine's PrintWindow paints the
// window's frame and background alone, not its child windows (the pages and
// their controls).
DWORD WINAPI Photographer(void*) {
  // The sheet, once it is up and no message box of the driver has come for
  // a second; each message box (before the sheet or over it) is told and
  // answered as the host tool answers them, with its first button.
  int quiet = 0;
  for (int i = 0; i < 300 && !(g_sheet && quiet >= 10); ++i) {
    Sleep(100);
    std::vector<HWND> dialogs;
    EnumWindows(FindDialogs, reinterpret_cast<LPARAM>(&dialogs));
    ++quiet;
    for (HWND d : dialogs) {
      if (SendMessageW(d, PSM_GETTABCONTROL, 0, 0)) {
        g_sheet = d;
        continue;
      }
      wchar_t caption[128] = {}, text[512] = {};
      GetWindowTextW(d, caption, 128);
      for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        GetClassNameW(c, cls, 16);
        if (!lstrcmpiW(cls, L"Static") && GetWindowTextLengthW(c) > 0) GetWindowTextW(c, text, 512);
      }
      std::printf("message box \"%s\": \"%s\", answered 1\n", Narrow(caption).c_str(), Narrow(text).c_str());
      SendMessageW(d, WM_COMMAND, IDOK, 0);
      quiet = 0;
    }
  }
  if (!g_sheet) return 1;
  // The first page is created once the sheet is up; wait for it.
  HWND page = nullptr;
  for (int i = 0; i < 100 && !page; ++i) {
    page = reinterpret_cast<HWND>(SendMessageW(g_sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    if (!page) Sleep(100);
  }
  // On top, drawn through; what the first page shows once it has settled,
  // then its picture taken from the screen.
  SetWindowPos(g_sheet, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  RedrawWindow(g_sheet, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(1500);
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(g_sheet, PSM_GETTABCONTROL, 0, 0));
  const LRESULT pages = tabs ? SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0) : 0;
  wchar_t sheetTitle[128] = {};
  GetWindowTextW(g_sheet, sheetTitle, 128);
  std::printf("sheet \"%s\", %ld pages\n", Narrow(sheetTitle).c_str(), static_cast<long>(pages));
  std::string first;
  for (LRESULT i = 0; i < pages; ++i) {
    wchar_t title[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    item.cchTextMax = 128;
    if (SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))) {
      std::printf("  tab %ld \"%s\"\n", static_cast<long>(i), Narrow(title).c_str());
      if (i == 0) first = Narrow(title);
    }
  }
  if (page)
    TellPage(page, first);
  else
    std::printf("first page: none\n");
  RECT r{};
  GetWindowRect(g_sheet, &r);
  r.left = r.left < 0 ? 0 : r.left;
  r.top = r.top < 0 ? 0 : r.top;
  const int right = GetSystemMetrics(SM_CXSCREEN), bottom = GetSystemMetrics(SM_CYSCREEN);
  r.right = r.right > right ? right : r.right;
  r.bottom = r.bottom > bottom ? bottom : r.bottom;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w > 0 && h > 0) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    const bool copied = BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY) != FALSE;
    SelectObject(mem, old);
    g_shot = copied && SaveBitmap(mem, bmp, w, h, g_out);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
  }
  PostMessageW(g_sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  return 0;
}

// ---- the install's state after each call

constexpr int kPrinterEventInitialize = 3;  // PRINTER_EVENT_INITIALIZE
constexpr DWORD kDriverDefault = 4;         // CDM_DRIVER_DEFAULT (CDM_CONVERT is 1)

using PrinterEventFn = BOOL(WINAPI*)(LPWSTR, int, DWORD, LPARAM);
using ConvertDevModeFn = BOOL(WINAPI*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
using DeviceCapsFn = DWORD(WINAPI*)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);

template <class Fn>
Fn Entry(HMODULE library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// The "...Count" lines of each INI file of a folder (the stamp and preset
// lists' counts among them).
void TellIniCounts(const std::wstring& folder) {
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((folder + L"\\*.ini").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) {
    std::printf("  no INI files in %s\n", Narrow(folder.c_str()).c_str());
    return;
  }
  do {
    FILE* f = _wfopen((folder + L"\\" + fd.cFileName).c_str(), L"rb");
    if (!f) continue;
    std::string text;
    char chunk[4096];
    size_t n;
    while (text.size() < (1u << 20) && (n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    fclose(f);
    // UTF-16 files: every other byte.
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && text[1] == '\xFE') {
      std::string narrow;
      for (size_t i = 2; i + 1 < text.size(); i += 2) narrow += text[i + 1] ? '?' : text[i];
      text = narrow;
    }
    std::string section, counts;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      start = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') section = line;
      const size_t eq = line.find('=');
      if (eq != std::string::npos && eq >= 5 && line.compare(eq - 5, 5, "Count") == 0)
        counts += " " + section + line;
    }
    std::printf("  %s:%s\n", Narrow(fd.cFileName).c_str(), counts.empty() ? " no counts" : counts.c_str());
  } while (FindNextFileW(find, &fd));
  FindClose(find);
}

void TellState(const char* after, std::wstring name, HMODULE library) {
  std::printf("after %s:\n", after);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) {
    std::printf("  the printer cannot be opened (error %lu)\n", GetLastError());
    return;
  }
  DWORD type = 0, needed = 0, duplex = 0;
  wchar_t duplexName[] = L"Duplex";
  const DWORD got =
      GetPrinterDataW(printer, duplexName, &type, reinterpret_cast<BYTE*>(&duplex), sizeof duplex, &needed);
  if (got == ERROR_SUCCESS)
    std::printf("  \"Duplex\": %lu\n", duplex);
  else
    std::printf("  \"Duplex\": none (error %lu)\n", got);
  if (auto caps = Entry<DeviceCapsFn>(library, "DrvDeviceCapabilities"))
    std::printf("  DC_DUPLEX: %ld\n",
                static_cast<long>(caps(printer, name.data(), DC_DUPLEX, nullptr, nullptr)));
  ClosePrinter(printer);
  wchar_t root[MAX_PATH] = {};
  GetSystemWindowsDirectoryW(root, MAX_PATH);
  root[3] = 0;  // the system drive's root
  TellIniCounts(std::wstring(root) + L"_kelp");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3 || argc > 4) {
    std::printf("usage: sheet_shot FOLDER OUT.bmp [DISPLANG]\n");
    return 2;
  }
  const bool ownLanguage = argc > 3;
  const std::wstring folder = argv[1];
  g_out = argv[2];
  // The machine's locale, which the run states (the driver's default paper
  // and language follow it).
  wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
  GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH);
  std::printf("locale: %s (LCID %04lx, ANSI code page %u)\n", Narrow(locale).c_str(),
              static_cast<unsigned long>(GetUserDefaultLCID()), GetACP());
  // Every file of the folder goes with the driver, copied into the driver
  // directory first (Wine's spooler does not copy them itself).
  wchar_t driverDir[MAX_PATH] = {};
  DWORD dirSize = 0;
  GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(driverDir), sizeof driverDir,
                             &dirSize);
  std::wstring dependents;
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) {
    std::printf("sheet_shot: no files in the folder\n");
    return 1;
  }
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    dependents += std::wstring(fd.cFileName) + L'\0';
    CopyFileW((folder + L"\\" + fd.cFileName).c_str(),
              (std::wstring(driverDir) + L"\\" + fd.cFileName).c_str(), FALSE);
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  dependents += L'\0';
  std::wstring driverName = L"KELP 4520", env = L"Windows x64";
  std::wstring gr = L"kelpgr.dll", ui = L"kelpui.dll", data = L"KC52M311.KDS";
  DRIVER_INFO_3W di{};
  di.cVersion = 3;
  di.pName = driverName.data();
  di.pEnvironment = env.data();
  di.pDriverPath = gr.data();
  di.pDataFile = data.data();
  di.pConfigFile = ui.data();
  di.pDependentFiles = dependents.data();
  const BOOL driver = AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&di), APD_COPY_NEW_FILES);
  std::printf("AddPrinterDriverExW: %s (error %lu)\n", driver ? "added" : "failed",
              driver ? 0 : GetLastError());
  std::wstring name = L"KELP Sample", port = L"LPT1:", proc = L"winprint", datatype = L"RAW";
  PRINTER_INFO_2W pi{};
  pi.pPrinterName = name.data();
  pi.pDriverName = driverName.data();
  pi.pPortName = port.data();
  pi.pPrintProcessor = proc.data();
  // Wine's spooler writes no data type for a printer added without one and
  // then refuses to open it.
  pi.pDatatype = datatype.data();
  pi.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  // A plain device mode of the printer's name: Wine's spooler would ask the
  // driver for one of a printer it does not know yet.
  DEVMODEW plain{};
  plain.dmSize = sizeof plain;
  plain.dmSpecVersion = DM_SPECVERSION;
  lstrcpynW(plain.dmDeviceName, name.c_str(), CCHDEVICENAME);
  pi.pDevMode = &plain;
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&pi));
  std::printf("AddPrinterW: %s (error %lu)\n", added ? "added" : "failed", added ? 0 : GetLastError());
  if (added) ClosePrinter(added);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) {
    std::printf("OpenPrinterW: failed (error %lu)\n", GetLastError());
    return 1;
  }
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  HMODULE library = nullptr;
  if (GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed))
    library = LoadLibraryW(reinterpret_cast<DRIVER_INFO_2W*>(info.data())->pConfigFile);
  if (!library) {
    std::printf("the driver's user-interface library cannot be loaded (error %lu)\n", GetLastError());
    return 1;
  }
  TellState("AddPrinterW", name, library);
  // What Windows' spooler does for a new printer once it is added: the
  // driver's initialise event, then the driver's default device mode.
  if (auto event = Entry<PrinterEventFn>(library, "DrvPrinterEvent")) {
    const BOOL initialised = event(name.data(), kPrinterEventInitialize, 0, 0);
    std::printf("DrvPrinterEvent (initialise): %s\n", initialised ? "TRUE" : "FALSE");
    TellState("the initialise event", name, library);
  }
  if (auto convert = Entry<ConvertDevModeFn>(library, "DrvConvertDevMode")) {
    std::vector<BYTE> defaults(4096);
    LONG size = static_cast<LONG>(defaults.size());
    SetLastError(0);
    const BOOL converted =
        convert(name.data(), nullptr, reinterpret_cast<DEVMODEW*>(defaults.data()), &size, kDriverDefault);
    std::printf("DrvConvertDevMode (driver default): %s, %ld bytes (error %lu)\n",
                converted ? "TRUE" : "FALSE", static_cast<long>(size), converted ? 0 : GetLastError());
    TellState("the driver's default device mode", name, library);
  }
  if (ownLanguage) {
    // The printer's display language in the driver's user INI, in the
    // machine's data folder of the driver (the system drive's "_kelp").
    wchar_t root[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(root, MAX_PATH);
    root[3] = 0;
    const std::wstring ini = std::wstring(root) + L"_kelp\\KC10T730.ini";
    const BOOL written = WritePrivateProfileStringW(name.c_str(), L"KelpInstDone", L"1", ini.c_str()) &&
                         WritePrivateProfileStringW(name.c_str(), L"DispLang", argv[3], ini.c_str());
    std::printf("display language %s: %s\n", Narrow(argv[3]).c_str(), written ? "written" : "not written");
  }
  using DocProps = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
  auto props = Entry<DocProps>(library, "DrvDocumentProperties");
  // The printer's default device mode as the driver gives it, which the sheet
  // then starts from, as an application's print dialog passes it.
  std::vector<BYTE> in(1236), out(1236);
  auto* defaults = reinterpret_cast<DEVMODEW*>(in.data());
  const LONG given = props ? props(nullptr, printer, name.data(), defaults, nullptr, DM_OUT_BUFFER) : -1;
  std::printf("DrvDocumentProperties (DM_OUT_BUFFER): %ld, paper %d, form \"%s\"\n", given,
              defaults->dmPaperSize, Narrow(defaults->dmFormName).c_str());
  HANDLE thread = CreateThread(nullptr, 0, Photographer, nullptr, 0, nullptr);
  const DWORD mode = DM_IN_PROMPT | DM_OUT_BUFFER | (ownLanguage ? 0 : DM_IN_BUFFER);
  const LONG r = props && given == IDOK
                     ? props(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                             ownLanguage ? nullptr : defaults, mode)
                     : -1;
  std::printf("DrvDocumentProperties (DM_IN_PROMPT | %sDM_OUT_BUFFER): %ld\n",
              ownLanguage ? "" : "DM_IN_BUFFER | ", r);
  if (thread) {
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
  }
  std::printf("sheet %s, picture %s\n", g_sheet ? "shown" : "not shown", g_shot ? "saved" : "not saved");
  TellState("the sheet", name, library);
  FreeLibrary(library);
  ClosePrinter(printer);
  return g_shot ? 0 : 1;
}
