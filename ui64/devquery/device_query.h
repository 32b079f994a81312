// The client of the maker's device-configuration query module (kc4man64.dll
// in the driver directory): it asks the printer which trays, options, memory
// and versions it has and turns the answers into the printer-configuration
// options of the context. A failed query puts the printer section back as it
// was; what a query found is remembered through device_query_state.h.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The mode word of a query.
enum BidiMode : DWORD {
  kBidiShowProgress = 0x1,  // the progress window (string 7001)
  kBidiVersionsOnly = 0x2,  // the system and emulation versions only
  kBidiQuiet = 0x4,         // a full update without a window
};

// String ids of the user-interface library.
inline constexpr WORD kBidiProgressText = 7001;
inline constexpr WORD kBidiFailedText = 7002;

// The full update without a window (the common section of a foreign device
// mode) and with the progress window (the feature modules' update); 1 also
// when no query applies, 0 when the query failed.
int BidiUpdateQuiet(DriverContext* ctx);
int BidiUpdateWithProgress(DriverContext* ctx, HWND window);
// The versions only, with the progress window; never changes what is
// remembered of the query.
int BidiQueryDeviceVersions(DriverContext* ctx, HWND window);
// The message of a failed update from a page (string 7002).
void BidiShowMessage(DriverContext* ctx, HWND window);

// The module is there and answers for the printer (load, open, close, unload).
BOOL BidiProbe(DriverContext* ctx);
// One query with the module: 1 on success.
int BidiQueryDevice(DriverContext* ctx, DWORD mode);
