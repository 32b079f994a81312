// Control interface of the network transport stand-in, for tests and the
// host: forced answers, the simulated scanner's document and its failure
// switches, and a record of the requests and of what was sent to it.
#pragma once

#include "platform/win32.h"

// An answer that replaces the simulated scanner's own for the next `repeat`
// requests (0 counts as 1).
struct KtwSimAnswer {
  BYTE request_status;  // written to byte 9
  BYTE adapter_status;
  BYTE target_status;
  BYTE sense_length;  // written to byte 41
  BYTE sense0;        // response code, or the device state with target 0xF2
  BYTE asc, ascq;
  DWORD information;  // sense bytes 3-6
  INT moved;          // the data length written back; -1 leaves what was asked
  BOOL run_command;   // also carry out the command (data moved) before answering
  DWORD repeat;
};

// The document and the failure switches of the simulated scanner. Lengths
// are in tenths of a millimetre on the glass (the feeder's sheets start at
// its top left corner). KtwSimReset restores the defaults: a document that
// fills the largest area, no switch set.
struct KtwSimDevice {
  DWORD doc_left, doc_top, doc_width, doc_length;
  BYTE doc_code;       // the vendor command set's size code of the document (0: unknown)
  DWORD sheets;        // sheets in the feeder (0: never runs out)
  DWORD short_lines;   // pages end after this many lines with end of data (0: never)
  DWORD medium_lines;  // pages end after this many lines with end of medium (0: never)
  DWORD not_ready;     // commands answered "not ready" (04/xx) before the device is ready
  DWORD becoming;      // commands answered "becoming ready" (04/01) first
  DWORD pending;       // first-data reads that find no data yet (a vendor read pends)
  BOOL job_ended;      // the data status reports the end of the job
  BYTE flags;          // device flag byte of the vendor information (bit 0x10: counter preset)
  char user[64];       // the user the device accepts (empty: any)
  char password[64];   // the password it accepts (empty: any)
};

// A SEND the device received (user name 0x87, password 0x88, ...).
struct KtwSimSend {
  BYTE type;
  DWORD length;
  BYTE data[64];
};

typedef void(WINAPI* KtwSimResetFn)();
typedef void(WINAPI* KtwSimQueueFn)(const KtwSimAnswer* answer);
typedef DWORD(WINAPI* KtwSimCountFn)();
// Copies the i-th request block since the reset as it was received (64 bytes).
typedef BOOL(WINAPI* KtwSimRequestFn)(DWORD index, BYTE* block);
// The panel language code (three bytes) and the identification text.
typedef void(WINAPI* KtwSimSetTextFn)(const char* text);
typedef void(WINAPI* KtwSimDeviceFn)(KtwSimDevice* device);  // get or set
// The i-th SEND since the reset; FALSE beyond the last.
typedef BOOL(WINAPI* KtwSimSendFn)(DWORD index, KtwSimSend* send);
