// Tables that drive a scan job through the steps of the scan-control library:
// which steps run in which order, their phase value, their share of the
// progress range and how each step's outcome turns into the job's result.
#pragma once

#include "platform/win32.h"

struct ScnStepRow {
  DWORD id;
  DWORD advance;  // the outcome that moves on to the next row
  DWORD phase;
  DWORD low, high;  // progress range in per mille of the job
  DWORD max;
};

struct ScnOutcomePair {
  INT outcome;
  INT result;
};

struct ScnResultList {
  DWORD id;
  DWORD count;
  const ScnOutcomePair* pairs;
};

struct ScnParamDirEntry {
  DWORD row_count;
  const ScnStepRow* rows;
  DWORD list_count;
  const ScnResultList* lists;
};

// The static directories of the variants.
struct ScnParamDirectory {
  const ScnParamDirEntry* entries;
  DWORD count;
};
ScnParamDirectory ScnSimpleDirectory();
ScnParamDirectory ScnFlatbedDirectory();
ScnParamDirectory ScnPreviewDirectory();
ScnParamDirectory ScnDuplexDirectory();
ScnParamDirectory ScnFeederDirectory();
// Index lists: selectors to a directory entry, -1 where no table exists.
extern const INT kScnSimpleIndex4[18];
extern const INT kScnSimpleIndex3[18];
extern const INT kScnFlatbedIndex[5];
extern const INT kScnPreviewIndex[6];
extern const INT kScnDuplexIndex[36];
extern const INT kScnFeederIndex[18];

class ScnLibParamTable {
 public:
  ScnLibParamTable() = default;
  ScnLibParamTable(const ScnLibParamTable&) = delete;
  ScnLibParamTable& operator=(const ScnLibParamTable&) = delete;
  virtual ~ScnLibParamTable();

  // Clears the cursor and selects the table for the selectors: a the job's
  // operation, b the size-detection mode, c the sheet (1-3), d the side.
  DWORD Load(DWORD a, DWORD b, DWORD c, DWORD d);
  DWORD SetCursor(DWORD id, DWORD outcome);
  DWORD GetCursorId() const { return cursor_[0]; }
  DWORD NextStep(DWORD* out_id) const;
  DWORD GetValue(DWORD id, DWORD* out) const;
  DWORD GetMax(DWORD id, DWORD* out) const;
  DWORD GetListValue(DWORD id, INT key, INT* out) const;
  // A progress value (per mille) inside the row's range, -1 when the step is
  // not in the table.
  INT GetScaledValue(DWORD id, DWORD outcome, DWORD done, DWORD total) const;
  DWORD GetRange(DWORD id, DWORD* low, DWORD* high) const;

  DWORD RowCount() const { return row_count_; }
  const ScnStepRow* Rows() const { return rows_; }

 protected:
  virtual DWORD SelectTable(DWORD a, DWORD b, DWORD c, DWORD d);
  // Copies the rows and lists of directory entry `index` (-1: no table).
  DWORD Take(const ScnParamDirectory& dir, INT index);

 private:
  const ScnStepRow* Row(DWORD id) const;
  void Release();

  DWORD cursor_[6] = {};
  DWORD row_count_ = 0;
  ScnStepRow* rows_ = nullptr;
  DWORD list_count_ = 0;
  ScnResultList* lists_ = nullptr;
};

class ScnLibParamTableSimple : public ScnLibParamTable {
 protected:
  DWORD SelectTable(DWORD a, DWORD b, DWORD c, DWORD d) override;
};
class ScnLibParamTableFlatbed : public ScnLibParamTable {
 protected:
  DWORD SelectTable(DWORD a, DWORD b, DWORD c, DWORD d) override;
};
class ScnLibParamTablePreview : public ScnLibParamTable {
 protected:
  DWORD SelectTable(DWORD a, DWORD b, DWORD c, DWORD d) override;
};
class ScnLibParamTableDuplex : public ScnLibParamTable {
 protected:
  DWORD SelectTable(DWORD a, DWORD b, DWORD c, DWORD d) override;
};
class ScnLibParamTableFeeder : public ScnLibParamTable {
 protected:
  DWORD SelectTable(DWORD a, DWORD b, DWORD c, DWORD d) override;
};
