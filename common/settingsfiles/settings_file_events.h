// Feature-module events of settings-file transfers.
#pragma once

#include "platform/win32.h"

struct OptionKey;

// Sent for each key a transfer is about to move: a module answers 1 to keep
// the key out.
inline constexpr DWORD kEventSettingsFileKey = 6;
struct SetFileKeyEventBlock {
  OptionKey* key;
  DWORD answer;
};

// Sent after every walk of the engine, for reads and writes alike.
inline constexpr DWORD kEventSettingsFileDone = 24;
struct SetFileTransferEventBlock {
  DWORD mode;
  const WCHAR* path;
};

// Sent after settings were loaded (a settings file, a stored list).
inline constexpr DWORD kEventSettingsLoaded = 11;
