// Stand-in of the scanner's profile module. It keeps named scan modes and
// scan areas, turns the current settings into the scan and process
// parameters of a job and of a preview, hands out the user's certification
// and records the imprint texts the jobs report.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "scanner/records/outside_modules.h"
#include "standins/scan_profile/scan_profile_sim.h"

// One shared Profile holds all the state, and the entry points reach it through P(). Mode and area
// calls change the current settings. The pfcMake calls only read them, so a change shows in
// parameters built afterwards, not in blocks already filled. Reports and counts build up until a
// reset, and the KtwProfile calls at the end let a test set or inspect the same state.
#define KTW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Value-initialisation zeroes whatever is not set here, so a built-in mode starts on the flatbed,
// one-sided and with no imprints.
KtwScanSettings Mode(DWORD type, DWORD dpi) {
  KtwScanSettings s{};
  s.image_type = type;
  s.x_dpi = s.y_dpi = dpi;
  s.area = {0, 0, 2100, 2970};  // A4, portrait
  s.preview_dpi = 50;
  return s;
}

struct Profile {
  std::map<std::string, KtwScanSettings> modes;
  std::map<std::string, KtwScanArea> areas;
  KtwScanSettings current{};
  char user[64] = {};
  char password[64] = {};
  std::vector<std::pair<DWORD, std::string>> reports;
  DWORD res_specs = 0;
  bool open = false;

  Profile() { Reset(); }
  // Also run by the constructor, so first use and a later reset start from the same state.
  // Assigning whole maps drops added entries and brings back deleted or renamed ones.
  void Reset() {
    modes = {{"Text", Mode(0, 200)},
             {"Halftone", Mode(1, 200)},
             {"Gray", Mode(2, 150)},
             {"EightColour", Mode(3, 150)},
             {"Colour", Mode(7, 100)}};
    areas = {{"A4", {0, 0, 2100, 2970}}, {"A5", {0, 0, 1480, 2100}}, {"Letter", {0, 0, 2159, 2794}}};
    // Must come after modes is filled: operator[] on a missing name would insert an all-zero mode
    // with 0 dpi.
    current = modes["Colour"];
    std::strcpy(user, "scanuser");
    std::memset(password, 0, sizeof(password));
    reports.clear();
    res_specs = 0;
    open = false;
  }
};

Profile& P() {
  static Profile profile;
  return profile;
}

// A null word gives an empty name. Names are cut at 63 characters, so two that differ only after
// that reach the same entry.
std::string Name(ULONG_PTR word) {
  const char* text = reinterpret_cast<const char*>(word);
  if (!text) return std::string();
  size_t n = 0;
  while (n < 63 && text[n]) ++n;
  return std::string(text, n);
}

// An inch is 254 tenths of a millimetre. The product is taken in 64 bits so it cannot overflow,
// and the division rounds down: 2100 at 200 dpi is 420000 / 254 = 1653.
DWORD Dots(DWORD tenths, DWORD dpi) {
  return static_cast<DWORD>(static_cast<unsigned long long>(tenths) * dpi / 254);
}

// Copies at most room - 1 characters and always ends the text, so room must be at least 1.
void CopyText(char* to, const char* from, size_t room) {
  size_t n = 0;
  while (n + 1 < room && from[n]) ++n;
  std::memcpy(to, from, n);
  to[n] = 0;
}

}  // namespace

KTW_EXPORT DWORD WINAPI pfcOpenProfile(BYTE* open_block, BYTE* device_info, ULONG_PTR argument) {
  if (!open_block || !device_info || !argument) return kKtwProfileBadArgument;
  P().open = true;
  return 0;
}

KTW_EXPORT DWORD WINAPI pfcCloseProfile() {
  P().open = false;
  return 0;
}

KTW_EXPORT DWORD WINAPI pfcMakeScanParam(ScnScanParam* scan) {
  if (!scan) return kKtwProfileBadArgument;
  const KtwScanSettings& s = P().current;
  DWORD* w = scan->w;
  w[scnscan::kTransferMode] = s.transfer_mode;
  w[scnscan::kFeeder] = s.feeder;
  w[scnscan::kSideMode] = s.side_mode;
  w[scnscan::kBackSide] = s.back_side;
  w[scnscan::kDetection] = s.detection;
  w[scnscan::kXResolution] = s.x_dpi;
  w[scnscan::kYResolution] = s.y_dpi;
  // Horizontal values use x_dpi and vertical ones y_dpi, as the two may differ. Each value is
  // rounded down on its own.
  w[scnscan::kLeft] = Dots(s.area.left, s.x_dpi);
  w[scnscan::kTop] = Dots(s.area.top, s.y_dpi);
  w[scnscan::kWidth] = Dots(s.area.width, s.x_dpi);
  w[scnscan::kLength] = Dots(s.area.length, s.y_dpi);
  w[scnscan::kBrightness] = w[scnscan::kThreshold] = w[scnscan::kContrast] = 128;
  w[scnscan::kImageType] = s.image_type;
  w[scnscan::kHalftone] = s.image_type == 1 || s.image_type == 4 ? 99 : 0;
  w[scnscan::kCompression] = s.compression;
  w[scnscan::kReverse] = s.reverse;
  w[scnscan::kByte59] = s.byte59;
  w[scnscan::kReadWhole] = s.read_whole;
  w[scnscan::kReadBudget] = s.read_budget;
  w[scnscan::kReadAmount] = s.read_amount;
  w[scnscan::kPreviewPlanes] = s.preview_planes;
  return 0;
}

