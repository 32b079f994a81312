// Colour and quality items.
#include "exclude/status/status_families.h"

const StatItemOps kStatResolutionOps = {nullptr, StatCheckAlways, nullptr};
const StatItemOps kStatPlanesOps = {nullptr, nullptr, nullptr};
const StatItemOps kStatObjectValueOps = {nullptr, nullptr, nullptr};
const StatItemOps kStatBalanceOps = {nullptr, nullptr, nullptr};
const StatItemOps kStatMacroOps = {nullptr, nullptr, nullptr};
const StatItemOps kStatTonerSaveOps = {nullptr, nullptr, nullptr};
const StatItemOps kStatMatchingOps = {nullptr, nullptr, nullptr};
const StatItemOps kStatMatchingObjectOps = {nullptr, nullptr, nullptr};
WORD QryObjectOptionVariant(WORD option, DWORD) { return option; }
