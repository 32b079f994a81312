// Loads a built DLL the way a Windows program does and checks it:
//   kelp_dll_check <dll> <published exports list> [<module-definition file>]
// - the PE header: machine, relocations kept and a dynamic base;
// - LoadLibrary runs DllMain's process attach (a FALSE from it fails the load),
//   a thread started and ended while loaded runs the thread attach and detach,
//   FreeLibrary runs the process detach and unmaps the module;
// - every name in the export table is published, and every published name that
//   is built is found by GetProcAddress inside the image (the published names
//   not built yet are listed, as the build's export check does);
// - i686: every export is a __stdcall function, name = name@N in the
//   module-definition file with N a multiple of 4, and no decorated name leaks;
// - the same again with the DLL's preferred base taken, so the loader has to
//   relocate it.
// Prints one line per failed check and "<dll>: N passed, N failed".
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace {

int g_passed = 0, g_failed = 0;

void Check(bool ok, const std::string& what) {
  if (ok) {
    ++g_passed;
  } else {
    ++g_failed;
    std::printf("  FAILED: %s\n", what.c_str());
  }
}

std::vector<std::string> ReadNames(const char* path) {
  std::vector<std::string> names;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    names.push_back(line);
  }
  return names;
}

// name -> decorated name, from the "    name = name@N" lines of a .def file.
std::map<std::string, std::string> ReadDef(const char* path) {
  std::map<std::string, std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t a = line.find_first_not_of(' ');
    if (a == std::string::npos || line.compare(a, 7, "LIBRARY") == 0 || line.compare(a, 7, "EXPORTS") == 0)
      continue;
    size_t eq = line.find(" = ");
    std::string name = line.substr(a, eq == std::string::npos ? std::string::npos : eq - a);
    out[name] = eq == std::string::npos ? std::string() : line.substr(eq + 3);
  }
  return out;
}

struct PeFacts {
  bool ok = false;
  WORD machine = 0;
  ULONGLONG image_base = 0;
  DWORD image_size = 0;
  bool relocs = false;
  bool dynamic_base = false;
};

PeFacts ReadPe(const std::string& bytes) {
  PeFacts f;
  if (bytes.size() < sizeof(IMAGE_DOS_HEADER)) return f;
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, bytes.data(), sizeof dos);
  size_t at = static_cast<size_t>(dos.e_lfanew);
  if (dos.e_magic != IMAGE_DOS_SIGNATURE || at + 4 + sizeof(IMAGE_FILE_HEADER) + 2 > bytes.size()) return f;
  DWORD sig;
  std::memcpy(&sig, bytes.data() + at, 4);
  if (sig != IMAGE_NT_SIGNATURE) return f;
  IMAGE_FILE_HEADER fh;
  std::memcpy(&fh, bytes.data() + at + 4, sizeof fh);
  size_t opt = at + 4 + sizeof fh;
  WORD magic;
  std::memcpy(&magic, bytes.data() + opt, 2);
  f.machine = fh.Machine;
  bool stripped = fh.Characteristics & IMAGE_FILE_RELOCS_STRIPPED;
  if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC && opt + sizeof(IMAGE_OPTIONAL_HEADER64) <= bytes.size()) {
    IMAGE_OPTIONAL_HEADER64 o;
    std::memcpy(&o, bytes.data() + opt, sizeof o);
    f.image_base = o.ImageBase;
    f.image_size = o.SizeOfImage;
    f.dynamic_base = o.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE;
    f.relocs = !stripped && o.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size > 0;
  } else if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC &&
             opt + sizeof(IMAGE_OPTIONAL_HEADER32) <= bytes.size()) {
    IMAGE_OPTIONAL_HEADER32 o;
    std::memcpy(&o, bytes.data() + opt, sizeof o);
    f.image_base = o.ImageBase;
    f.image_size = o.SizeOfImage;
    f.dynamic_base = o.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE;
    f.relocs = !stripped && o.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size > 0;
  } else {
    return f;
  }
  f.ok = true;
  return f;
}

// The names of a loaded module's export table.
std::vector<std::string> ExportedNames(HMODULE m) {
  std::vector<std::string> names;
  auto* base = reinterpret_cast<const BYTE*>(m);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& d = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (!d.Size) return names;
  auto* dir = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + d.VirtualAddress);
  auto* rvas = reinterpret_cast<const DWORD*>(base + dir->AddressOfNames);
  for (DWORD i = 0; i < dir->NumberOfNames; ++i)
    names.emplace_back(reinterpret_cast<const char*>(base + rvas[i]));
  return names;
}

DWORD WINAPI ThreadBody(LPVOID) { return 7; }

