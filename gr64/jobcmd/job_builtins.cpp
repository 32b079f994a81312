// Built-in command functions of the job-command builder: values that no value
// list of the description holds (date and time, names, paths, margins in dots
// of the output resolution, chapter pages, the job texts), and the device-font
// and font-substitution lines.
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/description/compiled_image.h"
#include "common/description/desc_lookups.h"
#include "common/modules/chapter_list.h"
#include "common/optionkeys/option_keys.h"
#include "common/storage/font_list_table.h"
#include "common/storage/font_lists.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "gr64/jobcmd/job_commands.h"
#include "gr64/jobcmd/job_text_table.h"

namespace {

// Matched against the key's specialCode in JobCmdBuiltin. A code without a name here is handed on
// to JobCmdColorProfile.
enum BuiltinCode : UINT64 {
  kDate = 1,
  kMarginScaled = 2,
  kDriverName = 3,
  kIniFileName = 5,
  kLogPath = 6,
  kLogPathDll = 7,
  kStripChars = 8,
  kShiftX = 9,
  kShiftY = 10,
  kChapter = 11,
  kDriverDir = 12,
  kItemText = 13,
};

// UTF-16 text to the ANSI code page, at most `limit` bytes (a double-byte
// character is never split).
std::vector<char> Ansi(const WCHAR* text, size_t chars, size_t limit) {
  std::vector<char> out;
  if (!text || !chars) return out;
  // Two bytes for each UTF-16 unit, and two spare. A failed conversion gives n = 0, so the walk
  // below keeps nothing and the result is empty.
  std::vector<char> all(chars * 2 + 2, 0);
  int n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(chars), all.data(),
                              static_cast<int>(all.size()), nullptr, nullptr);
  size_t keep = 0;
  // Advances by whole characters so that the cut falls between two of them. With a limit of 32 and
  // 31 bytes kept, a double-byte character would end at 33, so the text stops at 31.
  while (keep < static_cast<size_t>(n > 0 ? n : 0)) {
    size_t len = IsDBCSLeadByte(static_cast<BYTE>(all[keep])) ? 2 : 1;
    if (keep + len > limit || keep + len > static_cast<size_t>(n)) break;
    keep += len;
  }
  out.assign(all.begin(), all.begin() + static_cast<long>(keep));
  return out;
}

// The bound lets fixed arrays be measured that are full to the last unit and have no terminator. A
// null pointer counts as length 0.
size_t WideLength(const WCHAR* s, size_t max) {
  size_t n = 0;
  while (s && n < max && s[n]) ++n;
  return n;
}

void AppendAnsi(const DescOptionNode* node, const WCHAR* text, size_t max, size_t limit, JobCmdOut& out) {
  std::vector<char> a = Ansi(text, WideLength(text, max), limit);
  // Empty text skips the node's prefix and suffix as well; JobCmdAppend would write those two
  // around nothing.
  if (!a.empty()) JobCmdAppend(node, a.data(), a.size(), out, true);
}

// value x multiplier x output resolution / (divisor x 1200), negated on request.
void ScaledNumber(DriverContext* ctx, UINT64 value, const DescOptionNode* node, bool negate, JobCmdOut& out) {
  UINT64 mul = 1, div = 1;
  // A node that is not numeric has no scale, and then not even its prefix is written.
  if (!JobCmdScalePair(node, &mul, &div)) return;
  UINT64 res = static_cast<WORD>(OptGetRaw(ctx, opt::kdmDstResolutionW));
  // A resolution of 0 writes nothing.
  if (res == 0) return;
  // Multiplies before dividing to keep the precision; the rest is cut off. With a scale of 1/1 at
  // 600 dpi, 300 becomes 300 x 600 / 1200 = 150. The 32-bit value times two 16-bit factors still
  // fits in 64 bits, and JobCmdScalePair never yields a divisor of 0.
  UINT64 v = static_cast<UINT64>(static_cast<DWORD>(value)) * mul * res / (div * 1200);
  LONG n = static_cast<LONG>(static_cast<DWORD>(v));
  // The sign comes after the division, so a shift has the same size in both directions.
  if (negate) n = -n;
  char text[16];
  int len = std::snprintf(text, sizeof text, "%ld", static_cast<long>(n));
  JobCmdAppend(node, text, static_cast<size_t>(len), out, false);
}

