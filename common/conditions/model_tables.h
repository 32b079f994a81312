// What the built-in conditions know of the models of the family: the model
// family group, the size class of each paper and the trays of each machine.
// The tables are chosen by the device mode's kdmMachineID.
#pragma once

#include <cstdint>

#include "platform/win32.h"

struct DriverContext;

// Size classes.
inline constexpr BYTE kPaperClassLarge = 1;  // A3, B4, Tabloid, Legal (and A3 wide on 162)
inline constexpr BYTE kPaperClassA4 = 2;     // A4 and Letter
inline constexpr BYTE kPaperClassOther = 3;

// One row of a size-class table; a table ends with a zero code.
struct PaperClassRow {
  int16_t code;
  uint8_t paperClass;
  uint8_t zero;
};

// The size-class table of a machine id (158 and 173, 144, 162), else null.
const PaperClassRow* CondPaperClassTableFor(DWORD machineId);
// The tray list (paper source codes, ended by 0) of a machine id, else null.
const WORD* CondModelTrayListFor(DWORD machineId);

// The tables of the context's kdmMachineID.
const PaperClassRow* CondGetPaperClassTable(DriverContext* ctx);
const WORD* CondGetModelTrayList(DriverContext* ctx);

// The class of a paper code on the context's model: the first row with the
// code; 0 when the model has no table or the code is absent.
BYTE CondGetPaperClass(DriverContext* ctx, WORD code);

// Models 142, 144, 146, 149, 150, 151, 158, 160, 162, 164, 165, 166, 167, 170
// and 173; 145 and 148 only with driver type 1.
bool CondIsModelFamilyGroup(const DriverContext* ctx);