// One load of the DLL with the checks of a loaded module; the module's base.
ULONG_PTR LoadAndCheck(const std::wstring& path, const std::string& label,
                       const std::vector<std::string>& published, const PeFacts& pe, bool report_missing) {
  HMODULE m = LoadLibraryW(path.c_str());
  Check(m != nullptr,
        label + "LoadLibrary (DllMain process attach) failed, error " + std::to_string(GetLastError()));
  if (!m) return 0;
  auto base = reinterpret_cast<ULONG_PTR>(m);
  std::set<std::string> listed(published.begin(), published.end());
  for (const auto& n : ExportedNames(m))
    Check(listed.count(n) > 0, label + "exports an unpublished name " + n);
  std::vector<std::string> missing;
  int found = 0;
  for (const auto& n : published) {
    FARPROC p = GetProcAddress(m, n.c_str());
    if (!p) {
      missing.push_back(n);
      continue;
    }
    ++found;
    auto a = reinterpret_cast<ULONG_PTR>(p);
    Check(a >= base && a < base + pe.image_size, label + n + " lies outside the image");
  }
  if (report_missing) {
    std::printf("  %d of %zu published functions found by GetProcAddress\n", found, published.size());
    if (!missing.empty()) {
      std::printf("  not yet:");
      for (const auto& n : missing) std::printf(" %s", n.c_str());
      std::printf("\n");
    }
  }
  HANDLE t = CreateThread(nullptr, 0, ThreadBody, nullptr, 0, nullptr);
  DWORD code = 0;
  Check(t && WaitForSingleObject(t, 10000) == WAIT_OBJECT_0 && GetExitCodeThread(t, &code) && code == 7,
        label + "a thread did not start and end while the DLL was loaded (thread attach/detach)");
  if (t) CloseHandle(t);
  Check(FreeLibrary(m) != FALSE, label + "FreeLibrary failed");
  std::wstring file = path.substr(path.find_last_of(L"\\/") + 1);
  Check(GetModuleHandleW(file.c_str()) == nullptr, label + "the module stays mapped after FreeLibrary");
  return base;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kelp_dll_check DLL EXPORTS [DEF]\n");
    return 2;
  }
  std::string dll = argv[1];
  std::wstring wpath(dll.begin(), dll.end());
  for (auto& c : wpath)
    if (c == L'/') c = L'\\';
  std::string name = dll.substr(dll.find_last_of("\\/") + 1);
  std::printf("%s\n", name.c_str());
  std::vector<std::string> published = ReadNames(argv[2]);

  std::ifstream in(dll, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PeFacts pe = ReadPe(bytes);
  Check(pe.ok, "not a PE file");
  if (!pe.ok) {
    std::printf("%s: %d passed, %d failed\n", name.c_str(), g_passed, g_failed);
    return 1;
  }
#if defined(_WIN64)
  Check(pe.machine == IMAGE_FILE_MACHINE_AMD64, "not an x86-64 image");
#else
  Check(pe.machine == IMAGE_FILE_MACHINE_I386, "not an i686 image");
#endif
  Check(pe.relocs, "relocations stripped: the DLL can only load at its preferred base");
  Check(pe.dynamic_base, "no dynamic base (ASLR) flag");

  if (argc > 3) {
    // i686: each export names its __stdcall symbol; N is the argument bytes.
    std::map<std::string, std::string> def = ReadDef(argv[3]);
    int stdcall = 0;
    for (const auto& [n, target] : def) {
      size_t at = target.rfind('@');
      bool ok = target.compare(0, n.size(), n) == 0 && at == n.size() && at + 1 < target.size() &&
                target.find_first_not_of("0123456789", at + 1) == std::string::npos &&
                std::stoul(target.substr(at + 1)) % 4 == 0;
      Check(ok, n + " is not a __stdcall export (module definition: " + (target.empty() ? n : target) + ")");
      stdcall += ok;
    }
    std::printf("  %d exports in __stdcall form\n", stdcall);
  }

  ULONG_PTR first = LoadAndCheck(wpath, "", published, pe, true);
  // Take the preferred base so the loader must relocate the image.
  void* hold = VirtualAlloc(reinterpret_cast<void*>(static_cast<ULONG_PTR>(pe.image_base)), 0x10000,
                            MEM_RESERVE, PAGE_NOACCESS);
  Check(hold != nullptr || first != pe.image_base, "cannot take the preferred base for the relocated load");
  ULONG_PTR second = LoadAndCheck(wpath, "relocated: ", published, pe, false);
  Check(second != 0 && second != pe.image_base, "the second load was not relocated");
  if (hold) VirtualFree(hold, 0, MEM_RELEASE);
  std::printf("  loaded at %#llx, relocated load at %#llx (preferred %#llx)\n",
              static_cast<unsigned long long>(first), static_cast<unsigned long long>(second),
              static_cast<unsigned long long>(pe.image_base));
  std::printf("%s: %d passed, %d failed\n", name.c_str(), g_passed, g_failed);
  return g_failed ? 1 : 0;
}
