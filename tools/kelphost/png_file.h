// An RGB picture of the host tool and its PNG file.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace kelphost {

struct Picture {
  DWORD width = 0, height = 0, dpi = 0;
  std::vector<BYTE> rgb;  // rows from the top, three bytes a pixel
};

bool WritePng(const std::string& path, const Picture& pic);

}  // namespace kelphost
