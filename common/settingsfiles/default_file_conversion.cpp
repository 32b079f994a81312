#include "common/settingsfiles/default_file_conversion.h"

#include <cstring>

#include "common/optionkeys/snapshots.h"
#include "common/paths/ini_text.h"
#include "common/settingsfiles/file_conditions.h"
#include "common/settingsfiles/settings_file.h"
#include "common/sys/file_utils.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"
#include "common/text/text_convert.h"

namespace {

// Frees a file text when the conversion ends.
struct FileText {
  char* text = nullptr;
  explicit FileText(const WCHAR* path) : text(SetFileReadWhole(path)) {}
  ~FileText() {
    if (text) SetFileFreeText(text);
  }
  FileText(const FileText&) = delete;
  FileText& operator=(const FileText&) = delete;
  DWORD length() const { return text ? static_cast<DWORD>(std::strlen(text)) : 0; }
};

// The whole lines of a section (header line included) that fit the bound.
DWORD BoundedExtent(const char* at, DWORD extent) {
  if (extent <= kSfCopySectionChars) return extent;
  DWORD end = kSfCopySectionChars;
  while (end > 0 && at[end - 1] != '\n') --end;
  return end;
}

// A copy of `length` bytes that ends with a line end, so that the text after
// it in the target starts on a line of its own. Free with SysFree.
char* WithLineEnd(const char* text, DWORD length, DWORD extra, DWORD* total) {
  const bool open = length > 0 && text[length - 1] != '\n';
  auto* copy = static_cast<char*>(SysAllocZero(length + 2 + extra + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length);
  if (open) {
    copy[length++] = '\r';
    copy[length++] = '\n';
  }
  *total = length;
  return copy;
}

// Section `name` of the target becomes the source's (or goes when the source
// has none).
bool CopySection(const WCHAR* target, const FileText& source, const WCHAR* name, DriverContext* ctx) {
  char ansi[kIniNameBytes];
  StrWideToAnsi(ansi, name, kIniNameBytes);
  DWORD extent = 0;
  const char* at = SetFileLocateSection(ansi, source.text, source.length(), &extent);
  if (!at) return SetFileWriteSection(ctx, target, name, "", 0) != FALSE;
  DWORD length = 0;
  char* copy = WithLineEnd(at, BoundedExtent(at, extent), 0, &length);
  if (!copy) return false;
  const bool ok = SetFileWriteSection(ctx, target, name, copy, length) != FALSE;
  SysFree(copy);
  return ok;
}

// Appends "Readonly=" value to the target's section `name`.
void AppendReadonly(const WCHAR* target, const WCHAR* name, const WCHAR* value, DriverContext* ctx) {
  FileText file(target);
  if (!file.text) return;
  char ansiName[kIniNameBytes];
  StrWideToAnsi(ansiName, name, kIniNameBytes);
  DWORD extent = 0;
  const char* at = SetFileLocateSection(ansiName, file.text, file.length(), &extent);
  if (!at) return;
  static constexpr char kKey[] = "Readonly=";
  const DWORD keyLength = sizeof(kKey) - 1;
  const DWORD valueBytes = kSfCopySectionChars * 2 + 1;  // ANSI: up to two bytes a character
  DWORD length = 0;
  char* section = WithLineEnd(at, extent, keyLength + valueBytes + 2, &length);
  if (!section) return;
  std::memcpy(section + length, kKey, keyLength);
  length += keyLength;
  StrWideToAnsi(section + length, value, static_cast<int>(valueBytes));
  length += static_cast<DWORD>(std::strlen(section + length));
  section[length++] = '\r';
  section[length++] = '\n';
  SetFileWriteSection(ctx, target, name, section, length);
  SysFree(section);
}

}  // namespace

void SetFileCopySections(const WCHAR* target, const WCHAR* source, DWORD mode, DriverContext* ctx) {
  if (!ctx || !SysHasDrive(target) || !SysHasDrive(source) || !SysFileExists(source)) return;
  FileText text(source);
  if (!text.text) return;
  WCHAR language[MAX_PATH + 1];
  WCHAR printer[MAX_PATH + 1];
  if (!SetFileChooseSection(kSfRead | kSfConvert, ctx, language) ||
      !SetFileChooseSection(kSfWrite | kSfConvert, ctx, printer))
    return;
  if (!CopySection(target, text, kSfConditionSection, ctx) ||
      !CopySection(target, text, kSfDisableSection, ctx))
    return;

  CtxSnapshotPush(ctx);
  SetFileLoad(source, mode | kSfConvert, ctx);
  if (SetFileSave(target, mode | kSfConvert, ctx)) {
    auto* readonly = static_cast<WCHAR*>(SysAllocZero((kSfCopySectionChars + 1) * sizeof(WCHAR)));
    const char* section = readonly ? SetFileFindSection(language, text.text) : nullptr;
    DWORD cursor = 0;
    if (section)
      SetFileGetValue(kSfKeyReadonly, TEXT(""), readonly, static_cast<WORD>(kSfCopySectionChars + 1), section,
                      &cursor);
    if (readonly && readonly[0]) AppendReadonly(target, printer, readonly, ctx);
    SysFree(readonly);
  }
  CtxSnapshotPop(ctx, TRUE);
}
