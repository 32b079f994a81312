// What the preset lists need of the stored stamps, which join later (the
// assembly fills the table, ListDefaultSeams; both entries stay null until
// the stamps are built). Tests may swap entries and put them back.
#pragma once

#include "platform/win32.h"

struct DriverContext;

struct ListSeams {
  // The number of stored stamps of the printer. Null: the stamp check of a
  // preset apply is left out (the watermark items stay as the file set them).
  int (*stampCount)(DriverContext* ctx);
  // Loads stamp entry `index` into the watermark items. Null: nothing loaded.
  void (*loadStamp)(DriverContext* ctx, int index);
};

ListSeams& ListSeamsInUse();
ListSeams ListDefaultSeams();
