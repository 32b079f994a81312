// Keyword tables of the PJL reply parser.
#pragma once

#include "statusdata/pminfo_tables.h"

namespace quodat {

// Word tables for printer replies, which the parser's Lookup searches from the top for an exact,
// case-sensitive match, giving 0 for a word not listed. Tray numbers here equal those in kHandlers
// and TrayBlock. The punch table works differently: Punch matches a whole group of names against
// it.
inline constexpr NameCode kTrayKeywords[] = {
    {"TRAY1", 3}, {"TRAY2", 4}, {"TRAY3", 5}, {"TRAY4", 6}, {"LCT", 11}, {"BYPASS", 1},
};
// Fifths become percentages, so 3/5 gives 60. An unlisted word also gives 0 and cannot be told
// from END.
inline constexpr NameCode kPaperLevels[] = {
    {"END", 0}, {"1/5", 20}, {"2/5", 40}, {"3/5", 60}, {"4/5", 80}, {"FULL", 100},
};
// Codes may repeat, as 70 does for JPOSTDSRT and JPOSTD, so a code does not lead back to one word.
inline constexpr NameCode kPaperSizes[] = {
    {"A3", 5},           {"A4SRT", 9},        {"A4LONG", 8},      {"A5SRT", 13},      {"A5LONG", 12},
    {"A6", 17},          {"JISB4", 7},        {"JISB5SRT", 11},   {"JISB5LONG", 10},  {"JISB6", 15},
    {"JPOST", 34},       {"LEDGER", 58},      {"LEGAL", 21},      {"LETTERSRT", 23},  {"LETTERLONG", 22},
    {"HALFLETTERS", 27}, {"HALFLETTERL", 26}, {"EXECUTIVES", 25}, {"EXECUTIVEL", 24}, {"FGL", 60},
    {"FOOLSCAP", 62},    {"FOLIO", 28},       {"COM10", 79},      {"MONARCH", 80},    {"C5", 81},
    {"C6", 82},          {"DL", 83},          {"K8", 64},         {"K16SRT", 66},     {"K16LONG", 65},
    {"A3WIDE", 69},      {"JPOSTSRT", 34},    {"JPOSTDLONG", 71}, {"JPOSTDSRT", 70},  {"JPOSTD", 70},
    {"CUSTOM", 2},
};
inline constexpr NameCode kMediaTypes[] = {
    {"PLAIN", 1},
    {"RECYCLED", 2},
    {"SPECIAL", 5},
    {"THICK", 6},
    {"THICK2", 17},
    {"THIN", 20},
    {"TABSTOCK", 8},
    {"TRANSPARENCY", 3},
    {"COLOR", 9},
    {"LETTERHEAD", 10},
    {"PREPRINTED", 11},
    {"PREPUNCHED", 12},
    {"LABELS", 13},
    {"BOND", 14},
    {"CARDSTOCK", 15},
    {"THICKDUPLEXBACKSIDE", 19},
    {"PLAINDUPLEXBACKSIDE", 18},
    {"USED", 35},
    {"USERCOLOR1", 22},
    {"USERCOLOR2", 23},
    {"JPOST", 24},
    {"JPOSTDUPLEXBACKSIDE", 25},
    {"YELLOW", 26},
    {"GREEN", 27},
    {"BLUE", 28},
    {"PURPLE", 29},
    {"IVORY", 30},
    {"ORANGE", 31},
    {"PINK", 32},
    {"RED", 33},
    {"GRAY", 34},
    {"TRANSLUCENT", 4},
    {"GLOSSY", 21},
    {"FILM", 7},
    {"ENVELOPE", 36},
    {"INKJETJPOST", 37},
    {"HGPLAIN", 38},
    {"THICK3", 39},
    {"SPECIAL2", 40},
    {"SPECIAL3", 41},
    {"MIDDLETHICK", 42},
    {"COATED", 43},
    {"THICKDUPLEXBACKSIDE2", 44},
    {"THICKDUPLEXBACKSIDE3", 45},
};
// The -1 of FIRMWARE is no list id: Versions stores that text as a string of the record instead of
// appending an item.
inline constexpr NameCode kVersionEntries[] = {
    {"FIRMWARE", -1}, {"KELP", 15}, {"PCL", 18}, {"POSTSCRIPT", 2}, {"KODL", 1},  {"HPGL2", 12}, {"GL2", 12},
    {"K16", 4},       {"K55", 7},   {"K98", 3},  {"KTIFF", 13},     {"TIFF", 13}, {"PCLXL", 17},
};
inline constexpr NameCode kMemoryUsage[] = {{"USER", 2}, {"PAGE", 1}};
inline constexpr NameCode kImageRotation[] = {{"POSSIBLE", 1}, {"IMPOSSIBLE", 2}};

// Only the first count names are compared. A null name must stay beyond count, since Punch
// compares each one it reads with a std::string.
struct PunchSet {
  const char* names[2];
  int count;
  uint16_t option;
};
inline constexpr PunchSet kPunchSets[] = {
    {{"JP2", nullptr}, 1, 12},   {{"US2", "US3"}, 2, 132},   {{"JP2", "EU4"}, 2, 133},
    {{"NEU4", nullptr}, 1, 134}, {{"EU4", nullptr}, 1, 142},
};

}  // namespace quodat
