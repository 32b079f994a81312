// The option keys that hold an input tray (a paper-source code).
#pragma once

#include <cstdint>

// dmDefaultSource, the cover, back-cover, inserted-sheet and free-size tray
// keys, the chapter tray keys and the default cover and insertion trays.
bool OptIsTrayKey(uint16_t optionId);

// The keys in ascending order, and their number.
const uint16_t* LkpGetTrayKeys(int* count);
