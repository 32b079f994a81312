// What the settings-file load and save need of the areas above them: the
// message boxes of the property-sheet framework, the stored lists (custom
// sizes, stamps, quality entries), the locale code of the install and the job
// control. The assembly fills the table (SetFileDefaultSeams) and each
// library its own entries; a null entry leaves its step out, as written
// beside each entry. Tests may swap entries and put them back.
#pragma once

#include "platform/win32.h"

struct DriverContext;

struct SetFileSeams {
  // A warning message box from a user-interface string with the file path as
  // insert (10023 foreign file, 12041 conflict with locked settings).
  // Null: no message is shown (the refusal itself still happens).
  void (*showMessage)(DriverContext* ctx, UINT stringId, const WCHAR* path);

  // After a plain load: the loaded custom sizes (items 915-919 for a custom
  // kdmOutPaperSize, 920-924 for a custom dmPaperSize) and the loaded stamp
  // items go into their stored lists. Null: the lists keep what they hold.
  void (*storeLoadedSizesAndStamp)(DriverContext* ctx);
  // After a plain load: the loaded quality items become the selected user
  // print macro's entry. Null: the quality list keeps what it holds.
  void (*storeLoadedQuality)(DriverContext* ctx);
  // Before a plain or preset save: the list items are filled from the stored
  // lists (source and output custom size, selected stamp, selected quality
  // entry) so that the file carries them. Null: the items are written as the
  // settings hold them.
  void (*fillListItems)(DriverContext* ctx);

  // Refreshes the cached locale code and kdmLocaleID. Null: left as it is.
  void (*applyLocaleCode)(DriverContext* ctx);
  // The job-control exchange after a plain load (open, read the items of mask
  // 1, write the items of mask 0x389E, close). Null: no exchange.
  void (*jobControlExchange)(DriverContext* ctx);

  // The library's own form of the merge after a plain load (false in the
  // common build): kdmAdjustMode 1 is 0 while the merge runs and 1 again
  // after it.
  bool holdAdjustModeAtMerge;
  // The library's own form of the watermark selection (false in the common
  // build): the tile and pattern items 1022-1032 get the watermark mark in the
  // context's key table first, so that they always go with the watermark.
  bool stampCarriesTileItems;
};

SetFileSeams& SetFileSeamsInUse();
SetFileSeams SetFileDefaultSeams();

// A message of the settings files (showMessage). A box shown while the
// machine-wide mutex is held would stop every driver call of every process
// until the user answers: while a SetFileMessageHold is active on the thread
// the message waits in it (up to kSetFileHeldMessages different ones), and it
// is never shown while the thread holds the mutex.
void SetFileShowMessage(DriverContext* ctx, UINT stringId, const WCHAR* path);

// Collects the thread's messages for its lifetime (an inner hold passes them
// to the outer one); the outermost shows them when it ends, once the mutex it
// was taken around is released. Declare it before the mutex scope.
inline constexpr int kSetFileHeldMessages = 4;
class SetFileMessageHold {
 public:
  SetFileMessageHold();
  ~SetFileMessageHold();
  SetFileMessageHold(const SetFileMessageHold&) = delete;
  SetFileMessageHold& operator=(const SetFileMessageHold&) = delete;
  // Keeps a message; FALSE when this hold does not collect (an inner one).
  BOOL Keep(DriverContext* ctx, UINT stringId, const WCHAR* path);

 private:
  struct Held {
    DriverContext* ctx;
    UINT id;
    WCHAR path[MAX_PATH + 1];
  };
  SetFileMessageHold* outer_;
  Held held_[kSetFileHeldMessages];
  int count_ = 0;
};
