// Command text from outside programs: blocks of PJL lines read line by line,
// searched, compared and merged, with a requested line taken from the input.
#include <cstdint>
#include <cstring>
#include <string>

#include "exclude/pjl/command_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first line is the request, the rest splits at a NUL into base and new block.
  std::string input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = input.find('\n');
  std::string requested = lineEnd == std::string::npos ? std::string() : input.substr(0, lineEnd + 1);
  std::string rest = lineEnd == std::string::npos ? input : input.substr(lineEnd + 1);
  const size_t split = rest.find('\0');
  std::string base = rest.substr(0, split);
  std::string newBlock = split == std::string::npos ? std::string() : rest.substr(split + 1);
  newBlock = newBlock.c_str();

  char name[kExcTokenSize];
  char value[kExcTokenSize];
  for (const char* p = base.c_str();;) {
    const int used = ExcParseSetLine(p, name, value);
    if (used <= 0) break;
    p += used;
  }
  ExcFindSetLine(newBlock.c_str(), "COPIES", value);
  ExcText text{};
  if (ExcTextInit(&text) != 0) return 0;
  ExcDiffLines(&text, base.c_str(), newBlock.c_str(), requested.empty() ? nullptr : requested.c_str());
  text.length = 0;
  ExcMergeCommandBase(&text, base.c_str(), newBlock.c_str(), requested.empty() ? nullptr : requested.c_str());
  ExcTextFree(&text);
  return 0;
}
