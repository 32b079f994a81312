// Fixed tables of the device-management conversion: display names, media
// bits, paper sizes by dimensions and device option codes.
#pragma once

#include <cstdint>

namespace quodat {

// Lookup rows that turn the names, status bits, codes and sizes of a device-management record into
// the numbers of the extended record. The row types come first, then two marker values, then the
// tables themselves. The converter scans them from the top with plain loops, so nothing has to be
// sorted, but in a search by name or by paper size the first matching row wins. The result of a
// failed lookup is chosen by the searching code and not stored here.
struct NameCode {
  const char* name;
  int code;
};
// A row applies when kind equals the low 16 bits of the device kind and the status word shares at
// least one bit with mask, so a two-bit mask still adds a single status. A suppressible row is
// passed over when the top bit of the device kind is set.
struct StatusBit {
  uint16_t kind;
  uint32_t mask;
  uint32_t code;
  bool suppressible;
};
// Orientation counts: 210 by 297 gives code 8, 297 by 210 gives code 9.
struct PaperDim {
  uint32_t width;
  uint32_t height;
  int16_t code;
};
// The from value is compared as a whole, even where it looks like a bit.
struct CodeMap {
  uint32_t from;
  uint16_t to;
};

// As an unsigned code this is 0xFFFFFF02, and a status item keeps 0xFF02 of it in code16.
constexpr uint32_t kNoResponseCode = static_cast<uint32_t>(-254);
constexpr uint32_t kNotGiven = 0xFFFFFFFFu;

// For each kind, bit 27 yields the no-response code and cannot be suppressed; the other rows can.
inline constexpr StatusBit kStatusBits[] = {
    {1, 0x8000000, kNoResponseCode, false}, {1, 0x80, 10003, true},      {1, 0x400000, 10023, true},
    {8, 0x8000000, kNoResponseCode, false}, {8, 0x8, 10003, true},       {8, 0x200004, 510023, true},
    {4, 0x8000000, kNoResponseCode, false}, {4, 0x8, 10003, true},       {4, 0x200004, 610023, true},
    {2, 0x8000000, kNoResponseCode, false}, {2, 0x200100, 410023, true},
};

// Different names may share a code. ConvertPrinter tests for codes 1 and 2 to fill the version
// texts, so those two cannot be renumbered here alone.
inline constexpr NameCode kEmulationNames[] = {
    {"KODL", 1},
    {"KELP", 15},
    {"Adobe PostScript 3", 2},
    {"PCL5c", 18},
    {"KP-GL/2", 12},
    {"ESC/P", 4},
    {"IBM5577", 7},
    {"PC-PR201H", 3},
    {"TIFF", 13},
    {"PCL 5e Emulation", 16},
    {"PCL 6 Emulation", 17},
    {"PCL XL Emulation", 17},
    {"PCL 5c Emulation", 18},
};

inline constexpr NameCode kTrayNames[] = {
    {"Tray 1", 3}, {"Tray 2", 4}, {"Tray 3", 5}, {"Tray 4", 6}, {"Tray 3 (LCT)", 11}, {"Bypass Tray", 1},
};

inline constexpr NameCode kBinNames[] = {
    {"Internal Tray", 1}, {"External Tray", 34}, {"Finisher Shift Tray 1", 5}, {"Finisher Shift Tray 2", 4},
    {"Left Tray 1", 38},  {"Left Tray 2", 39},   {"Finisher Shift Tray", 4},   {"Finisher Booklet Tray", 27},
};

inline constexpr CodeMap kMediaBits[] = {
    {1, 1},       {2, 2},       {4, 5},        {8, 9},        {16, 10},      {32, 11},
    {64, 12},     {128, 13},    {256, 14},     {512, 15},     {1024, 8},     {2048, 3},
    {4096, 6},    {8192, 18},   {16384, 19},   {32768, 20},   {65536, 21},   {131072, 4},
    {262144, 35}, {524288, 22}, {1048576, 23}, {2097152, 24}, {4194304, 25},
};

// ResPrnInfoExToPrnInfo looks for several of the right-hand numbers as literals, so change both
// places together: 465 becomes option 33, which sets 0x800 there.
inline constexpr CodeMap kDeviceOptionCodes[] = {
    {458, 101}, {459, 102}, {460, 104}, {462, 1},   {464, 4},   {465, 33}, {466, 12},
    {467, 132}, {468, 133}, {469, 134}, {537, 142}, {470, 204}, {471, 26}, {473, 3},
};

// Rows without a width sit at the end and are matched by exact height, so an unknown width with
// height 297 gives 260.
inline constexpr PaperDim kPaperDims[] = {
    {1189, 841, 90},       {841, 594, 91},        {594, 841, 88},        {594, 420, 72},
    {420, 594, 86},        {420, 297, 5},         {297, 420, 4},         {1030, 728, 92},
    {728, 515, 93},        {515, 728, 89},        {515, 364, 73},        {364, 515, 87},
    {364, 257, 7},         {257, 364, 6},         {297, 210, 9},         {210, 297, 8},
    {257, 182, 11},        {182, 257, 10},        {210, 148, 13},        {148, 210, 12},
    {148, 105, 17},        {105, 148, 16},        {182, 128, 15},        {128, 182, 14},
    {148, 100, 34},        {431, 279, 58},        {279, 431, 57},        {355, 215, 21},
    {215, 355, 20},        {279, 215, 23},        {215, 279, 22},        {215, 139, 27},
    {139, 215, 26},        {266, 184, 25},        {184, 266, 24},        {330, 203, 60},
    {330, 215, 62},        {330, 209, 28},        {241, 104, 53},        {104, 241, 79},
    {190, 98, 52},         {98, 190, 80},         {229, 162, 31},        {162, 229, 81},
    {162, 114, 33},        {114, 162, 82},        {220, 110, 32},        {110, 220, 83},
    {390, 267, 64},        {267, 195, 66},        {195, 267, 65},        {304, 228, 103},
    {457, 304, 69},        {304, 457, 76},        {609, 457, 104},       {457, 609, 105},
    {863, 558, 106},       {558, 863, 107},       {914, 609, 108},       {609, 914, 109},
    {1066, 762, 110},      {1117, 863, 111},      {1219, 914, 112},      {148, 100, 34},
    {148, 200, 71},        {200, 148, 70},        {558, 431, 75},        {431, 558, 74},
    {kNotGiven, 841, 257}, {kNotGiven, 594, 258}, {kNotGiven, 420, 259}, {kNotGiven, 297, 260},
    {kNotGiven, 210, 261}, {kNotGiven, 728, 270}, {kNotGiven, 515, 271}, {kNotGiven, 364, 272},
    {kNotGiven, 257, 273}, {kNotGiven, 215, 274}, {kNotGiven, 228, 275}, {kNotGiven, 279, 276},
    {kNotGiven, 304, 277}, {kNotGiven, 431, 278}, {kNotGiven, 457, 279}, {kNotGiven, 558, 280},
    {kNotGiven, 609, 281}, {kNotGiven, 762, 282}, {kNotGiven, 863, 283}, {kNotGiven, 914, 284},
};

}  // namespace quodat
