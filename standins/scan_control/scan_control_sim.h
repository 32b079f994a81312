// Control interface of the scan-control library stand-in (KTWlibc.dll), for
// tests: how libExecute behaves, and what the library saw.
#pragma once

#include "platform/win32.h"

// Results of the stand-in's own failures.
enum : DWORD {
  kKtwLibBadImage = 0x2390,    // the image or band block does not describe its memory
  kKtwLibFileFailed = 0x2391,  // the output file could not be written
  kKtwLibBadFormat = 0x2392,   // a file format the library does not write
  kKtwLibFailed = 0x2393,      // the failure a test asked for
};

// File formats of the side block's format word.
enum : DWORD {
  kKtwFormatBmp = 0,  // a bitmap file of the whole page (the page must be read first)
  kKtwFormatPnm = 1,  // a portable anymap, written band by band
};

struct KtwLibBehaviour {
  DWORD lines_per_slice;  // lines one libExecute works on (0: 64)
  BOOL warn;              // finish with the warning results 0x2382 / 0x2383
  DWORD fail_at_slice;    // libExecute fails at this slice (1-based; 0: never)
  BOOL never_finish;      // libExecute reports "still running" for ever
  DWORD inflate_bytes;    // libGetImage reports this many times the band's bytes (0: as they are)
};

struct KtwLibStats {
  DWORD set_image, set_motion, execute, get_image, cancel, init, discard, adjust;
  DWORD dibs_made, files_written, bands_written;
  DWORD last_position;  // the band position of the last libSetImage
};

typedef void(WINAPI* KtwLibSetBehaviourFn)(const KtwLibBehaviour* behaviour);
typedef void(WINAPI* KtwLibGetStatsFn)(KtwLibStats* stats);
typedef void(WINAPI* KtwLibResetFn)();
