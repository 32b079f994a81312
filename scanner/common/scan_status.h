// Status codes of the scanner object (0 is success).
#pragma once

#include "platform/win32.h"

enum : DWORD {
  kScnOk = 0,
  kScnMissing = 0x1000,  // a required argument, object or entry point is missing
  kScnNotSupported = 0x1010,
  kScnNoMemory = 0x1020,         // memory could not be allocated or locked
  kScnRequestFailed = 0x2150,    // the transport reported a failed or unknown request
  kScnRequestPending = 0x2151,   // the request was still pending
  kScnUnknownSense = 0x2152,     // a sense code the table does not know
  kScnParamIdAbsent = 0x2210,    // step id not in the table's rows
  kScnParamKeyAbsent = 0x2211,   // outcome not in the step's result list
  kScnParamNoTable = 0x2212,     // no table for the selectors
  kScnZeroRead = 0x2223,         // a read of zero bytes was asked for
  kScnNotTransport = 0x2250,     // the handle is not the network transport module
  kScnUnknownLanguage = 0x2252,  // the panel language code is unknown
  kScnNoSenseData = 0x2254,      // check condition without sense data
  kScnPanelState7 = 0x2829,
  kScnEndOfMedium = 0x8002,
  kScnEndOfData = 0x8005,
  kScnDataNotReady = 0x8FF2,
  kScnAborted = 0x8FF3,
  kScnBecomingReady = 0x8FFE,  // still becoming ready after every retry
};
