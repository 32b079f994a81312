/*
 * Sorts a command's typed arguments into words and flags, turns text into numbers or bytes, and
 * reads the files that arguments name. ParseArguments and ReadInputFile report their own errors
 * through BadArgument, so a caller that gets false from them returns kBadArguments without another
 * line. ParseUnsigned, ParseWord32 and ParseHexBytes print nothing and leave the wording to the
 * caller. No state is kept between calls; results go out through pointers, which must not be null.
 */
#include "tools/kelphost/arguments.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/win32.h"
#include "tools/kelphost/commands.h"

namespace kelphost {
namespace {

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Gives 0 to 15, or -1 for a character that is no digit. Letters pass here even for decimal text,
// so ParseUnsigned checks the result against its base as well.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int BadArgument(const std::string& text) {
  std::fprintf(stderr, "kelphost: %s\n", text.c_str());
  return kBadArguments;
}

int Failure(const std::string& text) {
  std::fprintf(stderr, "kelphost: %s\n", text.c_str());
  return kFailed;
}

std::string ErrorText(uint32_t code) {
  WCHAR text[512] = {};
  // No argument array is passed, so the system must leave inserts such as %1 in the text alone.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                 text, static_cast<DWORD>(sizeof text / sizeof text[0]), nullptr);
  std::string said = n ? Narrow(text) : std::string();
  // System messages end in a full stop and a line break, which would split the one error line. A
  // code without a text leaves only "error" and the number.
  while (!said.empty() &&
         (said.back() == '.' || said.back() == '\n' || said.back() == '\r' || said.back() == ' '))
    said.pop_back();
  return "error " + std::to_string(code) + (said.empty() ? std::string() : ": " + said);
}

bool ReadInputFile(const std::string& command, const std::string& path, uint64_t limit, std::string* bytes) {
  bytes->clear();
  const std::string who = (command.empty() ? "" : command + ": ") + path;
  struct stat st {};
  // The comma expression prints the line, drops the exit code and returns false; the refusals
  // below work the same way.
  if (path.empty()) return BadArgument((command.empty() ? "" : command + ": ") + "an empty file name"), false;
  if (::stat(path.c_str(), &st) != 0)
    return BadArgument(who + (errno == ENOENT
                                  ? " does not exist"
                                  : " cannot be read (" + std::string(std::strerror(errno)) + ")")),
           false;
  // The kind of file is settled before fopen, because opening a pipe could block.
  if (S_ISDIR(st.st_mode)) return BadArgument(who + " is a folder, not a file"), false;
  if (!S_ISREG(st.st_mode)) return BadArgument(who + " is not a plain file"), false;
  if (static_cast<uint64_t>(st.st_size) > limit)
    return BadArgument(who + " is larger than " + std::to_string(limit) + " bytes"), false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return BadArgument(who + " cannot be read (" + std::string(std::strerror(errno)) + ")"), false;
  // Never more than the limit, whatever the file grows to while it is read.
  bytes->resize(static_cast<size_t>(st.st_size));
  size_t got = bytes->empty() ? 0 : std::fread(bytes->data(), 1, bytes->size(), f);
  char more[4096];
  // The size from stat is only a first guess: a file that grew, or one that reports size 0 but has
  // content, is read on in pieces of up to 4096 bytes until it ends or the limit is reached.
  while (got == bytes->size() && bytes->size() < limit) {
    const size_t n = std::fread(more, 1, std::min<uint64_t>(sizeof more, limit - bytes->size()), f);
    if (n == 0) break;
    bytes->append(more, n);
    got += n;
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return BadArgument(who + " cannot be read"), false;
  // A file that shrank after stat gave fewer bytes than were set aside; the zero bytes at the end
  // are cut off.
  bytes->resize(got);
  return true;
}

bool ParseArguments(const std::string& command, const std::vector<std::string>& args,
                    const ArgumentRules& rules, Arguments* out) {
  *out = Arguments{};
  const std::string usage =
      std::string(" (usage: kelphost ") + command + (*rules.usage ? " " : "") + rules.usage + ")";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Repeated flags are looked up first, so they never reach the check for a flag given twice. A
    // bare "--" or a text with a single dash, such as -5, counts as a word.
    if (a.size() > 2 && a.compare(0, 2, "--") == 0 && Listed(rules.repeated, a)) {
      if (i + 1 >= args.size()) return BadArgument(command + ": " + a + " needs a value" + usage), false;
      out->lists[a].push_back(args[++i]);
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      const bool valued = Listed(rules.valued, a);
      if (!valued && !Listed(rules.switches, a))
        return BadArgument(command + ": unknown option " + a + usage), false;
      if (out->flags.count(a)) return BadArgument(command + ": " + a + " given twice" + usage), false;
      if (valued && i + 1 >= args.size())
        return BadArgument(command + ": " + a + " needs a value" + usage), false;
      // The next argument is taken as the value whatever it looks like, even if it starts with
      // "--".
      out->flags[a] = valued ? args[++i] : std::string();
    } else {
      out->words.push_back(a);
    }
  }
  if (out->words.size() < rules.minWords || out->words.size() > rules.maxWords) {
    BadArgument(command + ": " + (out->words.size() < rules.minWords ? "too few" : "too many") +
                " arguments" + usage);
    return false;
  }
  return true;
}

bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t* value) {
  // "0x" alone is not taken as hexadecimal; it is read as decimal and fails at the x.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const size_t from = hex ? 2 : 0;
  const uint64_t base = hex ? 16 : 10;
  if (text.size() == from) return false;
  uint64_t v = 0;
  for (size_t i = from; i < text.size(); ++i) {
    const int d = HexDigit(text[i]);
    // The range is checked before multiplying, so v cannot wrap. With max 65535, "65536" stops at
    // v = 6553 and d = 6, as (65535 - 6) / 10 is 6552; "65535" passes, as (65535 - 5) / 10 is
    // 6553.
    if (d < 0 || static_cast<uint64_t>(d) >= base || v > (max - static_cast<uint64_t>(d)) / base)
      return false;
    v = v * base + static_cast<uint64_t>(d);
  }
  *value = v;
  return true;
}

bool ParseWord32(const std::string& text, uint32_t* value) {
  uint64_t v = 0;
  if (!text.empty() && text[0] == '-') {
    // The magnitude may reach 0x80000000, one more than the largest positive signed value. "-1"
    // becomes 0xFFFFFFFF, and "-0x10" is accepted too.
    if (!ParseUnsigned(text.substr(1), 0x80000000u, &v)) return false;
    *value = static_cast<uint32_t>(0u - static_cast<uint32_t>(v));
    return true;
  }
  if (!ParseUnsigned(text, 0xFFFFFFFFu, &v)) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

bool ParseHexBytes(const std::string& text, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
    // On a bad digit the bytes decoded so far stay in the vector, so a caller must not use it
    // after false.
    if (high < 0 || low < 0) return false;
    bytes->push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return true;
}

}  // namespace kelphost
