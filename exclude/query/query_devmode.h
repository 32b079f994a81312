// The working device mode of a driver-query session: the refresh modes of
// KELPDrvGetDevmode, the merge that keeps finishing choices, the validation,
// the resolution fix-up, device-mode copies for what-if evaluation, and the
// quality snapshot put back.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct OptionKey;

// The refresh of KELPDrvGetDevmode on a context whose printer is open (mode
// 1 reset to defaults, 2 reload the stored settings, 4 resolve, with the
// extras 0x10, 0x20 and 0x40): the device mode's size with the working device
// mode copied to `out` when given, or -1. Last errors go to the context's
// driver-query session when it has one.
int QryRefreshDevmode(DriverContext* ctx, int mode, void* out);

// A heap copy of the device mode (public and private part) of the settings;
// null when memory runs out.
BYTE* QrySnapshotDevmode(DriverContext* ctx);
// Copies `copy` back when `putBack` is nonzero, then frees it (null allowed).
void QryRestoreDevmode(DriverContext* ctx, BYTE* copy, int putBack);

// Merges a device mode into the working one (null: the session's own),
// keeping the duplex, staple, punch and fold kinds whose switch is shown.
// `size` is the bytes the caller's device mode may be read in (0 for none).
void QryMergeDevmode(DriverContext* ctx, const DEVMODEW* devmode, DWORD size);
void QryValidateDevmode(DriverContext* ctx, const DEVMODEW* devmode, DWORD size);
void QryPrepareDevmodeRefresh(DriverContext* ctx, int mode);
void QryResetPrivateDefaults(DriverContext* ctx);
void QryResetShiftOptions(DriverContext* ctx);
void QryResetMarginOptions(DriverContext* ctx);
void QryReevaluateResolution(DriverContext* ctx);
int QryNeedsResolutionFix(DriverContext* ctx);
int QryPaperFitsResolution(DriverContext* ctx);

// The address of a key's value in a settings-block image, or null.
const BYTE* QryLocateQualityValue(const OptionKey* key, const BYTE* image);
// The key's value read from the image in the key's value type (an address
// for types without a number), 0 without one.
UINT64 QryRestoreQualityValue(const OptionKey* key, const BYTE* image);
// The bytes a caller's device mode claims (dmSize + dmDriverExtra), 0 when
// its header is unusable.
DWORD QryClaimedDevmodeSize(const DEVMODEW* devmode);
