// Opens the document sheet of the real kelpui.dll under Wine and saves a
// picture of it: the driver's files (every file of a folder) are added to
// Wine's spooler as a driver, a printer of it is added, the library's
// DrvDocumentProperties shows the sheet with DM_IN_PROMPT through Wine's
// common property-sheet service, and a second thread takes the sheet's
// picture from the screen once it is up and cancels it.
//
// sheet_shot.exe FOLDER OUT.bmp
#include <windows.h>

#include <prsht.h>
#include <winspool.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

HWND g_sheet = nullptr;
std::wstring g_out;
bool g_shot = false;

BOOL CALLBACK FindSheet(HWND w, LPARAM) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid != GetCurrentProcessId() || !IsWindowVisible(w)) return TRUE;
  wchar_t cls[64] = {};
  GetClassNameW(w, cls, 64);
  if (std::wstring(cls) != L"#32770") return TRUE;
  g_sheet = w;
  return FALSE;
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

DWORD WINAPI Photographer(void*) {
  for (int i = 0; i < 300 && !g_sheet; ++i) {
    Sleep(100);
    EnumWindows(FindSheet, 0);
  }
  if (!g_sheet) return 1;
  Sleep(2000);
  RECT r{};
  GetWindowRect(g_sheet, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  if (!PrintWindow(g_sheet, mem, 0)) BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  SelectObject(mem, old);
  g_shot = SaveBitmap(mem, bmp, w, h, g_out);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  PostMessageW(g_sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::printf("usage: sheet_shot FOLDER OUT.bmp\n");
    return 2;
  }
  const std::wstring folder = argv[1];
  g_out = argv[2];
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
  using DocProps = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, DEVMODEW*, DEVMODEW*, DWORD);
  auto props = reinterpret_cast<DocProps>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "DrvDocumentProperties")));
  std::vector<BYTE> out(1236);
  HANDLE thread = CreateThread(nullptr, 0, Photographer, nullptr, 0, nullptr);
  const LONG r = props ? props(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                               nullptr, DM_IN_PROMPT | DM_OUT_BUFFER)
                       : -1;
  std::printf("DrvDocumentProperties (DM_IN_PROMPT): %ld\n", r);
  if (thread) {
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
  }
  std::printf("sheet %s, picture %s\n", g_sheet ? "shown" : "not shown", g_shot ? "saved" : "not saved");
  FreeLibrary(library);
  ClosePrinter(printer);
  return g_shot ? 0 : 1;
}
