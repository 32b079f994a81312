// The keys a status set stored to the printer's storage (printer data, the
// model INI). While a journal lives on the thread, StatSaveKey and the packed
// action field note what they store; when the set fails, Restore stores the
// same keys again from the restored settings, so the storage is as before.
#pragma once

#include "platform/win32.h"

struct DriverContext;

class StatKeyJournal {
 public:
  StatKeyJournal();
  ~StatKeyJournal();
  StatKeyJournal(const StatKeyJournal&) = delete;
  StatKeyJournal& operator=(const StatKeyJournal&) = delete;

  // Notes a key stored during the set (kind 0 a key, 1 the packed action field).
  static void Note(WORD option, int kind);
  void Restore(DriverContext* ctx);

 private:
  static constexpr UINT kMax = 64;
  WORD options_[kMax];
  BYTE kinds_[kMax];
  UINT count_ = 0;
  bool overflow_ = false;
  StatKeyJournal* outer_;
};

// Stores the packed action field ("kdmAction") in the model INI.
void StatSaveActionField(DriverContext* ctx);