KTW_EXPORT DWORD WINAPI pfcMakeProcessParam(ScnProcessParam* process) {
  if (!process) return kKtwProfileBadArgument;
  const KtwScanSettings& s = P().current;
  for (DWORD side = 0; side < 2; ++side) {
    DWORD* block = process->Side(side);
    DWORD enabled = 0;
    for (DWORD i = 0; i < 5; ++i) {
      const KtwImprint& m = s.imprint[side][i];
      // A disabled slot is skipped without moving the others up: with slots 0 and 3 enabled, areas
      // 0 and 3 are filled and the count is 2. Skipped areas keep what the caller's block held.
      if (!m.enabled) continue;
      ++enabled;
      BYTE* area = ScnImprintArea(block, i);
      ScnPutWord(area, scnarea::kEnabled, 1);
      ScnPutWord(area, scnarea::kKind, m.kind);
      // Only kind 0 uses the template field; the counters share the fixed text field.
      CopyText(reinterpret_cast<char*>(area + (m.kind == 0 ? scnarea::kTemplate : scnarea::kFixedText)),
               m.text, scnarea::kTextBytes);
      // Start and step are signed; the cast keeps their bits, so a step of -1 travels as
      // 0xFFFFFFFF.
      ScnPutWord(area, scnarea::kStart, static_cast<DWORD>(m.start));
      ScnPutWord(area, scnarea::kStep, static_cast<DWORD>(m.step));
      ScnPutWord(area, scnarea::kX, m.x);
      ScnPutWord(area, scnarea::kY, m.y);
      area[scnarea::kRed] = m.red;
      area[scnarea::kGreen] = m.green;
      area[scnarea::kBlue] = m.blue;
    }
    // Holds the number of enabled imprints, not just 0 or 1.
    block[scnside::kHasAreas] = enabled;
    block[scnside::kImprintOn] = s.imprint_on[side];
    block[scnside::kFillMode] = s.fill_mode;
  }
  return 0;
}

KTW_EXPORT DWORD WINAPI pfcMakePreviewParam(ScnScanParam* scan, ScnProcessParam* process) {
  if (!scan || !process) return kKtwProfileBadArgument;
  const KtwScanSettings& s = P().current;
  const DWORD dpi = s.preview_dpi ? s.preview_dpi : 50;
  DWORD* w = scan->w;
  w[scnscan::kXResolution] = w[scnscan::kYResolution] = dpi;
  w[scnscan::kLeft] = w[scnscan::kTop] = 0;
  // The preview ignores the current area and covers 297 by 432 mm from the corner: at 50 dpi, 584
  // by 850 pixels.
  w[scnscan::kWidth] = Dots(2970, dpi);
  w[scnscan::kLength] = Dots(4320, dpi);
  // Both blocks get type 7 whatever the current mode, so scan and processing agree.
  w[scnscan::kImageType] = 7;
  process->w[scnproc::kType] = 7;
  process->w[scnproc::kXResolution] = process->w[scnproc::kYResolution] = dpi;
  return 0;
}

// Both buffers need room for 64 bytes.
KTW_EXPORT DWORD WINAPI pfcGetCertification(char* user, char* password) {
  if (!user || !password) return kKtwProfileBadArgument;
  CopyText(user, P().user, 64);
  CopyText(password, P().password, 64);
  return 0;
}

KTW_EXPORT DWORD WINAPI pfcSetResSpec(const BYTE* entry) {
  if (entry) ++P().res_specs;
  return 0;
}

KTW_EXPORT DWORD WINAPI pfcSetEndCounterResult(BYTE* area, DWORD number) {
  if (!area) return kKtwProfileBadArgument;
  char text[scnarea::kTextBytes];
  // The local buffer bounds the copy, so a result text that fills its field is cut and ended
  // before it is stored.
  CopyText(text, reinterpret_cast<const char*>(area + scnarea::kResult), sizeof(text));
  P().reports.emplace_back(number, text);
  return 0;
}

