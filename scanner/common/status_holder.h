// One pending status code, handed over once.
#pragma once

#include "platform/win32.h"

class ScnStatusHolder {
 public:
  void SetPending(DWORD code) { pending_ = code; }
  DWORD TakePending() {
    const DWORD code = pending_;
    pending_ = 0;
    return code;
  }

 private:
  DWORD pending_ = 0;
};
