// Condition expressions of default settings files over any bytes: the token
// walk stays inside the text and every token is looked up bounded. Without a
// description every known token is false, so only the walk is exercised.
#include <cstdint>
#include <cstring>
#include <string>

#include "common/settingsfiles/file_conditions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= kSfConditionBytes) return 0;
  char text[kSfConditionBytes];
  std::memcpy(text, data, size);
  text[size] = 0;
  SetFileEvalExpression(text, nullptr, nullptr);
  return 0;
}
