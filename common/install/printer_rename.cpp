#include "common/install/printer_rename.h"

#include <cstring>

#include "common/context/context_fields.h"
#include "common/context/driver_context.h"
#include "common/install/install_markers.h"
#include "common/lists/list_keys.h"
#include "common/names/driver_files.h"
#include "common/paths/data_folder.h"
#include "common/paths/ini_profile.h"
#include "common/paths/ini_text.h"
#include "common/paths/user_code_ini.h"
#include "common/sys/ini_write_lock.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/text/text_convert.h"

namespace {

// The longest section of the model INI moved: a printer's lists hold up to 24
// entries of a path, a name and a comment of up to 1,024 characters each.
constexpr DWORD kModelSectionChars = 262144;
// The longest section of the per-driver and client-state INIs moved.
constexpr DWORD kSmallSectionChars = 30720;
// The section names of the model INI looked through for the printer's own.
constexpr DWORD kSectionNamesChars = 65536;

using SectionName = WCHAR[MAX_PATH + 1];

bool Usable(DriverContext* ctx) { return ctx && ctx->keys && ctx->settings && ctx->work; }

bool HasSection(const WCHAR* file, const WCHAR* section) { return SysIniHasSection(section, file) != FALSE; }

// A value of a section, at most a section name long ("" when absent).
void ReadName(const WCHAR* file, const WCHAR* section, const WCHAR* key, SectionName& out) {
  out[0] = 0;
  GetPrivateProfileStringW(section, key, TEXT(""), out, MAX_PATH + 1, file);
}

bool WriteKey(const WCHAR* file, const WCHAR* section, const WCHAR* key, const WCHAR* value) {
  return SysIniWriteString(section, key, value, file) != FALSE;
}

// Whose the section is: its owner mark, or without one its own name.
bool OwnedBy(const WCHAR* file, const WCHAR* section, const WCHAR* mark) {
  SectionName owner;
  ReadName(file, section, kInstSectionOwner, owner);
  return lstrcmpiW(owner[0] ? owner : section, mark) == 0;
}

// A section other than `except` that a move marked as the printer's.
bool FindMarked(const WCHAR* file, const WCHAR* mark, const WCHAR* except, SectionName& found) {
  found[0] = 0;
  auto* names = static_cast<WCHAR*>(SysAllocZero(kSectionNamesChars * sizeof(WCHAR)));
  if (!names) return false;
  const DWORD got = GetPrivateProfileSectionNamesW(names, kSectionNamesChars, file);
  for (DWORD at = 0; at < got && names[at] && !found[0];) {
    const WCHAR* section = names + at;
    const DWORD length = SysTextLength(section);
    at += length + 1;
    if (length > MAX_PATH || lstrcmpiW(section, except) == 0) continue;
    SectionName owner;
    ReadName(file, section, kInstSectionOwner, owner);
    if (owner[0] && lstrcmpiW(owner, mark) == 0) SysCopyWhole(found, MAX_PATH + 1, section);
  }
  SysFree(names);
  return found[0] != 0;
}

// Section `from` of an INI put in place of section `to`, key by key as it
// stands; without a section `from`, section `to` goes (it is another's).
// With `keep` a section `to` that is there stays. False when the section is
// too long or the file cannot be written.
bool MoveIniSection(const WCHAR* file, const WCHAR* from, const WCHAR* to, DWORD chars, bool keep) {
  if (!file[0]) return true;
  if (keep && HasSection(file, to)) return true;
  auto* text = static_cast<WCHAR*>(SysAllocZero((chars + 1) * sizeof(WCHAR)));
  if (!text) return false;
  const DWORD got = GetPrivateProfileSectionW(from, text, chars, file);
  bool ok = got < chars - 2;
  if (ok) {
    SysIniWriteScope lock;
    ok = lock.held() &&
         (got > 0 ? WritePrivateProfileSectionW(to, text, file) != FALSE
                  : !HasSection(file, to) || WritePrivateProfileStringW(to, nullptr, nullptr, file));
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file);
  }
  SysFree(text);
  return ok;
}