KTW_EXPORT DWORD WINAPI pfcChangeModeProfile(ULONG_PTR name) {
  Profile& p = P();
  auto it = p.modes.find(Name(name));
  if (it == p.modes.end()) return kKtwProfileUnknownName;
  // The current area outlives a mode change, replacing the mode's own: after A5 is set, choosing
  // "Text" gives 200 dpi but still 1480 by 2100.
  const KtwScanArea area = p.current.area;
  p.current = it->second;
  p.current.area = area;
  return 0;
}

KTW_EXPORT DWORD WINAPI pfcAddModeProfile(ULONG_PTR name, ULONG_PTR settings, ULONG_PTR) {
  if (Name(name).empty() || !settings) return kKtwProfileBadArgument;
  // Stores a copy, replacing any mode of that name. The current settings stay as they are until
  // pfcChangeModeProfile selects it.
  P().modes[Name(name)] = *reinterpret_cast<const KtwScanSettings*>(settings);
  return 0;
}

KTW_EXPORT DWORD WINAPI pfcDelModeProfile(ULONG_PTR name) {
  // The current settings are a copy, so deleting the mode they came from leaves them in force.
  return P().modes.erase(Name(name)) ? 0u : static_cast<DWORD>(kKtwProfileUnknownName);
}

KTW_EXPORT DWORD WINAPI pfcRenameModeProfile(ULONG_PTR from, ULONG_PTR to, ULONG_PTR, ULONG_PTR) {
  Profile& p = P();
  auto it = p.modes.find(Name(from));
  if (it == p.modes.end()) return kKtwProfileUnknownName;
  if (Name(to).empty()) return kKtwProfileBadArgument;
  // Copied first because erase invalidates the iterator. Erasing before inserting also lets a mode
  // be renamed to its own name without being lost; an existing target is overwritten.
  const KtwScanSettings s = it->second;
  p.modes.erase(it);
  p.modes[Name(to)] = s;
  return 0;
}

KTW_EXPORT DWORD WINAPI pfcAddScanArea(ULONG_PTR name, ULONG_PTR area) {
  if (Name(name).empty() || !area) return kKtwProfileBadArgument;
  const KtwScanArea a = *reinterpret_cast<const KtwScanArea*>(area);
  if (a.width == 0 || a.length == 0) return kKtwProfileBadArgument;
  P().areas[Name(name)] = a;
  // Only the area changes; resolution and the other current settings stay.
  P().current.area = a;
  return 0;
}

KTW_EXPORT DWORD WINAPI pfcDelScanArea(ULONG_PTR name) {
  return P().areas.erase(Name(name)) ? 0u : static_cast<DWORD>(kKtwProfileUnknownName);
}

KTW_EXPORT DWORD WINAPI pfcRenameScanArea(ULONG_PTR from, ULONG_PTR to) {
  Profile& p = P();
  auto it = p.areas.find(Name(from));
  if (it == p.areas.end()) return kKtwProfileUnknownName;
  if (Name(to).empty()) return kKtwProfileBadArgument;
  const KtwScanArea a = it->second;
  // Same order as in pfcRenameModeProfile, for the same reasons.
  p.areas.erase(it);
  p.areas[Name(to)] = a;
  return 0;
}

// ---- control

KTW_EXPORT void WINAPI KtwProfileGetSettings(KtwScanSettings* settings) {
  if (settings) *settings = P().current;
}

KTW_EXPORT void WINAPI KtwProfileSetSettings(KtwScanSettings* settings) {
  // Replaces everything, area included, without checks; the stored modes are untouched.
  if (settings) P().current = *settings;
}

KTW_EXPORT void WINAPI KtwProfileSetCredentials(const char* user, const char* password) {
  // A null user or password is stored as an empty text.
  CopyText(P().user, user ? user : "", 64);
  CopyText(P().password, password ? password : "", 64);
}

KTW_EXPORT void WINAPI KtwProfileReset() { P().Reset(); }

KTW_EXPORT DWORD WINAPI KtwProfileReportCount() { return static_cast<DWORD>(P().reports.size()); }

// Index counts from 0 in order of arrival. The text buffer needs scnarea::kTextBytes bytes; on
// FALSE nothing is written.
KTW_EXPORT BOOL WINAPI KtwProfileReport(DWORD index, DWORD* area, char* text) {
  if (index >= P().reports.size() || !area || !text) return FALSE;
  *area = P().reports[index].first;
  CopyText(text, P().reports[index].second.c_str(), scnarea::kTextBytes);
  return TRUE;
}

KTW_EXPORT DWORD WINAPI KtwProfileResSpecs() { return P().res_specs; }
