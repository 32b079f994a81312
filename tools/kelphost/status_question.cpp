// "kelphost query NAME status [ID [VALUE]]": the status items of a session.
// Without ID every supported item is read; with ID its record is shown word
// by word; with VALUE the item is set (the value in the item's value field)
// and the result, the last error and the items the set moved are printed.
// A set may name the record's revision (--revision, 1 by default) and put
// further 32-bit words (--word OFFSET=VALUE) and 8-bit texts (--text
// OFFSET=TEXT) into the record, each as many times as needed.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "exclude/kelpdrv_exports.h"
#include "exclude/query/query_session.h"
#include "exclude/status/status_session.h"
#include "tools/kelphost/query_command.h"

namespace kelphost {
namespace {

constexpr DWORD kLargestRecord = 824;

// The per-object colour items keep their value as a 16-bit number at +8.
bool ValueAtEight(DWORD id) { return (id >= 39 && id <= 43) || id == 46 || id == 267 || id == 269; }

DWORD Word(const std::vector<BYTE>& r, size_t offset) {
  return r[offset] | (r[offset + 1] << 8) | (r[offset + 2] << 16) | (static_cast<DWORD>(r[offset + 3]) << 24);
}

void PrintRecord(const std::vector<BYTE>& r, int size) {
  for (int i = 0; i + 4 <= size; i += 4)
    std::printf("%s%08lx", i % 32 ? " " : (i ? "\n    " : "    "), Word(r, i) + 0UL);
  std::printf("\n");
}

}  // namespace

std::string QueryErrorText(int code) {
  static const struct {
    int code;
    const char* text;
  } kTexts[] = {
      {kQryErrNone, "no error recorded"},
      {kQryErrMode, "the mode is not one the call takes"},
      {kQryErrStatusUnsupported, "the item is not supported at this level"},
      {kQryErrNotForMachine, "the item does not apply to this model"},
      {kQryErrMissingRecord, "the record is missing or too short"},
      {kQryErrRevision, "the record's revision is not one the item knows"},
      {kQryErrOptionRefused, "the value is not one the option takes"},
      {kQryErrFontMissing, "the font is not installed"},
      {kQryErrNoStampList, "there is no stamp list"},
      {kQryErrFileUnusable, "the file cannot be used"},
      {kQryErrBadCharacter, "the text holds a character it may not"},
      {kQryErrExtendedSet, "the extended setting cannot be made"},
      {kQryErrExtendedGet, "the extended setting cannot be read"},
      {kQryErrAdminNeeded, "it needs an administrator"},
      {kQryErrRulesRefused, "the printer's rules refuse the value"},
      {kQryErrGeneral, "a general failure"},
      {kQryErrDeviceQuery, "the device query failed"},
      {kQryErrDeviceQueryAccess, "the device query was denied access"},
      {kQryErrDeviceQueryBadEnv, "the device query's environment is wrong"},
      {kQryErrUserMacro, "the user macro refuses it"},
      {kQryErrSettingsFile, "the settings file cannot be used"},
      {kQryErrTerminalServer, "not on a terminal-server session"},
  };
  for (const auto& t : kTexts)
    if (t.code == code) return std::string(t.text) + " (last error " + std::to_string(code) + ")";
  return code < 0 ? "no last error is kept at this level" : "last error " + std::to_string(code);
}

namespace {

// OFFSET=REST of a --word or --text value: the offset (inside a record of
// kLargestRecord bytes, with room for `room` bytes) and the rest.
bool SplitAt(const std::string& text, size_t room, uint64_t* offset, std::string* rest) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || room > kLargestRecord) return false;
  if (!ParseUnsigned(text.substr(0, eq), kLargestRecord - room, offset)) return false;
  *rest = text.substr(eq + 1);
  return true;
}

const std::vector<std::string>& Listed(const Arguments& a, const char* flag) {
  static const std::vector<std::string> none;
  auto it = a.lists.find(flag);
  return it == a.lists.end() ? none : it->second;
}

// The record's extra words and texts, checked (a failure names the bad one);
// `record` (when given) receives them.
int PutExtras(const Arguments& a, std::vector<BYTE>* record) {
  for (const std::string& w : Listed(a, "--word")) {
    uint64_t offset = 0;
    std::string rest;
    uint32_t value = 0;
    if (!SplitAt(w, 4, &offset, &rest) || offset < 4 || !ParseWord32(rest, &value))
      return BadArgument("query status: --word takes OFFSET=VALUE (an offset from 4 to " +
                         std::to_string(kLargestRecord - 4) + ", a 32-bit value), not " + w);
    if (record)
      for (int i = 0; i < 4; ++i) (*record)[offset + i] = static_cast<BYTE>(value >> (8 * i));
  }
  for (const std::string& t : Listed(a, "--text")) {
    uint64_t offset = 0;
    std::string rest;
    const size_t eq = t.find('=');
    const size_t room = eq == std::string::npos ? 0 : t.size() - eq;  // the text and its terminator
    if (!SplitAt(t, room, &offset, &rest) || offset < 4)
      return BadArgument("query status: --text takes OFFSET=TEXT (the text and its end inside the " +
                         std::to_string(kLargestRecord) + "-byte record, from offset 4), not " + t);
    if (record) {
      std::copy(rest.begin(), rest.end(), record->begin() + static_cast<long>(offset));
      (*record)[offset + rest.size()] = 0;
    }
  }
  return 0;
}

}  // namespace

