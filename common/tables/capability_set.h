// The build's optional features: the 128-bit CapabilitySet, tested by bit
// number, and the constant build switches.
#pragma once

#include "platform/win32.h"

// Bit n is bit (n mod 32) of word n / 32.
struct CapabilitySet {
  DWORD words[4];
};

// Bits that the code tests (set in this build: kCapServerSyncQmbidi alone).
enum CapabilityBit : UINT {
  kCapServerSyncDizuzudi = 0,   // print-server sync through DIZUZUDI.dll (only when bit 7 is clear)
  kCapUserSettingsEnabled = 1,  // wdmSpecial2 from the per-user registry value "Enabled"
  kCapEightBitText = 2,         // text fields accept 8-bit characters and the colon
  kCapCustomSizeFromDevmode = 4,
  kCapExtraFixedText = 6,
  kCapServerSyncQmbidi = 7,  // print-server sync through QMBIDISS.dll
  kCapPropertyPagePlugin = 8,
  kCapWarningText = 9,
  kCapControlPlugins = 10,
  kCapExtraDeviceRequest = 11,
  kCapDeviceCustomMedia = 12,
  kCapDeviceAnswerStorage = 13,
  kCapCustomSizeTableStep = 15,
  kCapPjlVariableCount = 23,
  kCapNoDeviceQuery = 37,
};

const CapabilitySet* TblGetCapabilitySet();
// Whether the build has capability bit n; numbers of 128 and up are outside
// the set (false).
bool CtxHasCapability(UINT bit);
bool CtxHasCapability15();

// Constant build switches.
BOOL CtxJobControlEnabled();        // 1: job-control plug-in support is on
BOOL CtxUserCodeProviderEnabled();  // 0: the user-code provider is off
// Switch n (1-8) of the static switch table; other numbers give false.
BOOL CtxIsStaticSwitchOn(UINT n);
