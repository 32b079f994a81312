// "kelphost sheet NAME [--printer] [--user NAME] [--script FILE] [--png DIR] [--out FILE]":
// opens a property sheet of the printer headless as the printing system shows
// it (the document sheet through DocumentPropertiesW with DM_IN_PROMPT, the
// printer sheet through the library's PrinterProperties), prints every page
// with its controls and what they show, runs the user's script of actions
// (docs/sheets.md) and tells how the sheet closed and which options it
// changed ("changed:" lines). With --png each page's controls are drawn
// (boxes, texts, states) into DIR/page-N.png, and the script line "draw NAME"
// draws the current page as it shows then into DIR/NAME.png; with --out the device mode the
// document sheet handed back is written to FILE. The sheet runs as the
// sandbox's administrator, or with --user as an ordinary user of that name;
// the printer sheet gets the printer as the printing system opens it for
// that user (with the right to change it, or only to use it). The machine has
// the TrueType families a fresh system lists.
// --code-page sets the machine's ANSI code page (932 for a Japanese Windows,
// whose display language, that of the property sheets' own buttons and
// titles, is Japanese too).
// --display-language N gives the printer the display language N (0 Japanese,
// 1 English ...) as a language installer leaves it in the driver's user INI;
// the document sheet then starts from the printer's own settings (no device
// mode passed in: a device mode carries a language of its own).
// --item-fixture shows the sheet with the user-interface library built with
// the test fixture that adds the control kinds no page of the sample model
// uses (tests/fixtures/sheet_items) to its Other page.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/text/ui_language.h"
#include "platform/sandbox.h"
#include "platform/sandbox_ui.h"
#include "platform/win32.h"
#include "tools/kelphost/arguments.h"
#include "tools/kelphost/commands.h"
#include "tools/kelphost/page_picture.h"
#include "tools/kelphost/printer_sheet.h"
#include "tools/kelphost/sheet_changes.h"

namespace kelphost {
namespace {

namespace ui = kelp::sandbox::ui;
namespace fs = std::filesystem;

constexpr int kTabControl = 0x3020;
constexpr uint64_t kLargestScript = 0x10000;
constexpr char kSheetUsage[] =
    "NAME [--printer] [--user NAME] [--script FILE] [--png DIR] [--out FILE] [--code-page N] "
    "[--display-language N] [--print SCRIPT --stream FILE] [--item-fixture]";
constexpr char kItemFixture[] = "kelpui_item_fixture.so";
constexpr WCHAR kFontsKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
// The machine's TrueType families: value name and file, as a fresh system
// lists them.
constexpr const char16_t* kMachineFonts[][2] = {
    {u"Arial (TrueType)", u"arial.ttf"},
    {u"Courier New (TrueType)", u"cour.ttf"},
    {u"Times New Roman (TrueType)", u"times.ttf"},
};

// The font list of the machine, when the sandbox has none yet.
void EnsureMachineFonts() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  DWORD values = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                       nullptr, nullptr) == ERROR_SUCCESS &&
      values == 0)
    for (const auto& font : kMachineFonts) {
      const std::u16string file = font[1];
      RegSetValueExW(key, font[0], 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                     static_cast<DWORD>((file.size() + 1) * sizeof(char16_t)));
    }
  RegCloseKey(key);
}

void PrintControl(HWND control) {
  const ui::WindowState s = ui::Describe(control);
  std::printf("    %-14s %5d %s%s", Narrow(s.class_name).c_str(), s.id, s.visible ? "" : "hidden ",
              s.enabled ? "" : "disabled ");
  if (!s.text.empty()) std::printf("\"%s\" ", Narrow(s.text).c_str());
  if (s.check >= 0) std::printf("check %d ", s.check);
  if (s.selection >= 0) std::printf("selection %d ", s.selection);
  if (!s.items.empty()) std::printf("(%zu entries) ", s.items.size());
  const bool list = lstrcmpiW(reinterpret_cast<LPCWSTR>(s.class_name.c_str()), TEXT("ComboBox")) == 0 ||
                    lstrcmpiW(reinterpret_cast<LPCWSTR>(s.class_name.c_str()), TEXT("ListBox")) == 0;
  if (list && s.selection >= 0 && static_cast<size_t>(s.selection) < s.items.size() &&
      !s.items[static_cast<size_t>(s.selection)].empty())
    std::printf("shows \"%s\" ", Narrow(s.items[static_cast<size_t>(s.selection)]).c_str());
  if (s.maximum > s.minimum) std::printf("position %d of %d-%d ", s.position, s.minimum, s.maximum);
  std::printf("\n");
}

