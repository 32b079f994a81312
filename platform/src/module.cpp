// Modules: a Windows path resolved in the sandbox loads the shared object
// stored there under its Windows name; the system libraries the driver loads
// by name are this layer itself; tests may register in-process modules.
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "platform/src/internal.h"

namespace kelpwin {
namespace {

using DllMainFn = BOOL (*)(HINSTANCE, DWORD, LPVOID);

struct Module {
  std::u16string path;  // full Windows path, or the bare name of a system library
  void* dl = nullptr;
  kelp::sandbox::ProcTable procs;  // in-process modules
  bool system = false;
  bool call_entry = true;
  // A module loaded as a data file: its file's bytes, of which the resource
  // note is read; no code of it is mapped or run.
  bool data_file = false;
  std::vector<unsigned char> image;
  size_t res_offset = 0, res_size = 0;
  bool has_resources = false;
  int refs = 0;
};

std::recursive_mutex g_mutex;
Module g_process_image;  // what GetModuleHandleW(NULL) gives
// Never destroyed: a module still loaded when the process ends stays loaded
// to its end, as a library's detach code may leave the libraries it loaded
// (freeing them under the loader lock is not allowed), and a FreeLibrary
// from a late destructor still finds the table.
std::set<Module*>& g_modules = *new std::set<Module*>;
std::map<std::u16string, kelp::sandbox::ProcTable> g_registered;  // by upper-cased name or path

// The system libraries that are this layer. The common property-sheet
// service (compstui.dll) is not one of them: its stand-in is a module of the
// sandbox's system folder.
const char16_t* const kSystemLibraries[] = {
    u"kernel32.dll", u"advapi32.dll", u"user32.dll",   u"gdi32.dll",    u"shell32.dll", u"ole32.dll",
    u"userenv.dll",  u"winspool.drv", u"comctl32.dll", u"comdlg32.dll", u"version.dll", u"uxtheme.dll",
    u"mscms.dll",    u"ntdll.dll",    u"shlwapi.dll",  u"oleaut32.dll",
};

std::u16string FilePart(const std::u16string& p) {
  size_t k = p.find_last_of(u"\\/");
  return k == std::u16string::npos ? p : p.substr(k + 1);
}

void* SelfHandle() {
  static void* self = [] {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&GetProcAddress), &info);
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  }();
  return self;
}

Module* Known(HMODULE h) {
  auto* m = reinterpret_cast<Module*>(h);
  return g_modules.count(m) ? m : nullptr;
}

// A data-file load is satisfied by a module already loaded either way; a
// load for code is not satisfied by a data file.
Module* FindLoaded(const std::u16string& path, bool any = true) {
  bool bare = path.find_first_of(u"\\/") == std::u16string::npos;
  Module* data = nullptr;
  for (Module* m : g_modules) {
    if (!(bare ? EqualNoCase(FilePart(m->path), path) : EqualNoCase(m->path, path))) continue;
    if (!m->data_file) return m;
    data = m;
  }
  return any ? data : nullptr;
}

constexpr uint32_t kPtNote = 4;

uint64_t Read(const std::vector<unsigned char>& b, size_t at, size_t width) {
  uint64_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= static_cast<uint64_t>(b[at + i]) << (8 * i);
  return v;
}

