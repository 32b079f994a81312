// The working device mode of a driver-query session: the refresh modes of
// KELPDrvGetDevmode, the merge that keeps finishing choices, the validation,
// the resolution fix-up, device-mode copies for what-if evaluation, and the
// quality snapshot put back.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct OptionKey;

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
