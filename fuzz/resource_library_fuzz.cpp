// A resource library in the driver folder, loaded as a data file as the
// user-interface library loads the model's libraries: what the loader reads
// of it (the library's headers and resource note, the compiled resource
// stream, string tables, bitmaps, version blocks and dialog templates) must
// stay within the file, whatever it holds. Byte 0 of the input says what the
// rest is:
//   0 a compiled resource stream (.res), put into a library as its note;
//   1 the whole library file as it lies in the folder;
//   2 a dialog template, put into a library as dialog 100;
//   3 a menu template, put into a library as menu 20001.
// Then the strings of ids 0-127, the bitmaps, menu and dialogs the family's
// libraries have, and the version information are asked for; each dialog
// is made and destroyed, the menu walked as the preset list's menu is.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_sandbox.h"
#include "fuzz/observe.h"
#include "platform/sandbox.h"
#include "platform/win32.h"

namespace {

constexpr char16_t kPath[] = u"C:\\Windows\\system32\\spool\\drivers\\x64\\3\\KC52R1US.DLL";

void Put16(std::string& b, uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
void Put64(std::string& b, uint64_t v) { b.append(reinterpret_cast<const char*>(&v), 8); }
void Pad4(std::string& b) {
  while (b.size() % 4) b.push_back('\0');
}

// A resource stream of one resource: the empty first entry, then the
// resource with its header.
std::string OneResource(uint16_t type, uint16_t name, const uint8_t* data, size_t size) {
  std::string s;
  for (int pass = 0; pass < 2; ++pass) {
    const uint32_t dataSize = pass ? static_cast<uint32_t>(size) : 0;
    Put32(s, dataSize);
    Put32(s, 32);  // header size
    Put16(s, 0xFFFF);
    Put16(s, pass ? type : 0);
    Put16(s, 0xFFFF);
    Put16(s, pass ? name : 0);
    Put32(s, 0);       // data version
    Put16(s, 0x1030);  // memory flags
    Put16(s, pass ? 0x0409 : 0);
    Put32(s, 0);  // version
    Put32(s, 0);  // characteristics
    if (pass) s.append(reinterpret_cast<const char*>(data), size);
    Pad4(s);
  }
  return s;
}

// A 64-bit library file whose only program header is the resource note.
std::string Library(const std::string& res) {
  std::string b;
  b.append(
      "\x7f"
      "ELF",
      4);
  b.push_back(2);  // 64-bit
  b.push_back(1);  // little-endian
  b.push_back(1);  // version
  b.append(9, '\0');
  Put16(b, 3);   // shared object
  Put16(b, 62);  // x86-64
  Put32(b, 1);
  Put64(b, 0);   // entry
  Put64(b, 64);  // program headers
  Put64(b, 0);   // section headers
  Put32(b, 0);
  Put16(b, 64);  // header size
  Put16(b, 56);  // program header size
  Put16(b, 1);   // one program header
  Put16(b, 64);
  Put16(b, 0);
  Put16(b, 0);
  std::string note;
  Put32(note, 5);
  Put32(note, static_cast<uint32_t>(res.size()));
  Put32(note, 1);
  note.append("KELP\0\0\0\0", 8);
  note += res;
  Pad4(note);
  Put32(b, 4);  // PT_NOTE
  Put32(b, 4);  // readable
  Put64(b, 120);
  Put64(b, 0);
  Put64(b, 0);
  Put64(b, note.size());
  Put64(b, note.size());
  Put64(b, 4);
  return b + note;
}

std::string Machine() {
  static kelpfuzz::Sandbox sandbox("kelp-resource-fuzz");
  static const std::string file = [] {
    const std::string path = kelp::sandbox::HostPath(kPath);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) kelpfuzz::SetupFailed("the driver folder was not made");
    return path;
  }();
  return file;
}

// The preset list's menu: its first popup's entries greyed and read.
void Menu(HMODULE library) {
  HMENU menu = LoadMenuW(library, MAKEINTRESOURCEW(20001));
  kelpfuzz::ObserveValue(menu != nullptr);
  if (!menu) return;
  for (HMENU level = menu; level; level = GetSubMenu(level, 0)) {
    const int count = GetMenuItemCount(level);
    kelpfuzz::ObserveValue(count);
    for (int i = 0; i < count && i < 64; ++i) {
      kelpfuzz::ObserveValue(GetMenuItemID(level, i));
      kelpfuzz::ObserveValue(EnableMenuItem(level, static_cast<UINT>(i), MF_BYPOSITION | MF_GRAYED));
    }
  }
  DestroyMenu(menu);
}

void Ask(HMODULE library, bool dialogsOnly) {
  WCHAR text[512];
  if (!dialogsOnly) {
    for (UINT id = 0; id < 128; ++id) {
      const int n = LoadStringW(library, id, text, 512);
      kelpfuzz::ObserveValue(n);
      if (n > 0) kelpfuzz::Observe(text, static_cast<size_t>(n) * sizeof(WCHAR));
    }
    // A string asked for without a buffer of its own: the resource's text.
    const WCHAR* direct = nullptr;
    kelpfuzz::ObserveValue(LoadStringW(library, 1, reinterpret_cast<LPWSTR>(&direct), 0));
    for (WORD id : {220, 221, 6001, 7005}) {
      HBITMAP bitmap = LoadBitmapW(library, MAKEINTRESOURCEW(id));
      BITMAP info{};
      if (bitmap && GetObjectW(bitmap, sizeof info, &info)) kelpfuzz::ObserveValue(info.bmWidth);
      if (bitmap) DeleteObject(bitmap);
    }
    if (HBITMAP named = LoadBitmapW(library, u"OPTION_FINISHER")) DeleteObject(named);
    if (HRSRC r = FindResourceExW(library, RT_STRING, MAKEINTRESOURCEW(1), 0x0409))
      kelpfuzz::ObserveValue(SizeofResource(library, r));
  }
  Menu(library);
  for (WORD id : {100, 1007, 1008, 1020}) {
    HWND dialog = CreateDialogParamW(library, MAKEINTRESOURCEW(id), nullptr, nullptr, 0);
    kelpfuzz::ObserveValue(dialog != nullptr);
    if (dialog) DestroyWindow(dialog);
  }
}

void Version() {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(kPath, &handle);
  kelpfuzz::ObserveValue(size);
  if (!size || size > (1u << 20)) return;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(kPath, 0, size, block.data())) return;
  for (const char16_t* sub :
       {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904B0\\FileVersion",
        u"\\StringFileInfo\\040904B0\\ProductName"}) {
    LPVOID value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), sub, &value, &length)) kelpfuzz::ObserveValue(length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Machine();
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t mode = data[0] % 4;
  ++data, --size;
  std::string file;
  if (mode == 0)
    file = Library(std::string(reinterpret_cast<const char*>(data), size));
  else if (mode == 1)
    file.assign(reinterpret_cast<const char*>(data), size);
  else if (mode == 2)
    file = Library(OneResource(5, 100, data, size));
  else
    file = Library(OneResource(4, 20001, data, size));
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(file.data(), static_cast<std::streamsize>(file.size()));

  HMODULE library = LoadLibraryExW(kPath, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  kelpfuzz::ObserveValue(library != nullptr);
  if (library) {
    Ask(library, mode >= 2);
    FreeLibrary(library);
  }
  if (mode < 2) Version();
  return 0;
}
