// The profile module stand-in (KTWprofile.dll): the scan settings it keeps
// (named modes and scan areas), and its control interface for tests.
//
// The mode and area calls take, through the scanner object's pass-through
// words:
//   pfcChangeModeProfile(const char* name)
//   pfcAddModeProfile(const char* name, const KtwScanSettings* settings, 0)
//   pfcDelModeProfile(const char* name)
//   pfcRenameModeProfile(const char* from, const char* to, 0, 0)
//   pfcAddScanArea(const char* name, const KtwScanArea* area)   the area also becomes the current one
//   pfcDelScanArea(const char* name)
//   pfcRenameScanArea(const char* from, const char* to)
#pragma once

#include "platform/win32.h"

// Results of the profile module's own.
enum : DWORD {
  kKtwProfileUnknownName = 0x22F0,  // no mode or area of that name
  kKtwProfileBadArgument = 0x22F1,
};

// An area in tenths of a millimetre from the top left corner of the glass.
struct KtwScanArea {
  DWORD left, top, width, length;
};

struct KtwImprint {
  DWORD enabled;
  DWORD kind;     // 0 date and time, 1 fixed text, 2 counter up, 3 counter down
  char text[64];  // the template or the fixed text
  INT start, step;
  DWORD x, y;  // pixels on the glass at the scan resolution
  BYTE red, green, blue;
};

struct KtwScanSettings {
  DWORD image_type;  // 0 bi-level, 1 halftone, 2 gray, 3 and 4 eight colours, 7 colour
  DWORD x_dpi, y_dpi;
  KtwScanArea area;
  DWORD feeder;     // 0 flatbed
  DWORD side_mode;  // 0 one side, 2 both
  DWORD back_side;
  DWORD detection;  // 0 none, 1 first page, 2 every page
  DWORD transfer_mode;
  DWORD reverse;
  DWORD read_whole, read_budget, read_amount;  // how a page is read (scan words 195-197)
  DWORD preview_planes;                        // 3: a preview arrives in colour planes
  DWORD compression, byte59;
  DWORD fill_mode;      // 1 or 3: short page data end at the bottom of the page
  DWORD imprint_on[2];  // front, back
  KtwImprint imprint[2][5];
  DWORD preview_dpi;
};

typedef void(WINAPI* KtwProfileSettingsFn)(KtwScanSettings* settings);  // get or set the current settings
typedef void(WINAPI* KtwProfileCredentialsFn)(const char* user, const char* password);
typedef void(WINAPI* KtwProfileResetFn)();
// The i-th counter report (area number and result text) since the reset.
typedef BOOL(WINAPI* KtwProfileReportFn)(DWORD index, DWORD* area, char* text);
typedef DWORD(WINAPI* KtwProfileCountFn)();