// Frees a file text when the step ends.
struct FileText {
  char* text;
  explicit FileText(const WCHAR* path) : text(SetFileReadWhole(path)) {}
  ~FileText() {
    if (text) SetFileFreeText(text);
  }
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;
};

// Section `from` of a settings file put in place of section `to` (with
// `keep`, only where the file has none). A file without a section `from` is
// left as it is. False when the file cannot be read or written.
bool CarryFileSection(DriverContext* ctx, const WCHAR* path, const WCHAR* from, const WCHAR* to, bool keep) {
  if (!path[0]) return true;
  FileText file(path);
  if (!file.text) return false;
  const auto length = static_cast<DWORD>(std::strlen(file.text));
  char fromAnsi[kIniNameBytes], toAnsi[kIniNameBytes];
  StrWideToAnsi(fromAnsi, from, kIniNameBytes);
  StrWideToAnsi(toAnsi, to, kIniNameBytes);
  DWORD extent = 0;
  const char* at = SetFileLocateSection(fromAnsi, file.text, length, &extent);
  if (!at || (keep && SetFileLocateSection(toAnsi, file.text, length, nullptr))) return true;
  DWORD header = 0;
  StrNextLine(at, &header);
  if (header > extent) header = extent;
  const DWORD body = extent - header;
  const auto nameBytes = static_cast<DWORD>(std::strlen(toAnsi));
  const DWORD total = 1 + nameBytes + 3 + body + 2;
  auto* text = static_cast<char*>(SysAllocZero(total + 1));
  if (!text) return false;
  DWORD used = 0;
  text[used++] = '[';
  std::memcpy(text + used, toAnsi, nameBytes);
  used += nameBytes;
  std::memcpy(text + used, "]\r\n", 3);
  used += 3;
  std::memcpy(text + used, at + header, body);
  used += body;
  if (body > 0 && text[used - 1] != '\n') {
    text[used++] = '\r';
    text[used++] = '\n';
  }
  const BOOL ok = SetFileWriteSection(ctx, path, to, text, used);
  SysFree(text);
  return ok != FALSE;
}

// The settings files of the printer's lists (as its section now holds them),
// each kept to the folders the lists may name, passed to `step`.
template <class Step>
void ForEachListFile(DriverContext* ctx, Step step) {
  auto each = [&](int count, auto makeKey) {
    for (int n = 0; n < count; ++n) {
      WCHAR key[kListKeyChars], path[kListPathChars + 1] = {};
      makeKey(key, n);
      ListReadPath(ctx, key, path, kListPathChars + 1);
      step(path);
    }
  };
  each(ListGetPresetCount(ctx), [](WCHAR* key, int n) { ListMakePresetKey(key, n, kListKeyPath); });
  each(ListGetQualityCount(ctx), [](WCHAR* key, int n) { ListMakeQualityKey(key, n); });
}

// The per-driver and client-state INIs of the machine data folder.
struct DataInis {
  WCHAR user[kPathBuffer] = {};
  WCHAR client[kPathBuffer] = {};
  explicit DataInis(DriverContext* ctx) {
    SysJoinDataFolder(user, kPathBuffer, kPathUserIni, ctx);
    SysJoinDataFolder(client, kPathBuffer, kInstClientStateIni, ctx);
  }
};

bool DropSection(const WCHAR* file, const WCHAR* section) {
  return !file[0] || !HasSection(file, section) || WriteKey(file, section, nullptr, nullptr);
}

// The printer's sections of the other files moved from `from` to `to`; on
// success the sections of `from` go everywhere. `keep`: a later start finishes
// a move, and what is under `to` already stays.
bool MoveTheRest(DriverContext* ctx, const WCHAR* model, const WCHAR* from, const WCHAR* to, bool keep) {
  const DataInis inis(ctx);
  bool ok = true;
  ForEachListFile(ctx, [&](const WCHAR* path) { ok = CarryFileSection(ctx, path, from, to, keep) && ok; });
  ok = MoveIniSection(inis.user, from, to, kSmallSectionChars, keep) && ok;
  ok = MoveIniSection(inis.client, from, to, kSmallSectionChars, keep) && ok;
  if (!ok) return false;
  ForEachListFile(ctx, [&](const WCHAR* path) {
    if (path[0]) ok = SetFileWriteSection(ctx, path, from, "", 0) && ok;
  });
  for (const WCHAR* file :
       {static_cast<const WCHAR*>(inis.user), static_cast<const WCHAR*>(inis.client), model})
    ok = DropSection(file, from) && ok;
  return ok;
}