int CheckStatusArguments(const Arguments& a) {
  uint64_t id = 0;
  uint32_t value = 0;
  if (!a.words.empty() && (!ParseUnsigned(a.words[0], 512, &id) || id == 0))
    return BadArgument("query status: ID takes a status id from 1 to 512, not " + a.words[0]);
  if (a.words.size() > 1 && !ParseWord32(a.words[1], &value))
    return BadArgument("query status: VALUE takes a whole number from -2147483648 to 4294967295, not " +
                       a.words[1]);
  const bool extras = a.Has("--revision") || !Listed(a, "--word").empty() || !Listed(a, "--text").empty();
  if (extras && a.words.size() < 2)
    return BadArgument("query status: --revision, --word and --text go with a set (ID VALUE)");
  uint64_t revision = 0;
  if (a.Has("--revision") && (!ParseUnsigned(a.Flag("--revision", ""), 255, &revision) || revision == 0))
    return BadArgument("query status: --revision takes a revision from 1 to 255, not " +
                       a.Flag("--revision", ""));
  return PutExtras(a, nullptr);
}

int QueryStatus(int handle, const std::string&, const Arguments& a) {
  uint64_t id = 0;
  uint32_t value = 0;
  if (const int bad = CheckStatusArguments(a)) return bad;
  if (!a.words.empty()) ParseUnsigned(a.words[0], 512, &id);
  if (a.words.size() > 1) ParseWord32(a.words[1], &value);
  std::vector<BYTE> record(kLargestRecord, 0);
  if (a.words.empty()) {
    BYTE bits[kQryBitmapBytes] = {};
    QryGetSupportBitmap(kQryStatusItems, bits);
    for (DWORD n = 1; n <= kQryBitmapIds; ++n) {
      if (!QryBitTest(bits, n)) continue;
      std::fill(record.begin(), record.end(), 0);
      const int got = KELPDrvGetStatus(handle, static_cast<int>(n), record.data(), 1);
      if (got < 0)
        std::printf("  %3lu: -1 (last error %d)\n", n + 0UL, KELPDrvGetLastError(handle));
      else
        std::printf("  %3lu: %d bytes, value %lu, switch %lu\n", n + 0UL, got, Word(record, 4) + 0UL,
                    Word(record, 28) + 0UL);
    }
    return 0;
  }
  const auto item = static_cast<DWORD>(id);
  if (a.words.size() == 1) {
    const int got = KELPDrvGetStatus(handle, static_cast<int>(item), record.data(), 1);
    std::printf("status %lu: %d, last error %d\n", item + 0UL, got, KELPDrvGetLastError(handle));
    if (got < 0)
      return Failure("query status: item " + std::to_string(item) + " cannot be read (last error " +
                     std::to_string(KELPDrvGetLastError(handle)) + ")");
    PrintRecord(record, got);
    return 0;
  }
  // The item's record as a get of the revision fills it (nothing when the
  // get refuses), with the new value and the extra words and texts.
  uint64_t revision = 1;
  if (a.Has("--revision")) ParseUnsigned(a.Flag("--revision", ""), 255, &revision);
  const int size =
      KELPDrvGetStatus(handle, static_cast<int>(item), record.data(), static_cast<int>(revision));
  if (size < 0) std::fill(record.begin(), record.end(), 0);
  record[0] = static_cast<BYTE>(revision);
  record[1] = record[2] = record[3] = 0;
  if (ValueAtEight(item)) {
    record[8] = static_cast<BYTE>(value);
    record[9] = static_cast<BYTE>(value >> 8);
  } else {
    for (int i = 0; i < 4; ++i) record[4 + i] = static_cast<BYTE>(value >> (8 * i));
  }
  PutExtras(a, &record);
  BYTE changed[64] = {};
  const LONG result =
      QrySetStatusSized(handle, item, record.data(), static_cast<DWORD>(record.size()), changed, 1);
  const int lastError = KELPDrvGetLastError(handle);
  std::printf("set status %lu to %ld: %ld, last error %d: %s\n", item + 0UL,
              static_cast<long>(static_cast<int32_t>(value)), static_cast<long>(result), lastError,
              result < 0 ? ("refused: " + QueryErrorText(lastError)).c_str() : "accepted");
  std::printf("  changed items:");
  int marked = 0;
  for (DWORD n = 1; n <= 512; ++n)
    if (StatMarked(changed, sizeof(changed), n)) std::printf(" %lu", n + 0UL), ++marked;
  std::printf("%s\n", marked ? "" : " none");
  if (result < 0)
    return Failure("query status: setting item " + std::to_string(item) +
                   " was refused: " + QueryErrorText(lastError));
  return 0;
}

}  // namespace kelphost
