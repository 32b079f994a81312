// Imprint texts: up to five areas per side that the scan-control library
// prints into the scanned image (a date and time, a fixed text or a page
// counter). Before every library run the job shifts the areas into the
// scanned window, builds their texts and reports them to the profile module.
#include <cstring>

#include "scanner/common/global_block.h"
#include "scanner/common/scan_status.h"
#include "scanner/jobs/job.h"

using namespace scnscan;

namespace {

// Counters run from -99999 to 99999, so their text needs at most six characters and the zero.
constexpr INT kCounterLimit = 99999;
constexpr DWORD kTextChars = scnarea::kTextBytes - 1;  // 263 characters and the zero

// The length of a text field of an area: never beyond its 263 characters,
// whether or not the profile module ended it.
DWORD FieldLength(const BYTE* field) {
  DWORD n = 0;
  while (n < kTextChars && field[n]) ++n;
  return n;
}

// The field (0 year, 1 month, 2 day, 3 hour, 4 minute, 5 second) of a
// template letter, -1 for any other character.
int FieldOf(char c) {
  // Two letters a field, so the position halved gives the field: U stands at 9 and 9 / 2 = 4, the
  // minute, as m is taken by the month.
  static const char kLetters[] = "yYmMdDhHuUsS";
  for (int i = 0; i < 12; ++i)
    if (kLetters[i] == c) return i / 2;
  return -1;
}

DWORD PackEntry(BYTE index, BYTE red, BYTE green, BYTE blue) {
  return DWORD{index} | DWORD{red} << 8 | DWORD{green} << 16 | DWORD{blue} << 24;
}

bool InRange(long long v) { return v >= -kCounterLimit && v <= kCounterLimit; }

}  // namespace

// Pulls a start or step into the range without an error, 120000 becoming 99999; ComputeCounter
// refuses only the resulting value.
INT ScnClampCounter(INT value) {
  return value < -kCounterLimit ? -kCounterLimit : value > kCounterLimit ? kCounterLimit : value;
}

// Works in two passes on a buffer as long as the template: the first finds one run of letters per
// field and blanks it, the second writes the digits into the blanks. out therefore needs room for
// the template's length and the zero, and stays untouched when the template is refused.
DWORD ScnExpandDateTemplate(const char* text, char* out) {
  if (!text || !out) return kScnMissing;
  const DWORD len = static_cast<DWORD>(std::strlen(text));
  if (len == 0) return kScnBadTemplate;
  ScnLockedBlock work = ScnAllocLocked(len + 1ull);
  if (!work.handle) return kScnNoMemory;
  char* w = reinterpret_cast<char*>(work.data);
  LONG start[6], run[6];
  for (int f = 0; f < 6; ++f) start[f] = -1, run[f] = 0;
  DWORD rc = kScnOk;
  for (DWORD i = 0; i < len && rc == kScnOk; ++i) {
    const char c = text[i];
    const int f = FieldOf(c);
    if (f < 0) {
      w[i] = c;
      continue;
    }
    const bool escaped = i > 0 && text[i - 1] == '\\';
    if (start[f] < 0) {
      if (escaped) {
        w[i] = c;
      } else {
        start[f] = static_cast<LONG>(i);
        run[f] = 1;
        w[i] = ' ';
      }
      continue;
    }
    // One run per field: everything since the run began belongs to it.
    for (DWORD k = static_cast<DWORD>(start[f]); k < i; ++k) {
      if (FieldOf(text[k]) == f) continue;
      // A gap in the run is refused, as in YY-YY. A backslash passes if the character after the
      // current one is not of the same field: in YY\Y the last Y stays a letter, while YY\YY is
      // refused.
      const bool next_is_field = i + 1 < len && FieldOf(text[i + 1]) == f;
      if (text[k] == '\\' && !next_is_field) continue;
      rc = kScnBadTemplate;
      break;
    }
    if (rc) break;
    if (escaped) {
      w[i] = c;
    } else {
      ++run[f];
      w[i] = ' ';
    }
  }
  if (rc == kScnOk) {
    // One reading serves all fields, so minute and second cannot come from different moments.
    SYSTEMTIME now;
    GetLocalTime(&now);
    const WORD values[6] = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    for (int f = 0; f < 6; ++f) {
      if (start[f] < 0) continue;
      char digits[16];
      const int n = wsprintfA(digits, f < 3 ? "%d" : "%02d", values[f]);
      // Right-aligned in the run: a short run keeps the last digits.
      LONG pos = start[f] + run[f] - 1;
      // Digits go in from the last place back: year 2031 in YY gives 31, and month 3 in MM gives a
      // blank and 3.
      for (int k = n - 1; k >= 0 && pos >= start[f]; --k, --pos) w[pos] = digits[k];
    }
    DWORD o = 0;
    for (DWORD i = 0; i < len; ++i)
      if (w[i] != '\\') out[o++] = w[i];
    out[o] = 0;
  }
  ScnFreeHandle(&work.handle);
  return rc;
}

