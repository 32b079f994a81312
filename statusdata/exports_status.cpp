// Exports of status texts and names.
#include <cstring>

#include "statusdata/library_state.h"
#include "statusdata/pminfo_tables.h"
#include "statusdata/status_codes.h"
#include "statusdata/status_errors.h"

using namespace quodat;

namespace {

// Gives out status messages, a help file name and device names as text, all through CopyText and
// its size protocol. PatGetStatusString goes from the container to a source, then to entries and a
// formatted text, and stops at the first step that fails. PatGetDeviceName turns a tray name or
// option code into a string id, whose text ResLoadString fetches.
constexpr BYTE kStatusInterface = 3;
constexpr BYTE kFormTrayName = 0x97;
constexpr BYTE kFormOptionName = 0x96;

// The size protocol of the text exports: the needed size (length + 1) is
// always written; the text is copied only when it fits.
BOOL CopyText(const char* text, LPSTR buffer, LPDWORD size) {
  DWORD need = static_cast<DWORD>(std::strlen(text) + 1);
  DWORD have = *size;
  *size = need;
  // "Tray 1" needs 7 bytes: with room for 6, nothing is copied, the size becomes 7 and the call
  // fails with kErrBuffer, so a caller can ask with a null buffer first.
  if (!buffer || have < need) return Finish(kErrBuffer);
  std::memcpy(buffer, text, need);
  return Finish(kOk);
}

// English display names of the input trays (strings 5000-5005) and of the
// output bins (strings 5006-5013).
const char* const kDeviceKeys[] = {
    "Tray 1",
    "Tray 2",
    "Tray 3",
    "Tray 4",
    "Tray 3 (LCT)",
    "Bypass Tray",
    "Internal Tray",
    "External Tray",
    "Finisher Shift Tray 1",
    "Finisher Shift Tray 2",
    "Left Tray 1",
    "Left Tray 2",
    "Finisher Shift Tray",
    "Finisher Booklet Tray",
};
// Option code to offset from string 4000: code 462 has offset 3 and so string 4003. Codes without
// a row are refused.
constexpr CodeMap kOptionNames[] = {
    {458, 0},  {459, 1},  {460, 2},  {462, 3},  {464, 4},  {465, 5},  {466, 6},
    {467, 7},  {468, 8},  {469, 9},  {470, 10}, {471, 11}, {474, 12}, {476, 13},
    {477, 14}, {478, 15}, {479, 16}, {480, 17}, {537, 18},
};

}  // namespace

KELP_API BOOL WINAPI PatGetStatusString(DWORD kind, LPVOID container, BYTE version, BYTE form, LPSTR buffer,
                                        LPDWORD size) {
  if (!container || !size || version != kStatusInterface || !KnownKind(kind) || (form != 1 && form != 2))
    return Finish(kErrParam);
  StatusSource src{};
  if (DWORD e = ResGetPrinterInfo(kind, static_cast<const PatQueryNode*>(container), src)) return Finish(e);
  StatusEntries entries;
  // An empty list counts as a failure too, so the formatter gets at least one entry.
  if (ResCollectStatusEntries(src, entries) || entries.empty()) return Finish(kErrMemory);
  char text[kMessageBytes];
  if (DWORD e = ResFormatStatusText(src, entries, form, text, sizeof text)) return Finish(e);
  return CopyText(text, buffer, size);
}

KELP_API BOOL WINAPI PatGetStatusHelpFileName(DWORD kind, LPVOID prninfoex, DWORD reserved, LPSTR name,
                                              LPDWORD size) {
  auto* info = static_cast<const PrnInfoEx*>(prninfoex);
  if (!size || !KnownKind(kind) || !info || info->version < kMinRecordVersion) return Finish(kErrParam);
  StatusSource src{};
  src.kind = kind;
  std::memcpy(&src.record, info, sizeof src.record);
  std::vector<uint32_t> top;
  // The codes themselves are not used; the call serves to refuse a record from which none can be
  // selected.
  if (DWORD e = ResSelectTopCodes(src, top)) return Finish(e);
  return CopyText("", name, size);  // no help files in this build
}

KELP_API BOOL WINAPI PatGetDeviceName(DWORD type, LPCVOID key, BYTE form, LPSTR buffer, LPDWORD size) {
  if (!key || !size) return Finish(kErrParam);
  int id = -1;
  if ((type == 1 || type == 2) && form == kFormTrayName) {
    const char* name = static_cast<const char*>(key);
    // Type 1 searches the input trays, indexes 0 to 5, and type 2 the output bins from 6 on, so a
    // bin name under type 1 finds nothing. "Left Tray 1" under type 2 is index 10, string 5010.
    // Order and split must match the string ids.
    size_t first = type == 1 ? 0 : 6, last = type == 1 ? 6 : std::size(kDeviceKeys);
    for (size_t i = first; i < last; ++i)
      if (std::strncmp(name, kDeviceKeys[i], 64) == 0) id = 5000 + static_cast<int>(i);
  } else if (type == 3 && form == kFormOptionName) {
    DWORD code = 0;
    // For type 3 the key points to a 4-byte code, not to text.
    std::memcpy(&code, key, sizeof code);
    for (const CodeMap& row : kOptionNames)
      if (row.from == code) id = 4000 + row.to;
  }
  if (id < 0) return Finish(kErrParam);
  char name[256];
  // A string that cannot be loaded becomes an empty name, not an error.
  if (ResLoadString(static_cast<UINT>(id), name, sizeof name)) name[0] = 0;
  return CopyText(name, buffer, size);
}