void Date(const DescOptionNode* node, JobCmdOut& out) {
  // One reading of the clock serves the date line and the time, so the two
  // never straddle midnight.
  ENG_TIME_FIELDS t{};
  EngQueryLocalTime(&t);
  char date[32], time[32];
  // The remainders bound the digits of each field, so the text always has twelve characters with
  // its quotation marks, as in "2024/03/07", and fits the array.
  std::snprintf(date, sizeof date, "\"%04u/%02u/%02u\"", t.usYear % 10000u, t.usMonth % 100u, t.usDay % 100u);
  std::snprintf(time, sizeof time, "\"%02u:%02u:%02u\"", t.usHour % 100u, t.usMinute % 100u,
                t.usSecond % 100u);
  // The date is a full line of its own and comes first; the time then goes between the prefix and
  // suffix of the node.
  JobCmdSetLine("DATE", date, out);
  JobCmdAppend(node, time, std::strlen(time), out, false);
}

void DriverName(DriverContext* ctx, const DescOptionNode* node, JobCmdOut& out) {
  // The two names are independent: the driver name gets a fixed line, the printer name the node's
  // own command, and an empty one leaves out its part only.
  const WCHAR* driver = CtxGetDriverName(ctx);
  std::vector<char> d = Ansi(driver, WideLength(driver, MAX_PATH), MAX_PATH);
  if (!d.empty()) {
    out.Put("@PJL SET KELPDRIVERNAME = \"");
    out.PutValue(d.data(), d.size());
    out.Put("\" \r\n");
  }
  const WCHAR* printer = CtxGetPrinterName(ctx);
  std::vector<char> p = Ansi(printer, WideLength(printer, MAX_PATH), MAX_PATH);
  if (!p.empty()) {
    // The name between quotation marks, the marks the function's own.
    const char* prefix = JobCmdPairText(node, 0);
    const char* suffix = JobCmdPairText(node, 1);
    // Put together by hand because JobCmdAppend with value text would turn the enclosing quotation
    // marks into apostrophes. Only the name itself goes through PutValue.
    if (prefix) out.Put(prefix, std::strlen(prefix));
    out.Put("\"");
    out.PutValue(p.data(), p.size());
    out.Put("\"");
    if (suffix) out.Put(suffix, std::strlen(suffix));
  }
}

// The printer-data value "LogFileName" (260 bytes), or empty.
std::vector<char> LogFileName(DriverContext* ctx) {
  WCHAR buffer[131] = {};
  DWORD type = 0, got = 0;
  if (!ctx->printer || GetPrinterDataW(ctx->printer, const_cast<LPWSTR>(TEXT("LogFileName")), &type,
                                       reinterpret_cast<BYTE*>(buffer), 260, &got) != ERROR_SUCCESS)
    return {};
  // 260 bytes are 130 units, and the array has one more. The stored value may lack a terminator,
  // so the last unit is set to end it.
  buffer[130] = 0;
  return Ansi(buffer, WideLength(buffer, 130), MAX_PATH);
}

void StripChars(const OptionKey* key, UINT64 value, const DescOptionNode* node, JobCmdOut& out) {
  // For this function the value is a pointer to narrow text, and the size of the key's type bounds
  // the read.
  if (!value) return;
  const auto* text = reinterpret_cast<const char*>(value);
  UINT size = TblTypeSize(key->typeCode);
  std::vector<char> kept;
  for (UINT i = 0; i < size && text[i]; ++i)
    if (text[i] != '-' && text[i] != '(' && text[i] != ')') kept.push_back(text[i]);
  // "(03)1234-5678" is written as "0312345678". Text made up of these three marks alone writes
  // nothing, prefix and suffix included.
  if (!kept.empty()) JobCmdAppend(node, kept.data(), kept.size(), out, true);
}

