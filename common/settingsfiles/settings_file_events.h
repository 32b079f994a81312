// Feature-module events of settings-file transfers.
#pragma once

#include "common/context/feature_modules.h"
#include "platform/win32.h"

struct OptionKey;

// The blocks of the feature-module events of settings-file transfers (their
// numbers are CtxEvent's).

// kEventSettingsFileKey, sent for each key a transfer is about to move: a
// module answers 1 to keep the key out.
struct SetFileKeyEventBlock {
  OptionKey* key;
  DWORD answer;
};

// kEventSettingsFileDone, sent after every walk of the engine, for reads and
// writes alike.
struct SetFileTransferEventBlock {
  DWORD mode;
  const WCHAR* path;
};
