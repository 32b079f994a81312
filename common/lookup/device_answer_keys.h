// What the device's configuration answer does to the printer-configuration
// keys beyond the maps: the finisher variant, the one-step tray count and the
// default device code string.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct FinisherRow;

// The first row of the finisher table whose key reads non-zero, else the end row.
const FinisherRow* TblFindInstalledFinisher(DriverContext* ctx);

// Applies the finisher-variant code of the installed-options answer in two
// phases, each only while its marker key (kdmOutputOptionTypeFin2000, then
// kdmOutputOption2TypeFin1Dom) reads non-zero, each clearing its marker.
void OptApplyFinisherVariant(DWORD code, DriverContext* ctx);

// kdmSourceOptionType1Step with device code 101: kdm1StepOptionNum := 1 and
// *flag := 1; anything else changes nothing.
void OptApplyOneStepTrayCount(WORD optionId, DWORD code, DWORD* flag, DriverContext* ctx);

// When kdmOther is empty: stores the default code string of the context's
// driver type, with the large-memory digits from 96 MB of printer memory.
void OptBuildDefaultOther(DriverContext* ctx);