// A printer whose old name has no section in the model INI: the sections the
// other INIs hold under that name are moved all the same.
void MoveLooseSections(DriverContext* ctx, const WCHAR* from, const WCHAR* to) {
  const DataInis inis(ctx);
  for (const WCHAR* file : {static_cast<const WCHAR*>(inis.user), static_cast<const WCHAR*>(inis.client)})
    if (file[0] && HasSection(file, from) && MoveIniSection(file, from, to, kSmallSectionChars, false))
      DropSection(file, from);
}

}  // namespace

int InstCarryRenamedSections(DriverContext* ctx, const WCHAR* mark) {
  if (!Usable(ctx) || !mark || !mark[0]) return kInstCarryNone;
  SectionName name, owner, from;
  WCHAR model[kPathBuffer];
  SysCopyWhole(model, kPathBuffer, CtxGetModelIniPath(ctx));
  if (!PathIniSectionName(name, CtxGetPrinterName(ctx)) || !PathIniSectionName(owner, mark) || !model[0])
    return kInstCarryNone;
  const bool sameName = lstrcmpiW(name, owner) == 0;
  bool keep = false;
  ReadName(model, name, kListCarryFrom, from);
  if (from[0] && HasSection(model, name) && OwnedBy(model, name, owner)) {
    keep = true;  // a move that a start before could not finish
  } else if (!FindMarked(model, owner, name, from)) {
    // The sections where the printer's name mark leaves them, unless the
    // printer's are in place already or the mark's section is another's.
    SectionName marked;
    ReadName(model, name, kInstSectionOwner, marked);
    if (sameName || (marked[0] && lstrcmpiW(marked, owner) == 0)) return kInstCarryNone;
    if (!HasSection(model, owner)) {
      MoveLooseSections(ctx, owner, name);
      return kInstCarryNone;
    }
    if (!OwnedBy(model, owner, owner)) return kInstCarryNone;
    SysCopyWhole(from, MAX_PATH + 1, owner);
  }
  if (!keep) {
    // The model INI's section first: it names the lists whose files follow,
    // and it records the move until the rest is done.
    if (!MoveIniSection(model, from, name, kModelSectionChars, false) ||
        !WriteKey(model, name, kInstSectionOwner, sameName ? nullptr : owner) ||
        !WriteKey(model, name, kListCarryFrom, from))
      return kInstCarryFailed;
  }
  if (!MoveTheRest(ctx, model, from, name, keep)) return kInstCarryFailed;
  return WriteKey(model, name, kListCarryFrom, nullptr) ? kInstCarryDone : kInstCarryFailed;
}

BOOL InstIsSectionAway(HANDLE printer, const PRINTER_INFO_2W* info) {
  if (!info || (info->pServerName && info->pServerName[0])) return FALSE;
  SectionName name, from;
  WCHAR model[kPathBuffer] = {};
  if (!PathIniSectionName(name, info->pPrinterName) ||
      !SysBuildModelIniPathFromInfo(model, nullptr, 0, printer, info))
    return FALSE;
  if (HasSection(model, name)) {
    ReadName(model, name, kListCarryFrom, from);
    return from[0] != 0;
  }
  return FindMarked(model, name, name, from);
}

void InstSettleSectionOwner(DriverContext* ctx) {
  if (!Usable(ctx)) return;
  SectionName name, owner;
  const WCHAR* model = CtxGetModelIniPath(ctx);
  if (!model[0] || !PathIniSectionName(name, CtxGetPrinterName(ctx))) return;
  ReadName(model, name, kInstSectionOwner, owner);
  if (owner[0]) WriteKey(model, name, kInstSectionOwner, nullptr);
}
