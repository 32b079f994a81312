// Whether the output sheet is landscape: the page orientation, turned by a
// two-up N-up layout or a booklet duplex type.
#pragma once

struct DriverContext;

// o = dmOrientation (1 portrait page, 2 landscape): with a two-up N-up layout
// (kdmFuncSelectNup on, kdmNUPType 1-18), or else a booklet duplex type
// (kdmFuncSelectDuplex on, kdmDuplexType 17 or more), the sheet is landscape
// when o is 1; otherwise when o is not 1.
bool CondIsSheetLandscape(DriverContext* ctx);