void ItemText(DriverContext* ctx, UINT64 value, const DescOptionNode* node, JobCmdOut& out) {
  const DescValueEntry* entry = nullptr;
  for (auto* e = static_cast<const DescValueEntry*>(DescNodeData(node)); e; e = DescEntryNext(e))
    if (DescEntryValueId(e) == static_cast<WORD>(value)) {
      entry = e;
      break;
    }
  const char* own = entry ? DescField<const char*>(entry, offsetof(DescValueEntry, command)) : nullptr;
  // The entry needs a command of its own even if a reloaded text then replaces it; without one
  // nothing is written.
  if (!own) return;
  WCHAR text[kJobTextChars] = {};
  // When the reload fails, the entry's command stands in. It is command text of the description
  // and goes out unchanged, while a reloaded text is written as a value, with quotation marks and
  // control characters replaced.
  if (!JobTextReload(ctx, static_cast<WORD>(value), text)) {
    JobCmdAppend(node, own, std::strlen(own), out, false);
    return;
  }
  std::vector<char> a = Ansi(text, WideLength(text, kJobTextChars - 1), (kJobTextChars - 1) * 2);
  // A reload that succeeds with an empty text still writes the prefix and suffix.
  JobCmdAppend(node, a.empty() ? "" : a.data(), a.size(), out, true);
}

// The chapter entries of the chapter-page feature module: the list the
// context holds (loaded with the stored settings while chapter pages are on).
bool ModuleChapterEntry(DriverContext* ctx, int index, JobCmdChapterEntry* entry) {
  // Has the shape of a JobCmdChapterSource, so JobCmdChapterLines can call it by index; false
  // means there is no such entry and ends its loops.
  const UcfChapterEntry* e = UcfChapterEntryAt(ctx, index);
  if (!e) return false;
  entry->page = static_cast<WORD>(e->page);
  entry->tray = static_cast<WORD>(e->tray);
  entry->kind = e->kind;
  entry->copyMode = e->print;
  static_assert(sizeof entry->range == sizeof e->rangeText, "the range texts are alike");
  std::memcpy(entry->range, e->rangeText, sizeof entry->range);
  return true;
}

// Chapter pages print as the switch says while the list holds an entry; the
// switch stays as the user set it, and a list without one prints as off.
void Chapter(DriverContext* ctx, UINT64 value, const DescOptionNode* node, JobCmdOut& out) {
  const int count = static_cast<int>(OptGetRaw(ctx, opt::wdmChapterNum));
  JobCmdChapterEntry first{};
  // The order matters: entry 0 is asked for only when the count is above 0, and its page is read
  // only after it was filled. A first page of 0 also counts as off.
  const bool on = value != 0 && count > 0 && ModuleChapterEntry(ctx, 0, &first) && first.page != 0;
  const void* data = DescNodeData(node);
  const char* text = data ? DescField<const char*>(data, on ? offsetof(DescBooleanData, trueCommand)
                                                            : offsetof(DescBooleanData, falseCommand))
                          : nullptr;
  if (text) JobCmdAppend(node, text, std::strlen(text), out, false);
  if (!on) return;
  int trayMax = static_cast<int>(OptGetRaw(ctx, opt::wdmChapterTrayMax));
  // Without a tray maximum the switch has already been written as on, but no chapter lines follow.
  if (trayMax <= 0) return;
  JobCmdChapterLines(ctx, ModuleChapterEntry, count, trayMax, OptGetRaw(ctx, opt::kdmFuncSelectDuplex) != 0,
                     out);
}

