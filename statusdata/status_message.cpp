// Localized status messages: strings of the selected language, part lists
// joined from the part names, and the message with its lists put in.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "statusdata/library_state.h"
#include "statusdata/status_codes.h"
#include "statusdata/status_errors.h"

namespace quodat {
namespace {

// Codes whose first list names the cover and whose second the colour.
struct PartGroup {
  int32_t message;
  // Index 0 is the part allowed in list 1 and index 1 the part allowed in list 2: for 40012 these
  // are 19 and 14.
  int32_t groups[2];
};
constexpr PartGroup kPartGroups[] = {
    {40012, {19, 14}}, {40013, {19, 13}}, {40014, {19, 12}}, {40015, {19, 11}},
    {40132, {19, 14}}, {40133, {19, 13}}, {40134, {19, 12}}, {40135, {19, 11}},
};

UINT CodePageOf(LANGID lang) {
  char digits[8] = {};
  // The locale reports its code page as decimal text, such as "1252". A locale without an ANSI
  // code page reports 0, the same value as a failed call, and ResLoadString answers both with
  // kErrLocale.
  if (GetLocaleInfoA(MAKELCID(lang, 0), LOCALE_IDEFAULTANSICODEPAGE, digits, sizeof digits - 1) <= 0)
    return 0;
  return static_cast<UINT>(std::strtoul(digits, nullptr, 10));
}

// The longest prefix of at most `max` bytes that ends on a character boundary.
size_t CharBoundary(const std::string& s, size_t max, UINT cp) {
  if (s.size() <= max) return s.size();
  // The scan has to start at the beginning, because a trail byte alone can look like a lead byte.
  // Two double-byte characters (4 bytes) cut to max 3 give 2.
  size_t i = 0;
  while (i < s.size()) {
    size_t step = IsDBCSLeadByteEx(cp, static_cast<BYTE>(s[i])) && i + 1 < s.size() ? 2 : 1;
    if (i + step > max) break;
    i += step;
  }
  return i;
}

UINT CurrentCodePage() { return CodePageOf(SelectedLanguage()); }

}  // namespace

DWORD ResLoadString(UINT id, char* out, size_t size) {
  if (size) out[0] = 0;
  LANGID lang = SelectedLanguage();
  UINT cp = CodePageOf(lang);
  if (!cp) return kErrLocale;
  // String resources are stored in blocks of 16, numbered from 1. Id 3500 lies in block 219 (3500
  // >> 4 is 218, plus 1) at index 12.
  HRSRC res = FindResourceExA(ModuleHandle, reinterpret_cast<LPCSTR>(RT_STRING),
                              MAKEINTRESOURCEA((id >> 4) + 1), lang);
  if (!res) return kErrMissing;
  auto* p = static_cast<const BYTE*>(LockResource(LoadResource(ModuleHandle, res)));
  DWORD bytes = SizeofResource(ModuleHandle, res);
  if (!p) return kErrMissing;
  const BYTE* end = p + bytes;
  // A block is a run of strings, each a 16-bit character count followed by that many UTF-16 units,
  // so the earlier ones must be stepped over. Both checks against end come before the bytes they
  // cover are read.
  for (UINT i = 0; i <= (id & 15); ++i) {
    if (end - p < 2) return kErrMissing;
    WORD n = 0;
    std::memcpy(&n, p, 2);
    if (static_cast<size_t>(end - p - 2) < static_cast<size_t>(n) * 2) return kErrMissing;
    if (i == (id & 15)) {
      // A count of 0 marks an unused id in the block.
      if (n == 0 || n > 511) return kErrMissing;
      WCHAR wide[512];
      std::memcpy(wide, p + 2, static_cast<size_t>(n) * 2);
      // The first call measures and the second converts. Since n is passed explicitly, no
      // terminator is produced and it is added below.
      int need = WideCharToMultiByte(cp, 0, wide, n, nullptr, 0, nullptr, nullptr);
      if (need <= 0) return kErrMissing;
      std::string ansi(static_cast<size_t>(need), '\0');
      WideCharToMultiByte(cp, 0, wide, n, ansi.data(), need, nullptr, nullptr);
      size_t keep = size ? CharBoundary(ansi, size - 1, cp) : 0;
      if (size) {
        std::memcpy(out, ansi.data(), keep);
        out[keep] = 0;
      }
      return kOk;
    }
    p += 2 + static_cast<size_t>(n) * 2;
  }
  return kErrMissing;
}

// Parts become positions in the part order, which are deduplicated, sorted and used as string ids.
// Parts 14 and 7 have positions 29 and 0, so string 3000 comes before string 3029.
DWORD ResJoinPartNames(const StatusEntries& entries, int n, std::string& out) {
  out.clear();
  Table<uint8_t> order = ResPartOrder();
  std::vector<size_t> positions;
  for (const StatusEntry& e : entries) {
    if (e.part == 0) continue;
    const PartGroup* group = nullptr;
    for (const PartGroup& g : kPartGroups)
      if (g.message == e.message) group = &g;
    // For a grouped message, only the part assigned to list n passes. Other messages put all their
    // parts into every list.
    if (group && (n < 1 || n > 2 || group->groups[n - 1] != e.part)) continue;
    size_t pos = order.count;
    for (size_t i = 0; i < order.count; ++i)
      if (order.rows[i] == e.part) pos = i;
    // One part missing from the order fails the whole list, and out stays empty.
    if (pos == order.count) return kErrMissing;
    if (std::find(positions.begin(), positions.end(), pos) == positions.end()) positions.push_back(pos);
  }
  std::sort(positions.begin(), positions.end());
  char separator[kMessageBytes], name[kMessageBytes];
  // The separator is loaded only when there are names to separate, so a single name does not
  // depend on string 3500.
  if (positions.size() > 1)
    if (DWORD e = ResLoadString(3500, separator, sizeof separator)) return e;
  for (size_t i = 0; i < positions.size(); ++i) {
    if (DWORD e = ResLoadString(static_cast<UINT>(3000 + positions[i]), name, sizeof name)) {
      out.clear();
      return e;
    }
    if (i) out += separator;
    out += name;
  }
  out.resize(CharBoundary(out, 255, CurrentCodePage()));
  return kOk;
}

DWORD ResFormatStatusText(const StatusSource& src, const StatusEntries& entries, int form, char* out,
                          size_t size) {
  if (size) out[0] = 0;
  if (entries.empty() || size == 0) return kErrMissing;
  // The first entry alone decides the message, while the lists draw on the parts of all entries.
  int32_t message = entries.front().message;
  Table<MessageRow> table = ResFindMessageTable(src.kind);
  if (!table.count || (form != 1 && form != 2)) return kErrMissing;
  UINT id = 0;
  for (size_t i = 0; i < table.count && !id; ++i)
    if (table.rows[i].code == message) id = form == 1 ? table.rows[i].short_id : table.rows[i].long_id;
  if (!id) return kErrMissing;
  char pattern[kMessageBytes];
  if (DWORD e = ResLoadString(id, pattern, sizeof pattern)) return e;
  // One byte is kept for the terminator: size 100 gives a limit of 99, and sizes above 512 give
  // 511.
  const size_t limit = std::min(size, static_cast<size_t>(kMessageBytes)) - 1;
  std::string text;
  int list = 1;
  for (const char* p = pattern; *p;) {
    // Only "%s" is replaced, by hand, and any other percent sign is copied as it is. A list that
    // does not fit is left out whole instead of being cut.
    if (p[0] == '%' && p[1] == 's') {
      std::string names;
      ResJoinPartNames(entries, list, names);  // a list that cannot be built stays empty
      if (text.size() + names.size() <= limit) {
        text += names;
        ++list;
      }
      p += 2;
      continue;
    }
    if (text.size() < limit) text += *p;
    ++p;
  }
  text.resize(CharBoundary(text, limit, CurrentCodePage()));
  // The long service-call message names the service code the device reported.
  if (form == 2 && message == 40800) {
    std::string sc = entries.front().text;
    // The text is at most limit bytes long here, so the subtraction cannot wrap; the service code
    // gets whatever room is left.
    text += sc.substr(0, CharBoundary(sc, limit - text.size(), CurrentCodePage()));
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return kOk;
}

}  // namespace quodat
