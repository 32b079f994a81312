/*
 * Builds INI text in a growing memory block as section lines and key=value lines, each ended by CR
 * LF. Text goes in through Append and AppendText, and both ask Reserve for room first. Reserve
 * also sets `failed` when the size limit or memory runs out. The flag stays set until the buffer
 * is initialized or freed, so later section and key calls return 0 instead of adding to a broken
 * text.
 */
#include <cstring>

#include "common/paths/ini_text.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"

namespace {

// Room for `n` more bytes and a terminator; the block doubles as needed.
bool Reserve(IniOutBuffer* out, DWORD n) {
  if (out->failed) return false;
  // Testing `n` against the limit first keeps the sum from wrapping, and the strict comparison
  // leaves one byte for the terminator.
  if (n < kIniOutMaxBytes && out->position + n < out->capacity) return true;
  if (n >= kIniOutMaxBytes || out->position + n >= kIniOutMaxBytes) {
    out->failed = TRUE;
    return false;
  }
  DWORD capacity = out->capacity ? out->capacity : kIniOutInitialBytes;
  while (out->position + n >= capacity) capacity *= 2;
  // position + n is already known to be below the limit, so the capped block still holds the text
  // and its terminator.
  if (capacity > kIniOutMaxBytes) capacity = kIniOutMaxBytes;
  auto* grown = static_cast<char*>(SysAllocZero(capacity));
  if (!grown) {
    out->failed = TRUE;
    return false;
  }
  if (out->data) std::memcpy(grown, out->data, out->position);
  SysFree(out->data);
  out->data = grown;
  out->capacity = capacity;
  return true;
}

bool Append(IniOutBuffer* out, const char* bytes, DWORD n) {
  if (!Reserve(out, n)) return false;
  std::memcpy(out->data + out->position, bytes, n);
  out->position += n;
  return true;
}

// A UTF-16 text converted into at most 2 x its length + 1 bytes.
bool AppendText(IniOutBuffer* out, const WCHAR* text) {
  const DWORD chars = SysTextLength(text);
  if (chars == 0) return true;
  const DWORD room = 2 * chars + 1;
  if (!Reserve(out, room)) return false;
  // Three characters reserve 7 bytes and offer 6 to the conversion. With an explicit length it
  // writes no terminator, so one is set below.
  int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(chars), out->data + out->position,
                              static_cast<int>(room - 1), nullptr, nullptr);
  if (n < 0) n = 0;
  out->position += static_cast<DWORD>(n);
  out->data[out->position] = 0;
  return true;
}

}  // namespace

// Drops whatever the struct held without freeing it, so a buffer in use must go through
// PathIniOutFree first.
BOOL PathIniOutInit(IniOutBuffer* out) {
  if (!out) return FALSE;
  *out = IniOutBuffer{};
  out->data = static_cast<char*>(SysAllocZero(kIniOutInitialBytes));
  if (!out->data) return FALSE;
  out->capacity = kIniOutInitialBytes;
  return TRUE;
}

void PathIniOutFree(IniOutBuffer* out) {
  if (!out) return;
  SysFree(out->data);
  *out = IniOutBuffer{};
}

int SetFileBeginSection(IniOutBuffer* out, const WCHAR* name) {
  if (!out || !name || out->failed) return 0;
  if (!name[0]) return 1;
  bool ok = Append(out, "[", 1) && AppendText(out, name) && Append(out, "]\r\n", 3);
  return ok ? 1 : 0;
}

int SetFileAppendKey(IniOutBuffer* out, const WCHAR* key, const WCHAR* value) {
  if (!out || !key || out->failed) return 0;
  if (!key[0]) return 1;
  bool ok = AppendText(out, key) && Append(out, "=", 1) && AppendText(out, value) && Append(out, "\r\n", 2);
  return ok ? 1 : 0;
}
