// Control interface of the network transport stand-in, for tests: forced
// answers, the simulated scanner's settings and a record of the requests.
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

typedef void(WINAPI* KtwSimResetFn)();
typedef void(WINAPI* KtwSimQueueFn)(const KtwSimAnswer* answer);
typedef DWORD(WINAPI* KtwSimCountFn)();
// Copies the i-th request block since the reset as it was received (64 bytes).
typedef BOOL(WINAPI* KtwSimRequestFn)(DWORD index, BYTE* block);
// The panel language code (three bytes) and the identification text.
typedef void(WINAPI* KtwSimSetTextFn)(const char* text);
