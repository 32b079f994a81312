// The job texts of the rendering library: a process-wide table of records
// {key, string id, text} that the user-interface library replaces at the start
// of a document and that the job-command builder reads (and refills from the
// user-interface resource library) while it writes a job's text. Every access
// holds the table's lock.
#pragma once

#include "platform/win32.h"

struct DriverContext;

inline constexpr int kJobTextChars = 261;
inline constexpr int kJobTextRows = 3;

#pragma pack(push, 2)
struct JobTextRecord {
  WORD key;
  WORD stringId;
  WCHAR text[kJobTextChars];
};
#pragma pack(pop)
static_assert(sizeof(JobTextRecord) == 526, "job-text record");

// Reloads the text of the record whose key is `key` from the context's
// user-interface resource library into the table and into `text`. Without the
// library or the string the table keeps the text the user-interface library
// handed in. FALSE when no record has that key.
BOOL JobTextReload(DriverContext* ctx, WORD key, WCHAR* text);
// Takes the texts of the table's rows by position from the records of a
// caller's buffer of `bytes` bytes (the incoming keys and string ids are not
// compared): at most the table's rows and only whole records that lie inside
// the buffer; each text is cut to 260 characters. Rows copied.
int JobCmdCopyStringTable(const void* records, SIZE_T bytes);
// A copy of row i (false past the last row).
bool JobTextRow(int i, JobTextRecord* out);
// Back to the shipped rows (keys 731, 733, 735 with strings 15000-15002).
void JobTextResetTable();