// Reads a decimal number as the C library's atoi does: blanks and a sign.
LONG ReadNumber(const WCHAR*& p) {
  while (*p == ' ' || *p == '\t') ++p;
  bool neg = false;
  if (*p == '-' || *p == '+') neg = *p++ == '-';
  LONG v = 0;
  while (*p >= '0' && *p <= '9') {
    // From nine digits on, further digits are skipped but not added. The largest result is
    // 999999999, which cannot overflow a LONG.
    if (v < 100000000) v = v * 10 + (*p - '0');
    ++p;
  }
  // The reference p is left behind the last digit, so the caller's pointer has moved on.
  return neg ? -v : v;
}

}  // namespace

// Gives other sources the same conversion: maxChars bounds the units read, limitBytes the bytes
// returned.
std::vector<char> JobCmdAnsiText(const WCHAR* text, size_t maxChars, size_t limitBytes) {
  return Ansi(text, WideLength(text, maxChars), limitBytes);
}

// TRUE means that the option is dealt with, even if nothing was written, and keeps JobCmdOption
// from formatting the value a second time by the node's kind.
BOOL JobCmdBuiltin(DriverContext* ctx, const OptionKey* key, UINT64 value, const DescOptionNode* node,
                   JobCmdOut& out) {
  switch (key->specialCode) {
    case kDate:
      Date(node, out);
      return TRUE;
    case kMarginScaled:
      ScaledNumber(ctx, value, node, false, out);
      return TRUE;
    case kShiftX: {
      auto dir = OptGetRaw(ctx, opt::kdmShiftDir);
      // Directions 2 and 4 negate X, and 3 and 4 negate Y. In direction 4 a shift of 150 dots is
      // therefore written as -150 on both axes.
      ScaledNumber(ctx, value, node, dir == 2 || dir == 4, out);
      return TRUE;
    }
    case kShiftY: {
      auto dir = OptGetRaw(ctx, opt::kdmShiftDir);
      ScaledNumber(ctx, value, node, dir == 3 || dir == 4, out);
      return TRUE;
    }
    case kDriverName:
      DriverName(ctx, node, out);
      return TRUE;
    case kIniFileName:
      // Without a work area the path is null, and AppendAnsi then writes nothing.
      AppendAnsi(node, ctx->work ? ctx->work->modelIniPath : nullptr, kPathChars, MAX_PATH, out);
      return TRUE;
    case kLogPath: {
      std::vector<char> path = LogFileName(ctx);
      if (!path.empty()) JobCmdAppend(node, path.data(), path.size(), out, true);
      return TRUE;
    }
    case kLogPathDll: {
      std::vector<char> path = LogFileName(ctx);
      // Overwrites the last three bytes in place, so "job.log" becomes "job.DLL". A name of three
      // bytes or fewer is left as it is.
      if (path.size() > 3) std::memcpy(path.data() + path.size() - 3, "DLL", 3);
      if (!path.empty()) JobCmdAppend(node, path.data(), path.size(), out, true);
      return TRUE;
    }
    case kStripChars:
      StripChars(key, value, node, out);
      return TRUE;
    case kChapter:
      Chapter(ctx, value, node, out);
      return TRUE;
    case kDriverDir: {
      WCHAR dir[MAX_PATH] = {};
      SysJoinDriverDir(dir, MAX_PATH, TEXT(""), ctx->printer);
      AppendAnsi(node, dir, MAX_PATH, MAX_PATH, out);
      return TRUE;
    }
    case kItemText:
      ItemText(ctx, value, node, out);
      return TRUE;
    default:
      // Here the result depends on JobCmdColorProfile: FALSE sends JobCmdOption on to the ordinary
      // formatting by kind.
      return JobCmdColorProfile(ctx, key, value, node, out);
  }
}

