// The arguments of one host command, checked: every bad argument gets one
// line on the error stream and the command stops with exit code 2.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kelphost {

// Exit code of a command whose arguments are wrong.
constexpr int kBadArguments = 2;

struct Arguments {
  std::vector<std::string> words;            // the positional arguments, in order
  std::map<std::string, std::string> flags;  // "--name" -> its value ("" for a switch)

  std::string Flag(const std::string& name, const std::string& fallback) const {
    auto it = flags.find(name);
    return it == flags.end() ? fallback : it->second;
  }
  bool Has(const std::string& name) const { return flags.count(name) != 0; }
};

struct ArgumentRules {
  std::vector<std::string> valued;    // flags that take the next argument as their value
  std::vector<std::string> switches;  // flags without a value
  size_t minWords = 0;
  size_t maxWords = 0;
  const char* usage = "";  // the command's arguments, for the error line
};

// Sorts `args` into flags and words by the rules. False, after one line on
// the error stream, for an unknown flag, a flag without its value, a flag
// given twice, or too few or too many words.
bool ParseArguments(const std::string& command, const std::vector<std::string>& args,
                    const ArgumentRules& rules, Arguments* out);

// One line on the error stream, "kelphost: <text>"; the exit code of bad arguments.
int BadArgument(const std::string& text);

// A whole number: decimal, or hexadecimal after 0x; false for anything else
// or a value beyond `max`.
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t* value);
// Bytes written as pairs of hexadecimal digits ("" is no byte); false for an
// odd count of digits or a character that is no digit.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>* bytes);

}  // namespace kelphost