// Start and step are clamped, then the page index decides: start 10 and step 2 on sheet 2 side 1
// of a two-sided job have index 3, giving 16 up or 4 down.
DWORD ScnJob::ComputeCounter(BOOL up, INT start, INT step, DWORD sheet, DWORD side, INT* value) {
  if (!value) return kScnMissing;
  start = ScnClampCounter(start);
  step = ScnClampCounter(step);
  DWORD index = 0;
  if (DWORD rc = GetPageIndex(sheet, side, &index)) return rc;
  const long long v = up ? static_cast<long long>(start) + static_cast<long long>(step) * index
                         : static_cast<long long>(start) - static_cast<long long>(step) * index;
  if (!InRange(v)) return kScnCounterRange;
  *value = static_cast<INT>(v);
  return kScnOk;
}

// Kind 0 is a date template, 1 a fixed text, 2 a counter going up and 3 one going down; any other
// kind yields an empty text. A disabled area is left alone.
DWORD ScnJob::BuildImprintText(BYTE* area) {
  if (!area) return kScnMissing;
  if (ScnGetWord(area, scnarea::kEnabled) == 0) return kScnOk;
  char text[scnarea::kTextBytes] = {};
  switch (ScnGetWord(area, scnarea::kKind)) {
    case 0: {
      // The copy gets its own zero, because ScnExpandDateTemplate measures with strlen and the
      // field may fill all 263 characters.
      char pattern[scnarea::kTextBytes];
      const DWORD n = FieldLength(area + scnarea::kTemplate);
      std::memcpy(pattern, area + scnarea::kTemplate, n);
      pattern[n] = 0;
      if (DWORD rc = ScnExpandDateTemplate(pattern, text)) return rc;
      break;
    }
    case 1: {
      const DWORD n = FieldLength(area + scnarea::kFixedText);
      std::memcpy(text, area + scnarea::kFixedText, n);
      break;
    }
    case 2:
    case 3: {
      INT v = 0;
      const BOOL up = ScnGetWord(area, scnarea::kKind) == 2;
      if (DWORD rc = ComputeCounter(up, static_cast<INT>(ScnGetWord(area, scnarea::kStart)),
                                    static_cast<INT>(ScnGetWord(area, scnarea::kStep)), sheet_, side_, &v))
        return rc;
      wsprintfA(text, "%ld", static_cast<LONG>(v));
      break;
    }
    default:
      break;
  }
  std::memcpy(area + scnarea::kResult, text, FieldLength(reinterpret_cast<const BYTE*>(text)) + 1);
  return kScnOk;
}

DWORD ScnJob::ApplyAreas() {
  // The page background for the library: white, or black when reversed.
  const DWORD type = scan_->w[kImageType];
  const bool reverse = process_->w[scnproc::kReverse] == 1;
  DWORD* bg = image_.w + scnproc::kBackground;
  if (type == kScnTypeColour) {
    bg[0] = reverse ? 0 : PackEntry(0, 0xFF, 0xFF, 0xFF);
    bg[1] = 0;
  } else if (type == kScnTypeColour5) {
    // Entry 255 of the palette: two leading words, then two words an entry. The write goes to the
    // process parameters' palette itself, not just to the background.
    DWORD* entry = process_->w + scnproc::kPalette + 2 + 2 * 255;
    entry[0] = reverse ? PackEntry(0xFF, 0, 0, 0) : PackEntry(0xFF, 0xFF, 0xFF, 0xFF);
    entry[1] = 0;
    bg[0] = entry[0];
    bg[1] = entry[1];
  } else {
    const DWORD count = image_.w[scnproc::kPalette];
    const DWORD* palette = image_.w + scnproc::kPalette + 2;
    if (reverse) {
      bg[0] = palette[0];
      bg[1] = palette[1];
    } else if (count) {
      // The first palette word counts the entries: 16 gives last = 15, words 30 and 31. Counts
      // above 256 use entry 255.
      const DWORD last = count > 256 ? 255 : count - 1;
      bg[0] = palette[2 * last];
      bg[1] = palette[2 * last + 1];
    }
  }
  for (DWORD i = 0; i < scnside::kAreaCount; ++i) {
    BYTE* area = ScnImprintArea(side_copy_, i);
    if (ScnGetWord(area, scnarea::kEnabled) == 0) continue;
    // Page position to window position: x 500 with a window starting at 120 becomes 380. The shift
    // is made in side_copy_ itself, so running this twice on one copy would shift twice.
    ScnPutWord(area, scnarea::kX, ScnGetWord(area, scnarea::kX) - scan_->w[kLeft]);
    ScnPutWord(area, scnarea::kY, ScnGetWord(area, scnarea::kY) - scan_->w[kTop]);
    if (DWORD rc = BuildImprintText(area)) return rc;
    counter_result_(area, i);
  }
  // Comes last, when every enabled area has its shifted position and its text.
  return set_motion_(side_copy_);
}

