// The input-tray keys.
#include "common/lookup/input_tray_keys.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr uint16_t kTrayKeys[] = {
    13,                                                               // dmDefaultSource
    123,   125,   127,                                                // inserted sheet, cover, back cover
    342,   346,                                                       // paper and print free-size trays
    408,                                                              // reverse cover
    918,   923,                                                       // free-size trays of the work section
    997,   998,   999,   1003,  1005,  1006, 1007, 1008, 1009,        // chapter trays
    1120,  1124,  1128,  1132,  1136,  1140, 1144, 1148, 1152, 1156,  // stored free-size trays
    10276, 10277, 10278, 10279, 10280,  // default cover, insertion and chapter trays
    10288,                              // default reverse-cover tray
};

}  // namespace

bool OptIsTrayKey(uint16_t optionId) {
  return std::binary_search(std::begin(kTrayKeys), std::end(kTrayKeys), optionId);
}

const uint16_t* LkpGetTrayKeys(int* count) {
  if (count != nullptr) *count = static_cast<int>(std::size(kTrayKeys));
  return kTrayKeys;
}