// Finds the resource note in an ELF file by its program headers' file
// offsets. False when the bytes are no ELF image of this machine's byte order.
bool FindResourceNote(const std::vector<unsigned char>& b, Module& m) {
  if (b.size() < 64 ||
      std::memcmp(b.data(),
                  "\x7f"
                  "ELF",
                  4) != 0 ||
      b[5] != 1)
    return false;
  bool wide = b[4] == 2;
  if (!wide && b[4] != 1) return false;
  uint64_t phoff = wide ? Read(b, 32, 8) : Read(b, 28, 4);
  size_t phentsize = Read(b, wide ? 54 : 42, 2), phnum = Read(b, wide ? 56 : 44, 2);
  size_t min_entry = wide ? 56 : 32;
  if (phentsize < min_entry || phoff > b.size() || phnum > (b.size() - phoff) / phentsize) return false;
  for (size_t i = 0; i < phnum && !m.has_resources; ++i) {
    size_t ph = phoff + i * phentsize;
    if (Read(b, ph, 4) != kPtNote) continue;
    uint64_t off = wide ? Read(b, ph + 8, 8) : Read(b, ph + 4, 4);
    uint64_t len = wide ? Read(b, ph + 32, 8) : Read(b, ph + 16, 4);
    if (off > b.size() || len > b.size() - off) continue;
    size_t p = off, left = len;
    while (left >= 12) {
      size_t namesz = Read(b, p, 4), descsz = Read(b, p + 4, 4), type = Read(b, p + 8, 4);
      size_t name_pad = (namesz + 3) & ~static_cast<size_t>(3);
      size_t desc_pad = (descsz + 3) & ~static_cast<size_t>(3);
      if (name_pad > left - 12 || desc_pad > left - 12 - name_pad) break;
      if (namesz == 5 && type == 1 && std::memcmp(&b[p + 12], "KELP", 5) == 0) {
        m.res_offset = p + 12 + name_pad;
        m.res_size = descsz;
        m.has_resources = true;
        break;
      }
      p += 12 + name_pad + desc_pad;
      left -= 12 + name_pad + desc_pad;
    }
  }
  return true;
}

void* Proc(Module* m, const char* name) {
  if (m->data_file) return nullptr;
  if (m->system) return dlsym(SelfHandle(), name);
  if (m->dl) return dlsym(m->dl, name);
  auto it = m->procs.find(name);
  return it == m->procs.end() ? nullptr : it->second;
}

Module* Add(std::unique_ptr<Module> m) {
  Module* raw = m.release();
  raw->refs = 1;
  g_modules.insert(raw);
  return raw;
}

bool Attach(Module* m) {
  if (!m->call_entry || m->system) return true;
  auto entry = reinterpret_cast<DllMainFn>(Proc(m, "DllMain"));
  return !entry || entry(reinterpret_cast<HINSTANCE>(m), DLL_PROCESS_ATTACH, nullptr);
}

void Unload(Module* m) {
  // The parsed resource directory is kept by the image's address, which the
  // next module may well get.
  const unsigned char* image = nullptr;
  size_t size = 0;
  const DWORD error = GetLastError();
  if (ModuleResourceImage(reinterpret_cast<HMODULE>(m), image, size)) ForgetResourceDirectory(image);
  SetLastError(error);
  g_modules.erase(m);
  if (m->call_entry && !m->system) {
    if (auto entry = reinterpret_cast<DllMainFn>(Proc(m, "DllMain")))
      entry(reinterpret_cast<HINSTANCE>(m), DLL_PROCESS_DETACH, nullptr);
  }
  if (m->dl) dlclose(m->dl);
  delete m;
}

// A module file's bytes, read in one piece of the file's size (a data file's
// load was read a byte at a time before, and a sheet loads its resource
// library as a data file for every picture it paints).
bool ReadImage(const std::string& host, std::vector<unsigned char>& image) {
  std::ifstream in(host, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0) return false;
  image.resize(static_cast<size_t>(size));
  in.seekg(0);
  return size == 0 || in.read(reinterpret_cast<char*>(image.data()), size).gcount() == size;
}