void JobCmdDeviceFontLine(DriverContext* ctx, JobCmdOut& out) {
  DWORD count = 0;
  auto* fonts =
      static_cast<const DeviceFontEntry*>(StoreFontListOf(ctx, ctx->settings, FontList::Device, &count));
  LONG stated = static_cast<LONG>(OptGetRaw(ctx, opt::kdmDeviceFontNum));
  // Both the list and the count key must be there; if either is missing, the line is left out
  // entirely.
  if (!fonts || stated <= 0) return;
  // The count key may claim more records than the list holds.
  if (static_cast<DWORD>(stated) < count) count = static_cast<DWORD>(stated);
  int start = out.position;
  out.Put("@PJL SET DEVFONTID = \"");
  for (DWORD i = 0; i < count; ++i) {
    WORD id = static_cast<WORD>(fonts[i].id & 0xFFFF);
    // An id whose low 16 bits are 0xFFFF is left out of the line.
    if (id == 0xFFFF) continue;
    // Each font gives "id+name/". Ids 5 and 7 with the names Arial and Courier make
    // "5+Arial/7+Courier" once the last slash is replaced.
    out.PutNumber(id);
    out.Put("+");
    std::vector<char> name = Ansi(fonts[i].name, WideLength(fonts[i].name, 32), 32);
    out.PutValue(name.data(), name.size());
    out.Put("/");
  }
  // The closing quotation mark takes the place of the last character written.
  if (out.position > start) {
    // Stepping back works in the counting pass too, since only the position moves, so both passes
    // arrive at the same length.
    out.position -= 1;
    out.Put("\" \r\n");
  }
}

void JobCmdSubstTableLine(DriverContext* ctx, const DescOptionNode* node, UINT64 value, JobCmdOut& out) {
  const DescValueEntry* entry = nullptr;
  for (auto* e = static_cast<const DescValueEntry*>(DescNodeData(node)); e; e = DescEntryNext(e))
    if (DescEntryValueId(e) == static_cast<WORD>(value)) {
      entry = e;
      break;
    }
  // The chosen entry is read as a font table entry here; a count of 0 in it means that no
  // substitution line is wanted.
  if (!entry || DescField<int32_t>(entry, offsetof(DescFontTableEntry, count)) == 0) return;
  DWORD count = 0;
  auto* table =
      static_cast<const FontSubstEntry*>(StoreFontListOf(ctx, ctx->settings, FontList::Subst, &count));
  LONG stated = static_cast<LONG>(OptGetRaw(ctx, opt::kdmFontTableNum));
  if (!table || stated <= 0) return;
  // The smaller of the two counts bounds the loop, so it does not read past the list.
  if (static_cast<DWORD>(stated) < count) count = static_cast<DWORD>(stated);
  int start = out.position;
  out.Put("@PJL SET SUBFONTTABLE = \"");
  for (DWORD i = 0; i < count; ++i) {
    std::vector<char> face = Ansi(table[i].first, WideLength(table[i].first, 32), 32);
    std::vector<char> device = Ansi(table[i].second, WideLength(table[i].second, 32), 32);
    // Each pair is written as "first+second/", the names cut to 32 bytes and cleaned one by one,
    // while the separators go out as they are.
    out.PutValue(face.data(), face.size());
    out.Put("+");
    out.PutValue(device.data(), device.size());
    out.Put("/");
  }
  if (out.position > start) {
    out.position -= 1;
    out.Put("\" \r\n");
  }
}