// ---- counter checks of step 1

DWORD ScnFlatbedJob::CheckCounters(DWORD, DWORD) {
  if (side_copy_[scnside::kImprintOn] == 0) return kScnOk;
  for (DWORD i = 0; i < scnside::kAreaCount; ++i) {
    const BYTE* area = ScnImprintArea(side_copy_, i);
    const DWORD kind = ScnGetWord(area, scnarea::kKind);
    if (ScnGetWord(area, scnarea::kEnabled) == 0 || (kind != 2 && kind != 3)) continue;
    if (!InRange(static_cast<INT>(ScnGetWord(area, scnarea::kStart))) ||
        !InRange(static_cast<INT>(ScnGetWord(area, scnarea::kStep))))
      return kScnCounterRange;
  }
  return kScnOk;
}

// Also works out this page's value: with start 99990 and step 5 counting up, a one-sided job
// passes sheet 2 at 99995 and refuses sheet 3 at 100000.
DWORD ScnFeederJob::CheckCounters(DWORD sheet, DWORD side) {
  counters_in_use_ = false;
  if (side_copy_[scnside::kImprintOn] == 0) return kScnOk;
  for (DWORD i = 0; i < scnside::kAreaCount; ++i) {
    const BYTE* area = ScnImprintArea(side_copy_, i);
    const DWORD kind = ScnGetWord(area, scnarea::kKind);
    if (ScnGetWord(area, scnarea::kEnabled) == 0 || (kind != 2 && kind != 3)) continue;
    const auto start = static_cast<INT>(ScnGetWord(area, scnarea::kStart));
    const auto step = static_cast<INT>(ScnGetWord(area, scnarea::kStep));
    if (!InRange(start) || !InRange(step)) return kScnCounterRange;
    counters_in_use_ = true;
    DWORD index = 0;
    if (DWORD rc = GetPageIndex(sheet, side, &index)) return rc;
    // The sheet whose counter would leave the range is refused before it is scanned.
    const long long v = kind == 2 ? start + static_cast<long long>(step) * index
                                  : start - static_cast<long long>(step) * index;
    if (!InRange(v)) return kScnCounterRange;
  }
  return kScnOk;
}

// Checks neither the counter range nor the page; the caller hands in the index. Start 2147483000
// with step 1000 and index 1 passes the top and comes back as 2147483647.
INT ScnFeederJob::CounterValue(BOOL up, INT start, INT step, DWORD index) {
  const long long v = up ? static_cast<long long>(start) + static_cast<long long>(step) * index
                         : static_cast<long long>(start) - static_cast<long long>(step) * index;
  // The value travels in 32 bits: beyond them it stops at the ends.
  return v > 0x7FFFFFFFll ? 0x7FFFFFFF : v < -0x7FFFFFFFll ? -0x7FFFFFFF : static_cast<INT>(v);
}

DWORD ScnFeederJob::CounterText(BOOL up, INT start, INT step, DWORD sheet, DWORD side, char* text) {
  if (!text) return kScnMissing;
  INT v = 0;
  if (DWORD rc = ComputeCounter(up, start, step, sheet, side, &v)) return rc;
  wsprintfA(text, "%ld", static_cast<LONG>(v));
  return kScnOk;
}
