// The default settings of a context: from the printer's own default device
// mode when it is this driver's; when the printer keeps a device mode of no
// driver or another one, the driver's own defaults with the public fields
// that device mode names; else from the defaults of the model description,
// with the environment bytes, the private header and the identification
// strings on top.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// A new default SettingsBlock (10,732 bytes, a GlobalAlloc block) for the
// settings mode, owned by the caller; null for a null context or without memory. The context's own
// settings pointer is the same when the call returns. Each library links one
// build (common/devmode/devmode_default_entry.cpp, or the library's own).
BYTE* DmBuildDefault(DriverContext* ctx, UINT mode);
// The build: when the printer's own default device mode is taken, with
// `resetWorkSection` its work-section options go back to the description's
// defaults and the driver-version option is set; without, they stay as taken.
BYTE* DmBuildDefaultWith(DriverContext* ctx, UINT mode, bool resetWorkSection);

// Rebuilds the context's device mode, work-section and description-derived
// keys from the defaults, in place.
void DmResetToDefaults(DriverContext* ctx);
// The driver's own default device mode, in place: the defaults with the
// machine's language, the locale's paper and display unit
// (common/devmode/locale_defaults.h), as the first install hands it out.
void DmResetToDriverDefaults(DriverContext* ctx);
// The public fields a device mode that is not this driver's names in its
// dmFields (`size` bytes of it readable), each taken under the model's
// rules into the context's device mode, as a merge takes them; its private
// part, if any, is not used.
void DmTakeForeignPublicFields(DriverContext* ctx, const BYTE* foreign, SIZE_T size);

// The steps, each usable alone.
void DmSetDescriptionDefaults(DriverContext* ctx);
void DmSetEnvironmentDefaults(DriverContext* ctx);
void DmResetWorkSectionDefaults(DriverContext* ctx);
void DmSetDriverVersionItem(DriverContext* ctx);
void DmWritePrivateStrings(DriverContext* ctx);
void DmFinishDefaults(BYTE* devmode, DriverContext* ctx);

// Replaces the context's device mode by the printer's default device mode
// when that one is of this driver, size and version.
void DmTakePrinterDefault(DriverContext* ctx);
void DmLoadPrinterDefault(DriverContext* ctx);

// DmResetOptionToDefault, which the validators use, is in
// common/validators/value_helpers.h.