// Every page of the active sheet, printed (and drawn) in tab order.
// Pictures that could not be written in this run: the command then fails.
int g_pictureFailures = 0;

void WritePicture(HWND window, const std::string& file) {
  const bool drawn = window && DrawPagePicture(window, file);
  if (!drawn) ++g_pictureFailures;
  std::printf("    %s %s\n", drawn ? "drew" : "cannot write", file.c_str());
}

int CALLBACK AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM list) {
  reinterpret_cast<std::vector<std::u16string>*>(list)->push_back(
      reinterpret_cast<const char16_t*>(font->lfFaceName));
  return 1;
}

// What the machine holds that the sheets show, as the Wine program prints it
// (tests/wine/sheet_shot.cpp): its font families and the user's documents
// folder, for tools/compare-sheet-pages to judge the lists and folders of
// each side by.
void TellMachine() {
  std::vector<std::u16string> families;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesW(dc, nullptr, AddFamily, reinterpret_cast<LPARAM>(&families));
  ReleaseDC(nullptr, dc);
  std::printf("machine fonts:");
  for (const std::u16string& family : families) std::printf(" \"%s\"", Narrow(family).c_str());
  WCHAR profile[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableW(u"USERPROFILE", profile, MAX_PATH);
  std::printf("\nmachine documents: \"%s\"\n",
              n > 0 && n < MAX_PATH ? Narrow(std::u16string(profile) + u"\\Documents").c_str() : "");
}

void ShowPages(const std::string& pngDir) {
  TellMachine();
  HWND sheet = ui::ActiveWindow();
  const ui::WindowState tabs = ui::Describe(ui::FindDescendant(sheet, kTabControl));
  std::printf("sheet \"%s\", %zu pages\n", Narrow(ui::Describe(sheet).text).c_str(), tabs.items.size());
  for (size_t i = 0; i < tabs.items.size(); ++i) {
    ui::SelectTab(ui::FindDescendant(sheet, kTabControl), static_cast<int>(i));
    ui::Pump();
    HWND page = ui::CurrentPage(sheet);
    const std::vector<HWND> controls = ui::Children(page);
    std::printf("  page %zu \"%s\": %zu controls\n", i, Narrow(tabs.items[i]).c_str(), controls.size());
    for (HWND c : controls) PrintControl(c);
    if (!pngDir.empty()) {
      WritePicture(page, (fs::path(pngDir) / ("page-" + std::to_string(i) + ".png")).string());
    }
  }
  ui::SelectTab(ui::FindDescendant(sheet, kTabControl), 0);
}

// ---- the host's own script verb: "draw NAME" writes the current page, as
// it shows at that moment, to DIR/NAME.png (with --png DIR). The script is
// cut at those lines; each piece runs as the window layer's script, and the
// drawing comes between the pieces.
struct ScriptPiece {
  std::string lines;
  std::string draw;  // the picture's name after the piece, or empty
};

bool IsPictureName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  return true;
}

bool SplitScript(const std::string& script, bool hasPng, std::vector<ScriptPiece>* pieces,
                 std::string* error) {
  pieces->assign(1, ScriptPiece{});
  std::istringstream in(script);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::istringstream words(line.substr(0, line.find('#')));
    std::string verb, name, rest;
    words >> verb >> name >> rest;
    if (verb != "draw") {
      pieces->back().lines += line + "\n";
      continue;
    }
    if (!IsPictureName(name) || !rest.empty() || !hasPng) {
      *error = "line " + std::to_string(number) + ": draw takes one picture name (letters, digits, - and _)" +
               (hasPng ? "" : " and needs --png DIR");
      return false;
    }
    pieces->back().draw = name;
    pieces->push_back(ScriptPiece{});
  }
  return true;
}

