// Status codes of the scanner object (0 is success).
#pragma once

#include "platform/win32.h"

enum : DWORD {
  kScnOk = 0,
  kScnMissing = 0x1000,  // a required argument, object or entry point is missing
  kScnNotSupported = 0x1010,
  kScnNoMemory = 0x1020,        // memory could not be allocated or locked
  kScnLibraryMissing = 0x1030,  // the scan-control library could not be loaded
  kScnZeroLine = 0x1FFF,        // the line geometry gave zero bytes per line
  kScnJobActive = 0x2105,
  kScnNoJob = 0x2106,
  kScnNotOpen = 0x210F,
  kScnAlreadyOpen = 0x2110,
  kScnRequestFailed = 0x2150,   // the transport reported a failed or unknown request
  kScnRequestPending = 0x2151,  // the request was still pending
  kScnUnknownSense = 0x2152,    // a sense code the table does not know
  kScnNotOffered = 0x2201,      // the operation is not offered by this job kind
  kScnBadImageType = 0x2204,
  kScnParamIdAbsent = 0x2210,   // step id not in the table's rows
  kScnParamKeyAbsent = 0x2211,  // outcome not in the step's result list
  kScnParamNoTable = 0x2212,    // no table for the selectors
  kScnCounterRange = 0x2220,    // an imprint counter outside -99999..99999
  kScnBadTemplate = 0x2221,     // an imprint date template empty or invalid
  kScnZeroRead = 0x2223,        // a read of zero bytes, or a buffer below one line
  kScnNotWholeLines = 0x2224,   // data not a whole number of lines
  kScnTransferRunning = 0x2228,
  // The device stayed not ready, or the scan-control library kept running,
  // past the job's time limit.
  kScnTimedOut = 0x222A,
  kScnNotTransport = 0x2250,      // the handle is not the network transport module
  kScnUnknownLanguage = 0x2252,   // the panel language code is unknown
  kScnLanguageMismatch = 0x2253,  // panel and system languages differ, text not ASCII
  kScnNoSenseData = 0x2254,       // check condition without sense data
  kScnNoSession = 0x2801,         // the vendor session is not open, or the device is not in the needed state
  kScnPanelState7 = 0x2829,
  kScnEndOfMedium = 0x8002,
  kScnEndOfData = 0x8005,
  kScnNotReady = 0x8041,
  kScnSequenceError = 0x82C0,
  kScnNoPaper = 0x83A0,
  kScnJobEnded = 0x8630,
  kScnSizeUnknown = 0x88C0,
  kScnSizeUnknownFeeder = 0x88CF,
  kScnDataNotReady = 0x8FF2,
  kScnAborted = 0x8FF3,
  kScnBecomingReady = 0x8FFE,  // still becoming ready after every retry
};

// Results of the scan-control library's libExecute.
enum : DWORD {
  kScnLibFinished = 0x2380,
  kScnLibRunning = 0x2381,
  kScnLibFinishedWarning = 0x2382,
  kScnLibRunningWarning = 0x2383,
};
