// The private header of the device mode and the tests that decide whether a
// device mode belongs to this driver.
//
// A device mode is identified by its private signature word, private size,
// private version and model (machine id and driver type). The tests read the
// check words at their fixed places; a device mode too short to hold them,
// by its own dmSize and dmDriverExtra, fails every test.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Writes "KELP", job binding 0, the signature word, the private size, the
// private version and the three section offsets. No other byte is touched.
void DmWritePrivateHeader(BYTE* dm, DriverContext* ctx);
// Writes only the three section offsets (0, 1,236, 6,500): a device mode
// taken from outside then points at the receiving context's own sections.
void DmWritePrivateSizes(BYTE* dm);

// 1 when signature word, private size, private version and model match.
int DmIsPrivateValid(const DEVMODEW* dm);
// 1 when signature word and model match.
int DmIsPrivateSameModel(const DEVMODEW* dm);
// 1 when signature word, private size and model match.
int DmIsPrivateSameSize(const DEVMODEW* dm);

// The same on a buffer of known size: bytes beyond `size` are never read.
int DmIsPrivateValidIn(const BYTE* dm, SIZE_T size);
int DmIsPrivateSameModelIn(const BYTE* dm, SIZE_T size);
int DmIsPrivateSameSizeIn(const BYTE* dm, SIZE_T size);