void RunPieces(std::shared_ptr<std::vector<ScriptPiece>> pieces, size_t at, std::string pngDir, bool* ok,
               std::string* error) {
  if (at >= pieces->size()) return;
  const ScriptPiece& piece = (*pieces)[at];
  if (!ui::SetScriptText(piece.lines, error)) {
    *ok = false;
    return;
  }
  if (piece.draw.empty()) return;
  ui::AddStep([pieces, at, pngDir, ok, error] {
    ui::Pump();
    WritePicture(ui::CurrentPage(ui::ActiveWindow()),
                 (fs::path(pngDir) / ((*pieces)[at].draw + ".png")).string());
    RunPieces(pieces, at + 1, pngDir, ok, error);
  });
}

// --item-fixture: the library built with the item fixture stands in for the
// installed user-interface library in this process (an in-process module
// under the installed library's file name), its entry attaching the library
// and then adding the fixture to its feature modules.
bool UseItemFixture(const std::string& binDir, std::string* error) {
  const std::string path = binDir + "/" + kItemFixture;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    *error = "cannot load " + path + (why ? std::string(" (") + why + ")" : std::string());
    return false;
  }
  kelp::sandbox::ProcTable procs;
  if (const std::vector<const char*>* names = PublishedNames("kelpui"))
    for (const char* name : *names)
      if (void* fn = dlsym(library, name)) procs[name] = fn;
  void* entry = dlsym(library, "ItemFixtureDllMain");
  if (!entry || procs.empty()) {
    *error = path + " is not the library with the item fixture";
    return false;
  }
  procs["DllMain"] = entry;
  kelp::sandbox::RegisterModule(u"kelpui.dll", procs);
  return true;
}

}  // namespace

