// The operations of the item families built beside the table (plain, action,
// capability-gated, get-only, colour and quality).
#pragma once

#include "exclude/status/status_items.h"

extern const StatItemOps kStatNoOps;  // supported ids without handlers
extern const StatItemOps kStatPlainOps;
extern const StatItemOps kStatPlainFlagOps;
extern const StatItemOps kStatActionOps;
extern const StatItemOps kStatCapabilityOps;
extern const StatItemOps kStatGetOnlyOps;
extern const StatItemOps kStatResolutionOps;
extern const StatItemOps kStatPlanesOps;
extern const StatItemOps kStatObjectValueOps;
extern const StatItemOps kStatBalanceOps;
extern const StatItemOps kStatMacroOps;
extern const StatItemOps kStatTonerSaveOps;
extern const StatItemOps kStatMatchingOps;
extern const StatItemOps kStatMatchingObjectOps;

// The option a per-object colour value is kept in for an adjust object (0
// text, 1 line art, 2 image); the option itself for any other object or an
// option without per-object variants.
WORD QryObjectOptionVariant(WORD option, DWORD object);
// The option a per-object item writes to: the variant of kdmAdjustObject
// while kdmAdjustMode is 1, otherwise the option itself.
WORD QryAdjustObjectOption(DriverContext* ctx, WORD option);
