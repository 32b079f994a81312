#include "common/lookup/hit_areas.h"

#include "common/tables/option_ids.h"

namespace {

// Areas on the machine picture (108 x 91): three paper trays in the body, the
// bypass tray on its right side and the large-capacity tray in the stand; the
// output tray on top with the finisher beside it. The values are the choices
// of dmDefaultSource and kdmOutputTrayID.
constexpr HotArea kInputTrays[] = {
    {0, 18, 40, 90, 48, 0, 9001, 0, 0, nullptr},
    {0, 18, 49, 90, 57, 0, 9003, 0, 0, nullptr},
    {0, 18, 58, 90, 66, opt::kdmSourceOptionType1Step, 9002, 0, 0, nullptr},
    {0, 94, 40, 106, 62, opt::kdmSourceOptionTypeManual, 9004, 0, 0, nullptr},
    {0, 10, 70, 98, 86, opt::kdmSourceOptionTypeLCT1, 9011, 0, 0, nullptr},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
};

constexpr HotArea kOutputTrays[] = {
    {0, 20, 14, 84, 24, 0, 9500, 0, 0, nullptr},
    {0, 84, 10, 108, 28, opt::kdmOutputOptionTypeFin2000, 9501, 0, 0, nullptr},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
};

}  // namespace

const HotArea* TblGetHitAreasA() { return kInputTrays; }
const HotArea* TblGetHitAreasB() { return kOutputTrays; }
