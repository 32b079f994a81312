// What the preset lists need of the stored stamps, which join later: the
// number of stamps and the load of one stamp entry into the settings. Null
// entries leave the stamp check of a preset apply out (the watermark items
// stay as the preset file set them). Tests may swap entries and put them back.
#pragma once

#include "platform/win32.h"

struct DriverContext;

struct ListSeams {
  // The number of stored stamps of the printer.
  int (*stampCount)(DriverContext* ctx);
  // Loads stamp entry `index` into the watermark items.
  void (*loadStamp)(DriverContext* ctx, int index);
};

ListSeams& ListSeamsInUse();
ListSeams ListDefaultSeams();
