// Maps from the device's configuration answer (its own tray, option, paper and
// media codes) to option keys and stored option values.
#pragma once

#include <cstdint>

// One row {value, reserved 0, device code}; a map ends with a row whose value is 0.
struct DeviceCodeRow {
  uint16_t value;  // option id (tray and option maps) or stored value (bin, paper, media)
  uint16_t reserved;
  uint32_t deviceCode;
};

// The six tray maps over the device tray codes: tray-present key
// (kdmTrayField<n>), feed-orientation key, paper key, media key, lock key, and
// the paper-source value of the tray (the bin map).
const DeviceCodeRow* TblBidiTrayFieldMap();
const DeviceCodeRow* TblBidiTrayOrientMap();
const DeviceCodeRow* TblBidiTrayPaperMap();
const DeviceCodeRow* TblBidiTrayMediaMap();
const DeviceCodeRow* TblBidiTrayLockMap();
const DeviceCodeRow* TblBidiTrayBinMap();
// Their one-row override tables (empty in the shipped data).
const DeviceCodeRow* TblBidiTrayFieldOverride();
const DeviceCodeRow* LkpBidiTrayOrientOverride();
const DeviceCodeRow* LkpBidiTrayPaperOverride();
const DeviceCodeRow* LkpBidiTrayMediaOverride();
const DeviceCodeRow* LkpBidiTrayLockOverride();
const DeviceCodeRow* LkpBidiTrayBinOverride();

// Device paper code -> dmPaperSize value (2048: none, 2049: not a paper),
// and the second map tried when the first has no row.
const DeviceCodeRow* TblBidiPaperSizeMap();
const DeviceCodeRow* TblBidiPaperSizeMapAlt();
// Device media code -> media value (2048: none). A code may stand twice; the
// first row wins.
const DeviceCodeRow* TblBidiMediaTypeMap();
// Installed-options answer: device option code -> option key set to 1. The
// argument (a model number) is ignored: every model has the same map.
const DeviceCodeRow* TblGetBidiOptionCodeMap(int model);

// The map to use: the override when its first row is not empty, else the default.
const DeviceCodeRow* LkpBidiChooseMap(const DeviceCodeRow* override, const DeviceCodeRow* defaultMap);
// The value of the first row whose device code equals code, 0 when none.
uint16_t BidiMapLookup(const DeviceCodeRow* map, uint32_t code);
// Number of rows of a map before its end row.
int LkpBidiMapRowCount(const DeviceCodeRow* map);

// Whether a device option code is one of the finisher-variant codes.
bool TblIsFinisherVariantCode(uint32_t code);

// The keys and the paper-source value of a device tray code (the override
// table when it is in use, else the default map); 0 when no row has the code.
uint16_t LkpBidiTrayFieldKey(uint32_t code);
uint16_t LkpBidiTrayOrientKey(uint32_t code);
uint16_t LkpBidiTrayPaperKey(uint32_t code);
uint16_t LkpBidiTrayMediaKey(uint32_t code);
uint16_t LkpBidiTrayLockKey(uint32_t code);
uint16_t BidiMapTrayCode(uint32_t code);
// The option key an installed-option code sets to 1, or 0.
uint16_t LkpBidiOptionKey(uint32_t code, int model);
// The stored paper value of a device paper code. *notInFirstMap := 0 when the
// first map has the code, else 1 and the answer comes from the second map;
// 2048 and 2049 (no paper) answer 0.
uint16_t LkpBidiPaperValue(uint32_t code, int* notInFirstMap);
// The stored media value of a device media code; 2048 (none) answers 0.
uint16_t LkpBidiMediaValue(uint32_t code);

// The device tray codes in the order a default tray is chosen, best first.
const uint32_t* TblBidiTrayPriority(int* count);
// The code of `codes` that stands first in the priority order (ties to the
// earlier entry; zero codes and codes outside the order are ignored), or 0.
uint32_t BidiPickPreferredTray(const uint32_t* codes, int count);
