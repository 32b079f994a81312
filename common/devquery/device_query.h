// The client of the maker's device-configuration query module (kc4man64.dll
// in the driver directory): it asks the printer which trays, options, memory
// and versions it has and turns the answers into the printer-configuration
// options of the context. A failed query puts the printer section back as it
// was; what a query found is remembered through device_query_state.h.
//
// The user-interface and query libraries each have their own forms of the
// quiet update (BidiUpdateQuiet: mode 4 in the one, 8 in the other) and fill
// the out entries of BidiSeams: the progress window of the sheets, and the
// query library's record of a failure the module reported.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The mode word of a query.
enum BidiMode : DWORD {
  kBidiShowProgress = 0x1,  // the progress window (string 7001)
  kBidiVersionsOnly = 0x2,  // the system and emulation versions only
  kBidiQuiet = 0x4,         // a full update without a window (user-interface library)
  // A full update without a window of the query library. On Windows 9x it
  // would choose the 32-bit module, which this package does not load: the
  // module is the same on every platform it runs on.
  kBidiQueryLibrary = 0x8,
};

// String ids of the user-interface library.
inline constexpr WORD kBidiProgressText = 7001;
inline constexpr WORD kBidiFailedText = 7002;

// What the client needs of the libraries that carry it. The assembly fills
// the table (BidiDefaultSeams); the libraries fill their out entries at
// attach; tests swap entries and put them back.
struct BidiSeams {
  // Opens the progress window with a string of the user-interface library,
  // owned by `owner`, and closes it. Null: no window is shown.
  HWND (*openProgress)(DriverContext* ctx, HWND owner, WORD textId);
  void (*closeProgress)(HWND window);
  // The module reported a failure: the thread's last error is recorded for
  // the context's caller. Null: nothing is recorded.
  void (*recordFailure)(DriverContext* ctx);
};
BidiSeams& BidiSeamsInUse();
BidiSeams BidiDefaultSeams();

// The full update with the mode word (progress window with kBidiShowProgress,
// owned by `window`): 1 also when no query applies, 0 when the query failed.
int BidiUpdateDeviceConfig(DriverContext* ctx, DWORD mode, HWND window);
// The versions only, with the progress window; never changes what is
// remembered of the query.
int BidiQueryDeviceVersions(DriverContext* ctx, HWND window);

// The module is there and answers for the printer (load, open, close, unload).
BOOL BidiProbe(DriverContext* ctx);
// One query with the module: 1 on success.
int BidiQueryDevice(DriverContext* ctx, DWORD mode);