HMODULE Load(const std::u16string& name, DWORD flags) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  std::u16string n = name;
  for (auto& c : n)
    if (c == u'/') c = u'\\';
  std::u16string file = FilePart(n);
  if (file.find(u'.') == std::u16string::npos) n += u".dll", file += u".dll";
  bool bare = file.size() == n.size();
  bool entry = !(flags & (LOAD_LIBRARY_AS_DATAFILE | DONT_RESOLVE_DLL_REFERENCES |
                          LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE));
  if (bare) {
    for (const char16_t* s : kSystemLibraries) {
      if (!EqualNoCase(file, s)) continue;
      if (Module* m = FindLoaded(s)) {
        ++m->refs;
        return reinterpret_cast<HMODULE>(m);
      }
      auto m = std::make_unique<Module>();
      m->path = s;
      m->system = true;
      return reinterpret_cast<HMODULE>(Add(std::move(m)));
    }
  }
  // An in-process module registered under this path or file name.
  std::u16string full = n;
  if (!bare) FullPathName(n, full);
  for (const std::u16string& key : {Upper(full), Upper(file)}) {
    auto it = g_registered.find(key);
    if (it == g_registered.end()) continue;
    std::u16string path = bare ? u"C:\\Windows\\system32\\" + file : full;
    if (Module* m = FindLoaded(path)) {
      ++m->refs;
      return reinterpret_cast<HMODULE>(m);
    }
    auto m = std::make_unique<Module>();
    m->path = path;
    m->procs = it->second;
    m->call_entry = entry;
    Module* raw = Add(std::move(m));
    if (!Attach(raw)) {
      g_modules.erase(raw);
      delete raw;
      SetLastError(ERROR_DLL_INIT_FAILED);
      return nullptr;
    }
    return reinterpret_cast<HMODULE>(raw);
  }
  // A file of the sandbox: a bare name is looked for in the system folder,
  // the Windows folder and the current folder.
  Resolved r;
  bool found = false;
  std::vector<std::u16string> candidates;
  if (bare)
    candidates = {u"C:\\Windows\\system32\\" + file, u"C:\\Windows\\" + file,
                  CurrentDirectory() + u"\\" + file};
  else
    candidates = {n};
  for (const auto& c : candidates)
    if (ResolvePath(c, r) && r.exists && !r.is_dir) {
      found = true;
      break;
    }
  if (!found) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (Module* m = FindLoaded(r.full, !entry)) {
    ++m->refs;
    return reinterpret_cast<HMODULE>(m);
  }
  if (!entry) {
    auto m = std::make_unique<Module>();
    if (!ReadImage(r.host, m->image)) {
      SetLastError(ERROR_READ_FAULT);
      return nullptr;
    }
    if (!FindResourceNote(m->image, *m)) {
      SetLastError(ERROR_BAD_EXE_FORMAT);
      return nullptr;
    }
    m->path = r.full;
    m->data_file = true;
    m->call_entry = false;
    return reinterpret_cast<HMODULE>(Add(std::move(m)));
  }
  void* dl = dlopen(r.host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  auto m = std::make_unique<Module>();
  m->path = r.full;
  m->dl = dl;
  m->call_entry = entry;
  Module* raw = Add(std::move(m));
  if (!Attach(raw)) {
    g_modules.erase(raw);
    dlclose(raw->dl);
    delete raw;
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(raw);
}

// The resources a module carries: a note of owner "KELP", type 1, whose
// contents are the module's compiled resource file (the .res stream).
struct NoteSearch {
  ElfW(Addr) base;
  bool main_program;
  const unsigned char* data = nullptr;
  size_t size = 0;
};

int ScanNotes(struct dl_phdr_info* info, size_t, void* arg) {
  auto* s = static_cast<NoteSearch*>(arg);
  bool match =
      s->main_program ? (info->dlpi_name == nullptr || info->dlpi_name[0] == 0) : info->dlpi_addr == s->base;
  if (!match) return 0;
  for (int i = 0; i < info->dlpi_phnum && !s->data; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    auto* p = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
    size_t left = ph.p_memsz;
    while (left >= 12) {
      uint32_t namesz, descsz, type;
      std::memcpy(&namesz, p, 4);
      std::memcpy(&descsz, p + 4, 4);
      std::memcpy(&type, p + 8, 4);
      size_t name_pad = (static_cast<size_t>(namesz) + 3) & ~static_cast<size_t>(3);
      size_t desc_pad = (static_cast<size_t>(descsz) + 3) & ~static_cast<size_t>(3);
      if (12 + name_pad > left || desc_pad > left - 12 - name_pad) break;
      if (namesz == 5 && type == 1 && std::memcmp(p + 12, "KELP", 5) == 0) {
        s->data = p + 12 + name_pad;
        s->size = descsz;
        break;
      }
      p += 12 + name_pad + desc_pad;
      left -= 12 + name_pad + desc_pad;
    }
  }
  return s->main_program ? 1 : (s->data ? 1 : 0);
}

}  // namespace

