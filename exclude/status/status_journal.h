// The keys a status set stored to the printer's storage (printer data, the
// model INI). While a journal lives on the thread, StatSaveKey and the packed
// action field note what they store; when the set fails, Restore stores the
// same keys again from the restored settings, so the storage is as before.
// A quality entry a set saves (the printer's section of its settings file and
// its name in the model INI) is kept as it was before and put back the same
// way, the section spliced into the file as it then stands.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct StatKeptEntry;

class StatKeyJournal {
 public:
  StatKeyJournal();
  ~StatKeyJournal();
  StatKeyJournal(const StatKeyJournal&) = delete;
  StatKeyJournal& operator=(const StatKeyJournal&) = delete;

  // Notes a key stored during the set (kind 0 a key, 1 the packed action field).
  static void Note(WORD option, int kind);
  // Keeps quality entry n as it stands, before the set saves it: false when
  // it could not be kept (its file cannot be read, memory ran out), and the
  // entry must then not be written. Without a journal on the thread, true.
  static bool KeepQualityEntry(DriverContext* ctx, int n);
  void Restore(DriverContext* ctx);

 private:
  static constexpr UINT kMax = 64;
  WORD options_[kMax];
  BYTE kinds_[kMax];
  UINT count_ = 0;
  bool overflow_ = false;
  StatKeptEntry* entry_ = nullptr;  // the quality entry kept, or null
  StatKeyJournal* outer_;
};

// A quality entry's section and name as they stood (status_kept_entry.cpp).
StatKeptEntry* StatKeepQualityEntry(DriverContext* ctx, int n, bool* ok);
void StatRestoreQualityEntry(DriverContext* ctx, const StatKeptEntry* entry);
void StatFreeQualityEntry(StatKeptEntry* entry);

// Stores the packed action field ("kdmAction") in the model INI.
void StatSaveActionField(DriverContext* ctx);
