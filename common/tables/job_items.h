// The items of the job-control library: per row the library's item code, its
// bit in the item masks callers pass, the option that holds its value (0:
// written only, the library's own item) and the largest text the rendering
// library reads for it, in bytes of UTF-16 (terminator included).
#pragma once

#include "common/tables/option_ids.h"
#include "platform/win32.h"

struct JobCtlItemRow {
  WORD item;
  DWORD mask;
  WORD option;
  WORD readBytes;
};

inline constexpr JobCtlItemRow kJobCtlItems[14] = {
    {1, 0x1, opt::kdmUserCode, 18},
    {2, 0x2, opt::kdmOwnerName, 34},
    {3, 0x4, opt::kdmJOBPassword, 18},
    {4, 0x8, opt::kdmUserID, 18},
    {5, 0x10, opt::kdmDocumentName, 34},
    {6, 0x20, opt::kdmTelNo, 130},
    {7, 0x40, opt::kdmTelLine, 18},
    {8, 0x80, opt::kdmStoredPassword, 18},
    {256, 0x100, 0, 0},  // the family word
    {257, 0x200, 0, 0},  // the driver version
    {258, 0x400, 0, 0},  // the user-interface language id
    {9, 0x800, opt::wdmAuthenticationUserName, 258},
    {10, 0x1000, opt::wdmAuthenticationPassword, 386},
    {11, 0x2000, opt::wdmAuthenticationNetworkKey, 66},
};

inline constexpr WORD kJobItemTelLine = 7;
inline constexpr WORD kJobItemAuthUserName = 9;
inline constexpr WORD kJobItemAuthPassword = 10;
inline constexpr WORD kJobItemAuthNetworkKey = 11;
inline constexpr WORD kJobItemFamily = 256;
inline constexpr WORD kJobItemDriverVersion = 257;
inline constexpr WORD kJobItemLanguage = 258;

// The row of an item code; null for a code the table does not hold.
inline const JobCtlItemRow* TblFindJobItem(DWORD item) {
  for (const JobCtlItemRow& r : kJobCtlItems)
    if (r.item == item) return &r;
  return nullptr;
}

// True for a byte or character that must never reach a job line (line
// breaks and the other control characters).
constexpr bool TblIsJobTextControl(DWORD c) { return c < 0x20 || c == 0x7F; }
