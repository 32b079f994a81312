// The arguments of one host command, checked: every bad argument gets one
// line on the error stream and the command stops with exit code 2; a command
// that fails says why in one line and stops with exit code 1.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kelphost {

// Exit code of a command whose arguments are wrong (a file it names that
// cannot be read included).
constexpr int kBadArguments = 2;
// Exit code of a command that failed.
constexpr int kFailed = 1;

// Sizes of the files commands read: nothing larger is read at all.
constexpr uint64_t kLargestInputFile = 1ull << 30;  // print streams, descriptions
constexpr uint64_t kLargestTextFile = 64ull << 20;  // scripts, command bases

struct Arguments {
  std::vector<std::string> words;                         // the positional arguments, in order
  std::map<std::string, std::string> flags;               // "--name" -> its value ("" for a switch)
  std::map<std::string, std::vector<std::string>> lists;  // a repeated flag -> its values, in order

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
  const char* usage = "";                  // the command's arguments, for the error line
  std::vector<std::string> repeated = {};  // flags with a value that may be given more than once
};

// Sorts `args` into flags and words by the rules. False, after one line on
// the error stream, for an unknown flag, a flag without its value, a flag
// given twice (but a repeated one), or too few or too many words.
bool ParseArguments(const std::string& command, const std::vector<std::string>& args,
                    const ArgumentRules& rules, Arguments* out);

// One line on the error stream, "kelphost: <text>"; the exit code of bad arguments.
int BadArgument(const std::string& text);
// One line on the error stream, "kelphost: <text>"; the exit code of a failure.
int Failure(const std::string& text);
// A Win32 error code with the system's text, "error 1802: The printer already exists".
std::string ErrorText(uint32_t code);

// Reads the whole of the file `path` that a command's argument names, when it
// is a plain file of at most `limit` bytes; it is never read beyond that, so a
// device or a pipe named as a file is refused before a byte is read. False,
// after one line on the error stream naming the file and the problem (no such
// file, a folder, not a plain file, too large, unreadable), otherwise.
bool ReadInputFile(const std::string& command, const std::string& path, uint64_t limit, std::string* bytes);

// A whole number: decimal, or hexadecimal after 0x; false for anything else
// or a value beyond `max`.
bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t* value);
// A 32-bit value written as a whole number: from -2147483648 (taken as its
// two's complement) to 4294967295, decimal or hexadecimal after 0x.
bool ParseWord32(const std::string& text, uint32_t* value);
// Bytes written as pairs of hexadecimal digits ("" is no byte); false for an
// odd count of digits or a character that is no digit.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>* bytes);

}  // namespace kelphost