int RunSheet(const Options& opt) {
  Arguments a;
  if (!ParseArguments("sheet", opt.args,
                      {{"--script", "--png", "--out", "--user", "--code-page", "--display-language",
                        "--print", "--stream"},
                       {"--printer", "--item-fixture"},
                       1,
                       1,
                       kSheetUsage},
                      &a))
    return kBadArguments;
  // --print: the application prints the page script in the same process with
  // the device mode the sheet handed back, as after its print dialog; what
  // the driver gave the job-control library on the way is still there.
  const bool print = a.Has("--print");
  if (print && (a.Has("--printer") || !a.Has("--out") || !a.Has("--stream")))
    return BadArgument("sheet: --print SCRIPT goes with the document sheet, --out FILE and --stream FILE");
  if (!print && a.Has("--stream")) return BadArgument("sheet: --stream FILE goes with --print SCRIPT");
  int language = -1;
  if (a.Has("--display-language")) {
    const std::string l = a.Flag("--display-language", "");
    if (l.empty() || l.size() > 2 || l.find_first_not_of("0123456789") != std::string::npos ||
        !StrIsKnownLangIndex(static_cast<uint32_t>(std::stoul(l))))
      return BadArgument(
          "sheet: --display-language takes a language index of the driver (0 Japanese, 1 "
          "English ... 18); " +
          l + " is none");
    language = static_cast<int>(std::stoul(l));
  }
  const std::string name = a.words[0];
  const bool printerSheet = a.Has("--printer");
  const std::string scriptFile = a.Flag("--script", "");
  const std::string pngDir = a.Flag("--png", "");
  const std::string outFile = a.Flag("--out", "");
  std::string script;
  if (a.Has("--script") && !ReadInputFile("sheet", scriptFile, kLargestScript, &script)) return kBadArguments;
  if (a.Has("--png")) {
    std::error_code ec;
    fs::create_directories(pngDir, ec);
    if (pngDir.empty() || !fs::is_directory(pngDir, ec))
      return BadArgument("sheet: --png takes a folder for the pictures; " + pngDir + " cannot be one");
  }
  if (!kelp::sandbox::SetRoot(opt.sandbox))
    return Failure("sheet: cannot use " + opt.sandbox + " as the sandbox");
  if (a.Has("--user")) {
    const std::string user = a.Flag("--user", "");
    if (user.empty()) return BadArgument("sheet: --user takes the name of an ordinary user");
    kelp::sandbox::SetUser(Wide(user), false);
  }
  EnsureMachineFonts();
  // The machine's ANSI code page, as a user's Windows has it (932: Japanese,
  // a Windows whose display language is Japanese).
  if (a.Has("--code-page")) {
    const std::string cp = a.Flag("--code-page", "");
    const bool digits =
        !cp.empty() && cp.size() <= 5 && cp.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || !kelp::sandbox::SetAnsiCodePage(static_cast<UINT>(std::stoul(cp))))
      return BadArgument("sheet: --code-page takes a code page the machine knows, such as 1252 or 932; " +
                         cp + " is none");
    if (std::stoul(cp) == 932) kelp::sandbox::SetUiLanguage(0x0411);
  }
  if (a.Has("--item-fixture")) {
    std::string why;
    if (!UseItemFixture(opt.bin_dir, &why)) return Failure("sheet: --item-fixture: " + why);
  }
  std::u16string n = Wide(name);
  HANDLE h = nullptr;
  // The printing system opens the printer of the printer sheet with every
  // right the user has.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!(printerSheet && OpenPrinterW(n.data(), &h, &all)) && !OpenPrinterW(n.data(), &h, &defaults)) {
    std::fprintf(stderr, "kelphost: cannot open printer \"%s\" (%s)\n", name.c_str(),
                 ErrorText(GetLastError()).c_str());
    return 1;
  }
  ui::Reset();
  g_pictureFailures = 0;
  // Each "show" of the script also prints the active window's controls in
  // the pages' line form (a sheet's: its current page's), so that a dialog
  // can be compared line by line as a page is; with --png it draws the
  // window too (a sub-dialog the pages do not hold): DIR/shown-N.png.
  int shown = 0;
  ui::SetShowHook([&](HWND window) {
    ++shown;
    HWND holder = ui::IsPropertySheet(window) ? ui::CurrentPage(window) : window;
    const std::vector<HWND> controls = ui::Children(holder ? holder : window);
    std::printf("  shown %d \"%s\": %zu controls\n", shown, Narrow(ui::Describe(window).text).c_str(),
                controls.size());
    for (HWND c : controls) PrintControl(c);
    if (!pngDir.empty())
      WritePicture(window, (fs::path(pngDir) / ("shown-" + std::to_string(shown) + ".png")).string());
  });
  std::string error;
  bool scriptOk = true;
  ui::AddStep([&] {
    ShowPages(pngDir);
    if (!script.empty()) {
      auto pieces = std::make_shared<std::vector<ScriptPiece>>();
      scriptOk = SplitScript(script, !pngDir.empty(), pieces.get(), &error);
      if (scriptOk) RunPieces(pieces, 0, pngDir, &scriptOk, &error);
    } else {
      ui::AddStep([] { PostMessageW(ui::ActiveWindow(), WM_COMMAND, IDCANCEL, 0); });
    }
  });
  int rc = 0;
  SheetSettingsReader reader(h);
  if (language >= 0 && !reader.SetDisplayLanguage(language)) {
    ClosePrinter(h);
    return Failure("sheet: cannot give the printer its display language");
  }
  OptionTexts before, after;
  if (printerSheet) {
    reader.PrinterOptions(&before);
    const BOOL ok = PrinterSheet(h);
    std::printf("PrinterProperties: %s\n", ok ? "TRUE (accepted)" : "FALSE (cancelled or not shown)");
    if (ok && reader.PrinterOptions(&after)) PrintChangedOptions(before, after);
  } else {
    // The sheet starts from the printer's default device mode, as an
    // application's print dialog passes it (with a display language of the
    // printer's, from the printer's own settings).
    const LONG size = DocumentPropertiesW(nullptr, h, n.data(), nullptr, nullptr, 0);
    std::vector<BYTE> in(size > 0 ? static_cast<size_t>(size) : sizeof(DEVMODEW), 0);
    std::vector<BYTE> out(in.size(), 0);
    const bool started =
        size > 0 && DocumentPropertiesW(nullptr, h, n.data(), reinterpret_cast<DEVMODEW*>(in.data()), nullptr,
                                        DM_OUT_BUFFER) == IDOK;
    reader.DevmodeOptions(in, &before);
    const bool given = language < 0;
    const LONG r = started
                       ? DocumentPropertiesW(nullptr, h, n.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                             given ? reinterpret_cast<DEVMODEW*>(in.data()) : nullptr,
                                             DM_IN_PROMPT | (given ? DM_IN_BUFFER : 0) | DM_OUT_BUFFER)
                       : -1;
    std::printf("DocumentPropertiesW (DM_IN_PROMPT | %sDM_OUT_BUFFER): %d%s\n",
                given ? "DM_IN_BUFFER | " : "", r,
                r == IDOK       ? " (IDOK)"
                : r == IDCANCEL ? " (IDCANCEL)"
                                : "");
    if (r == IDOK) {
      const auto* d = reinterpret_cast<const DEVMODEW*>(out.data());
      std::printf("  device mode: orientation %d, paper %d, copies %d, source %d, duplex %d, collate %d\n",
                  d->dmOrientation, d->dmPaperSize, d->dmCopies, d->dmDefaultSource, d->dmDuplex,
                  d->dmCollate);
      if (reader.DevmodeOptions(out, &after)) PrintChangedOptions(before, after);
      if (!outFile.empty() && !WriteDevmodeFile(outFile, out)) rc = 1;
    } else if (!outFile.empty()) {
      std::printf("no device mode was handed back: %s not written\n", outFile.c_str());
    }
    if (r < 0)
      rc = Failure("sheet: the document sheet of \"" + name + "\" could not be shown (" +
                   ErrorText(GetLastError()) + ")");
  }
  if (!scriptOk) {
    std::fprintf(stderr, "kelphost: script: %s\n", error.c_str());
    rc = 1;
  }
  if (g_pictureFailures)
    rc = Failure("sheet: " + std::to_string(g_pictureFailures) + " picture(s) could not be written to " +
                 pngDir);
  for (const ui::MessageBoxRecord& box : ui::MessageBoxes())
    std::printf("message box \"%s\": \"%s\", answered %d\n", Narrow(box.caption).c_str(),
                Narrow(box.text).c_str(), box.answer);
  // The help the user asked for: a page's (its help id) or a control's (the
  // control's id and its help id).
  for (const ui::HelpRecord& help : ui::HelpCalls()) {
    const char* command = help.command == HELP_CONTEXT       ? "page"
                          : help.command == HELP_WM_HELP     ? "control"
                          : help.command == HELP_CONTEXTMENU ? "context menu"
                                                             : "other";
    std::printf("help (%s) from \"%s\":", command, Narrow(help.file).c_str());
    if (help.command == HELP_CONTEXT) std::printf(" help id %lu", static_cast<unsigned long>(help.data));
    for (size_t i = 0; i + 1 < help.ids.size(); i += 2)
      std::printf(" control %lu help id %lu", static_cast<unsigned long>(help.ids[i]),
                  static_cast<unsigned long>(help.ids[i + 1]));
    std::printf("\n");
  }
  for (const ui::PopupMenuRecord& menu : ui::PopupMenus()) {
    std::printf("popup menu:");
    for (const ui::MenuEntryRecord& e : menu.entries)
      std::printf(" \"%s\" %u%s;", Narrow(e.text).c_str(), e.id, e.grayed ? " greyed" : "");
    std::printf(" chosen %u\n", menu.chosen);
  }
  if (ui::ScriptRanDry()) std::printf("the script ended with the sheet open: it was cancelled\n");
  ui::SetShowHook(nullptr);
  ui::Reset();
  ClosePrinter(h);
  if (print && rc == 0) {
    std::error_code ec;
    if (!fs::exists(outFile, ec)) {
      std::printf("nothing printed: the sheet handed no device mode back\n");
    } else {
      Options job = opt;
      job.args = {name, a.Flag("--print", ""), "--devmode", outFile, "--out", a.Flag("--stream", "")};
      std::puts("");
      rc = RunPrint(job);
    }
  }
  return rc;
}

}  // namespace kelphost
