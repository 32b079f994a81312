// Version of the private part and its stepwise migration. The conversions
// themselves are rules of the model description: the pseudo option
// "KPD_ConvertDevmode" holds a transact that is run once per intermediate
// version with wdmConvertVersion set to that version.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Three decimal digits: major = version / 100, minor = version % 100.
enum DmVersionClass : int {
  kDmVersionUse = 0,           // same or newer: use unchanged
  kDmVersionMigrate = 1,       // older minor of the same major
  kDmVersionIncompatible = 2,  // older major, or both majors below 3
};
int DmCompareVersions(DWORD devmodeVersion, DWORD driverVersion);

// -1 for a null device mode, else DmCompareVersions of its private version
// with the driver's. The device mode is a buffer laid out as the driver's.
int DmCheckPrivateVersion(const BYTE* devmode);

// Migrates the settings the context holds (the caller has put the device mode
// to convert into the context first). 0 when the device mode needs no
// migration; else the result of DmRunConvertSteps, and the context's own
// device mode is stamped with the current private version.
int DmMigratePrivate(const BYTE* devmode, DriverContext* ctx);

// Runs the conversion transact for every version from + 1 .. to, ascending;
// stops early once wdmConvertVersion reads `to` or more. 0 when the
// description has no conversion entry, else 1.
int DmRunConvertSteps(DWORD from, DWORD to, DriverContext* ctx);
