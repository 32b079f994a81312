/*
 * Keeps a fixed, process-wide table of three text records behind one mutex. Texts come in by
 * position as a block from a caller, or one at a time by key from the string resources. They leave
 * as copies, so no caller holds a pointer into the table.
 */
#include "gr64/jobcmd/job_text_table.h"

#include <cstddef>
#include <cstring>
#include <mutex>

#include "common/context/context_seams.h"

namespace {

std::mutex& TableLock() {
  static std::mutex m;
  return m;
}

// The rows and the key-0 record that ends them.
JobTextRecord g_table[kJobTextRows + 1] = {
    {731, 15000, {}},
    {733, 15001, {}},
    {735, 15002, {}},
    {0, 0, {}},
};

}  // namespace

BOOL JobTextReload(DriverContext* ctx, WORD key, WCHAR* text) {
  // The mutex is not recursive and stays held across the resource load, so nothing reached from
  // there may call back into these functions.
  std::lock_guard<std::mutex> g(TableLock());
  for (JobTextRecord& r : g_table) {
    if (r.key == 0) break;
    if (r.key != key) continue;
    WCHAR loaded[kJobTextChars] = {};
    UiResLoadString(ctx, r.stringId, loaded, kJobTextChars - 1, FALSE);
    loaded[kJobTextChars - 1] = 0;
    if (loaded[0]) std::memcpy(r.text, loaded, sizeof r.text);
    if (text) std::memcpy(text, r.text, sizeof r.text);
    return TRUE;
  }
  return FALSE;
}

int JobCmdCopyStringTable(const void* records, SIZE_T bytes) {
  if (!records) return 0;
  std::lock_guard<std::mutex> g(TableLock());
  int copied = 0;
  const auto* p = static_cast<const BYTE*>(records);
  for (int i = 0; i < kJobTextRows && g_table[i].key != 0; ++i) {
    // Row i needs (i + 1) * 526 bytes: with 1100 bytes two rows fit (1052), and the third, which
    // needs 1578, ends the copy.
    if (static_cast<SIZE_T>(i + 1) * sizeof(JobTextRecord) > bytes) break;
    std::memcpy(g_table[i].text,
                p + static_cast<SIZE_T>(i) * sizeof(JobTextRecord) + offsetof(JobTextRecord, text),
                sizeof g_table[i].text);
    g_table[i].text[kJobTextChars - 1] = 0;
    ++copied;
  }
  return copied;
}

bool JobTextRow(int i, JobTextRecord* out) {
  std::lock_guard<std::mutex> g(TableLock());
  if (i < 0 || i >= kJobTextRows || !out) return false;
  *out = g_table[i];
  return true;
}

void JobTextResetTable() {
  std::lock_guard<std::mutex> g(TableLock());
  const WORD keys[kJobTextRows] = {731, 733, 735};
  for (int i = 0; i < kJobTextRows; ++i)
    g_table[i] = JobTextRecord{keys[i], static_cast<WORD>(15000 + i), {}};
  g_table[kJobTextRows] = JobTextRecord{};
}
