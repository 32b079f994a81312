#include "common/install/printer_rename.h"

#include <cstring>

#include "common/context/context_fields.h"
#include "common/context/driver_context.h"
#include "common/install/install_sections.h"
#include "common/lists/list_keys.h"
#include "common/names/driver_files.h"
#include "common/paths/ini_profile.h"
#include "common/paths/ini_text.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "common/text/text_convert.h"

namespace {

// The longest section of the model INI taken over: a printer's lists hold up
// to 24 entries of a path, a name and a comment of up to 1,024 characters each.
constexpr DWORD kModelSectionChars = 262144;

bool Usable(DriverContext* ctx) { return ctx && ctx->keys && ctx->settings && ctx->work; }

// The section has a key in the file.
bool HasSection(const WCHAR* file, const WCHAR* name) {
  WCHAR section[MAX_PATH + 1];
  if (!PathIniSectionName(section, name)) return false;
  WCHAR first[64] = {};
  return GetPrivateProfileSectionW(section, first, 64, file) > 0;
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

// Section `from` of a settings file copied as section `to` when the file has
// no section `to`; the file is left as it is otherwise.
void CarryFileSection(DriverContext* ctx, const WCHAR* path, const WCHAR* from, const WCHAR* to) {
  WCHAR fromName[MAX_PATH + 1], toName[MAX_PATH + 1];
  if (!path[0] || !PathIniSectionName(fromName, from) || !PathIniSectionName(toName, to)) return;
  FileText file(path);
  if (!file.text) return;
  const auto length = static_cast<DWORD>(std::strlen(file.text));
  char fromAnsi[kIniNameBytes], toAnsi[kIniNameBytes];
  StrWideToAnsi(fromAnsi, fromName, kIniNameBytes);
  StrWideToAnsi(toAnsi, toName, kIniNameBytes);
  DWORD extent = 0;
  const char* at = SetFileLocateSection(fromAnsi, file.text, length, &extent);
  if (!at || SetFileLocateSection(toAnsi, file.text, length, nullptr)) return;
  DWORD header = 0;
  StrNextLine(at, &header);
  if (header > extent) header = extent;
  const DWORD body = extent - header;
  const auto nameBytes = static_cast<DWORD>(std::strlen(toAnsi));
  const DWORD total = 1 + nameBytes + 3 + body + 2;
  auto* text = static_cast<char*>(SysAllocZero(total + 1));
  if (!text) return;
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
  SetFileWriteSection(ctx, path, toName, text, used);
  SysFree(text);
}

}  // namespace

BOOL InstCarryRenamedSections(DriverContext* ctx, const WCHAR* oldName) {
  if (!Usable(ctx) || !oldName || !oldName[0]) return FALSE;
  const WCHAR* name = CtxGetPrinterName(ctx);
  WCHAR model[kPathBuffer];
  SysCopyWhole(model, kPathBuffer, CtxGetModelIniPath(ctx));
  if (!name || !name[0] || !model[0] || lstrcmpiW(name, oldName) == 0) return FALSE;
  if (HasSection(model, name) || !HasSection(model, oldName)) return FALSE;
  if (!InstCopySection(model, oldName, model, name, kModelSectionChars)) return FALSE;
  // The entries as the printer's own section now lists them, each file kept
  // to the folders the lists may name.
  auto carry = [&](int count, auto makeKey) {
    for (int n = 0; n < count; ++n) {
      WCHAR key[kListKeyChars], path[kListPathChars + 1] = {};
      makeKey(key, n);
      ListReadPath(ctx, key, path, kListPathChars + 1);
      CarryFileSection(ctx, path, oldName, name);
    }
  };
  carry(ListGetPresetCount(ctx), [](WCHAR* key, int n) { ListMakePresetKey(key, n, kListKeyPath); });
  carry(ListGetQualityCount(ctx), [](WCHAR* key, int n) { ListMakeQualityKey(key, n); });
  return TRUE;
}
