// The per-language lists and the printer information that the driver INI
// carries for a model INI: the factory custom sizes and stamps, the settings
// version of the lists, the printer-information record, and the repair of a
// model INI whose lists are damaged.
#pragma once

#include "common/context/feature_modules.h"
#include "platform/win32.h"

struct DriverContext;

// The full list copy (or with `versionOnly` only the settings version) from
// the driver INI into the machine model INI, or with `ownIni` the context's
// own model INI; then the printer information and the custom-size fields of
// the default package. 1.
int InstUpdatePrinterInfo(HANDLE printer, DWORD64 ignored, BOOL versionOnly, DriverContext* ctx);
int InstUpdatePrinterInfoEx(HANDLE printer, DWORD64 ignored, BOOL versionOnly, DriverContext* ctx,
                            BOOL ownIni);
// The custom sizes and stamps of the driver INI into `target`, unless its
// lists are of the current settings version.
void InstCopyListDefaults(const WCHAR* target, const WCHAR* source, DriverContext* ctx);
// The model INI's lists are of another major settings version than the
// driver's (or carry none: *noVersion := 1).
BOOL InstIsListVersionOutdated(const WCHAR* modelIni, const WCHAR* driverIni, int* noVersion,
                               DriverContext* ctx);
// The custom-size values the driver INI's default package names, over the
// target's; then the driver INI's "BatchInstallDone" marker (its last-write
// time kept).
void InstCopyCustomSizeFields(const WCHAR* target, const WCHAR* source, DriverContext* ctx);
// "ORLIXINFO" of section "PrinterInformation" from source to target. 1.
int InstCopyPrinterInformation(const WCHAR* section, const WCHAR* target, const WCHAR* source);
// Reloads damaged custom-size and stamp lists of the model INI from the
// driver INI; the settings in use are as before. 0 when a file, the printer
// name or the language is missing.
int InstRepairLists(DriverContext* ctx);