// Works in two passes over the source: the first numbers the distinct trays and writes their
// lines, the second writes the lines of each entry and refers to trays by those numbers. The
// source must give the same entries both times.
void JobCmdChapterLines(DriverContext* ctx, JobCmdChapterSource source, int count, int trayMax, bool duplex,
                        JobCmdOut& out) {
  struct Tray {
    WORD value;
    BYTE duplexMark;
  };
  // Distinct tray values in order of first use; index + 1 is the number in CHAPTERPRINTTRAY and
  // CHAPTERPRINTDUPLEX.
  std::vector<Tray> trays;
  for (int n = 0; n < count; ++n) {
    JobCmdChapterEntry e{};
    if (!source(ctx, n, &e)) break;
    // Entries of other kinds become BREAK lines below and use no tray.
    if (e.kind != 0 && e.kind != 3) continue;
    auto it = trays.begin();
    for (; it != trays.end() && it->value != e.tray; ++it) {
    }
    if (it == trays.end()) {
      // Once trayMax trays are listed, a new one is not added, but later entries can still change
      // the marks of those listed.
      if (static_cast<int>(trays.size()) < trayMax) trays.push_back(Tray{e.tray, e.copyMode});
    } else if (e.copyMode) {
      // The last copy mode that is not 0 wins for a tray; a later 0 leaves the mark alone.
      it->duplexMark = e.copyMode;
    }
  }
  char name[48], value[48];
  for (size_t k = 0; k < trays.size(); ++k) {
    // A tray without a command text loses only this line. Its duplex line is still written and its
    // number stays taken, so the numbers of the others do not shift.
    if (const char* text = JobCmdValueText(ctx, opt::wdmChapterTray, trays[k].value)) {
      std::snprintf(name, sizeof name, "CHAPTERPRINTTRAY%zu", k + 1);
      JobCmdSetLine(name, text, out);
    }
    std::snprintf(name, sizeof name, "CHAPTERPRINTDUPLEX%zu", k + 1);
    // ON needs both the duplex setting of the job and the mark 1; a mark of 2 gives OFF.
    JobCmdSetLine(name, duplex && trays[k].duplexMark == 1 ? "ON" : "OFF", out);
  }
  auto trayPosition = [&](WORD tray) {
    for (size_t k = 0; k < trays.size(); ++k)
      if (trays[k].value == tray) return k + 1;
    // A tray left out at the limit gets the number after the last one listed.
    return trays.size() + 1;
  };
  for (int n = 0; n < count; ++n) {
    JobCmdChapterEntry e{};
    if (!source(ctx, n, &e)) break;
    // Counts every entry, breaks included, so the numbers follow the positions in the list.
    int pos = n + 1;
    if (e.kind != 3) {
      std::snprintf(name, sizeof name, "CHAPTERPAGENUMBER%d", pos);
      std::snprintf(value, sizeof value, "%d", static_cast<int>(e.page));
      JobCmdSetLine(name, value, out);
    }
    if (e.kind == 3) {
      // The range was copied without a check for a terminator; this one bounds the scans below.
      e.range[15] = 0;
      const WCHAR* p = e.range;
      LONG first = ReadNumber(p);
      // A range without a hyphen is a single page: "5" gives 5 and 5, and "3-7" gives 3 and 7.
      LONG last = first;
      const WCHAR* dash = std::char_traits<WCHAR>::find(e.range, std::char_traits<WCHAR>::length(e.range),
                                                        static_cast<WCHAR>('-'));
      if (dash) {
        const WCHAR* q = dash + 1;
        last = ReadNumber(q);
      }
      std::snprintf(name, sizeof name, "CHAPTERPAGESTART%d", pos);
      std::snprintf(value, sizeof value, "%ld", static_cast<long>(first));
      JobCmdSetLine(name, value, out);
      std::snprintf(name, sizeof name, "CHAPTERPAGEEND%d", pos);
      std::snprintf(value, sizeof value, "%ld", static_cast<long>(last));
      JobCmdSetLine(name, value, out);
      std::snprintf(name, sizeof name, "CHAPTERPAGETRAY%d", pos);
      std::snprintf(value, sizeof value, "CHAPTERPRINTTRAY%zu", trayPosition(e.tray));
      JobCmdSetLine(name, value, out);
    } else if (e.kind == 0) {
      std::snprintf(name, sizeof name, "CHAPTERPAGE%d", pos);
      // Copy modes 1 and 2 both print the chapter page as a copy; any other prints it blank.
      JobCmdSetLine(name, e.copyMode == 1 || e.copyMode == 2 ? "COPY" : "BLANK", out);
      std::snprintf(name, sizeof name, "CHAPTERPAGETRAY%d", pos);
      std::snprintf(value, sizeof value, "CHAPTERPRINTTRAY%zu", trayPosition(e.tray));
      JobCmdSetLine(name, value, out);
    } else {
      std::snprintf(name, sizeof name, "CHAPTERPAGE%d", pos);
      JobCmdSetLine(name, "BREAK", out);
    }
  }
}
