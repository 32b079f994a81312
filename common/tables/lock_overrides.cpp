/*
 * Holds the constant table that ties each option to its lock bit and to the work item with the
 * locked value, handed out as a bare pointer and a separate count.
 */
#include "common/tables/lock_overrides.h"

#include "common/tables/option_ids.h"

namespace {

using namespace opt;

// The option id 0 in the fourth row is no end marker; loops must run to TblLockOverrideCount.
constexpr LockOverrideRow kRows[] = {
    {dmDefaultSource, kdmLock000InfoBitTray, wdmLock001Info},
    {kdmMediaType, kdmLock000InfoBitMedia, wdmLock002Info},
    {kdmNUPPOSTKind, kdmLock000InfoBitNupKind, wdmLock003Info},
    {0, kdmLock000InfoBitNupKindAll, wdmLock004Info},
    {kdmFuncSelectDuplex, kdmLock000InfoBitDuplex, wdmLock005Info},
    {kdmLockPrnMethod, kdmLock000InfoBitPrintType, wdmLock006Info},
    {kdmLockDstResolutionBoth, kdmLock000InfoBitResolution, wdmLock007Info},
    {dmColor, kdmLock001InfoBitColor, wdmLock008Info},
};

}  // namespace

const LockOverrideRow* TblGetLockOverrideTable() { return kRows; }
UINT TblLockOverrideCount() { return static_cast<UINT>(sizeof(kRows) / sizeof(kRows[0])); }
