// The areas of the machine picture that a click or the mouse pointer hits:
// the paper trays (set A, for the picture beside the paper-source combo) and
// the output trays (set B, beside the output-tray combo). An area's value is
// the choice it selects, which is also the string id of its name.
#pragma once

#include "platform/win32.h"

// A shift of an area while an option reads 1.
struct HotAreaShift {
  WORD optionId;  // 0 ends the list
  LONG dx;
  LONG dy;
};

struct HotArea {
  DWORD reserved;
  LONG left, top, right, bottom;  // in the picture's pixels
  WORD conditionOption;           // 0: none; else the area counts while this option reads 1
  WORD value;                     // 0 ends the table
  WORD valueOption;               // 0: none; else the option must hold valueValue
  DWORD valueValue;
  const HotAreaShift* shifts;  // none, or a list ended by option 0
};

// The picture the areas lie on (the machine picture, 108 x 91): a control
// that shows it at another size scales the areas with it.
inline constexpr WORD kHitAreaPicture = 6001;

// The tables, each ended by a row with value 0.
const HotArea* TblGetHitAreasA();
const HotArea* TblGetHitAreasB();