bool ModuleResourceImage(HMODULE h, const unsigned char*& data, size_t& size) {
  NoteSearch s{};
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!h || h == reinterpret_cast<HMODULE>(&g_process_image)) {
      s.main_program = true;
    } else {
      Module* m = Known(h);
      if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
      }
      if (m->data_file) {
        if (!m->has_resources) {
          SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
          return false;
        }
        data = m->image.data() + m->res_offset;
        size = m->res_size;
        return true;
      }
      struct link_map* lm = nullptr;
      if (!m->dl || dlinfo(m->dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
      }
      s.base = lm->l_addr;
    }
  }
  dl_iterate_phdr(ScanNotes, &s);
  if (!s.data) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  data = s.data;
  size = s.size;
  return true;
}

HMODULE LoadedModuleByPath(const std::u16string& path) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  std::u16string full;
  if (!FullPathName(path, full)) return nullptr;
  return reinterpret_cast<HMODULE>(FindLoaded(full));
}

}  // namespace kelpwin

namespace kelp::sandbox {
void RegisterModule(const std::u16string& name, const ProcTable& procs) {
  std::lock_guard<std::recursive_mutex> lock(kelpwin::g_mutex);
  std::u16string key = name;
  if (name.find_first_of(u"\\/") != std::u16string::npos) kelpwin::FullPathName(name, key);
  kelpwin::g_registered[kelpwin::Upper(key)] = procs;
}
void UnregisterModule(const std::u16string& name) {
  std::lock_guard<std::recursive_mutex> lock(kelpwin::g_mutex);
  std::u16string key = name;
  if (name.find_first_of(u"\\/") != std::u16string::npos) kelpwin::FullPathName(name, key);
  kelpwin::g_registered.erase(kelpwin::Upper(key));
}
}  // namespace kelp::sandbox

using namespace kelpwin;

HMODULE WINAPI LoadLibraryExW(LPCWSTR name, HANDLE file, DWORD flags) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (Injected("LoadLibraryW")) return nullptr;
  return Load(name, flags);
}

HMODULE WINAPI LoadLibraryW(LPCWSTR name) { return LoadLibraryExW(name, nullptr, 0); }

HMODULE WINAPI LoadLibraryA(LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadLibraryExW(AnsiToWide(name).c_str(), nullptr, 0);
}

// Names only: an ordinal (a value below 0x10000) is not offered.
FARPROC WINAPI GetProcAddress(HMODULE h, LPCSTR name) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Module* m = Known(h);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (reinterpret_cast<ULONG_PTR>(name) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* p = Proc(m, name);
  if (!p) SetLastError(ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(p);
}

BOOL WINAPI FreeLibrary(HMODULE h) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Module* m = Known(h);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (--m->refs == 0) Unload(m);
  return TRUE;
}

// A name cut to the buffer keeps its terminator; the result is then nSize
// with ERROR_INSUFFICIENT_BUFFER.
DWORD WINAPI GetModuleFileNameW(HMODULE h, LPWSTR out, DWORD size) {
  std::u16string path;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!h || h == reinterpret_cast<HMODULE>(&g_process_image)) {
      path = Facts().image_path;
    } else if (Module* m = Known(h)) {
      path = m->system ? u"C:\\Windows\\system32\\" + m->path : m->path;
    } else {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
  }
  if (!out || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() + 1 > size) {
    std::memcpy(out, path.data(), (size - 1) * sizeof(WCHAR));
    out[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(path.size());
}

DWORD WINAPI GetModuleFileNameA(HMODULE h, LPSTR out, DWORD size) {
  WCHAR buf[1024];
  DWORD n = GetModuleFileNameW(h, buf, 1024);
  if (!n) return 0;
  std::string a = WideToAnsi(std::u16string_view(buf, n));
  if (!out || size == 0) return 0;
  if (a.size() + 1 > size) {
    std::memcpy(out, a.data(), size - 1);
    out[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(out, a.c_str(), a.size() + 1);
  return static_cast<DWORD>(a.size());
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR name) {
  if (!name) return reinterpret_cast<HMODULE>(&g_process_image);
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  std::u16string n = name;
  if (FilePart(n).find(u'.') == std::u16string::npos) n += u".dll";
  if (Module* m = FindLoaded(n, false)) return reinterpret_cast<HMODULE>(m);
  for (const char16_t* s : kSystemLibraries)
    if (EqualNoCase(FilePart(n), s)) return Load(s, 0);
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}
