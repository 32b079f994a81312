// Status items that define and choose stamps and the copy-guard pattern:
// the stamp definition (16), edited in the working stamp entry 256 of the
// model INI's stamp list, the stamp selection (17) and the copy guard (55).
#include <cstring>
#include <vector>

#include "common/context/driver_context.h"
#include "common/lists/stamps.h"
#include "common/lookup/key_value_sets.h"
#include "common/lookup/value_ranges.h"
#include "common/optionkeys/option_keys.h"
#include "common/optionkeys/snapshots.h"
#include "common/sys/file_utils.h"
#include "common/tables/option_ids.h"
#include "common/text/text_convert.h"
#include "exclude/helpers/query_helpers.h"
#include "exclude/query/query_session.h"
#include "exclude/query/query_support.h"
#include "exclude/status/items_support.h"
#include "exclude/status/status_session.h"

namespace {

constexpr int kWorkingStamp = 256;
constexpr DWORD kCapTwoPlane = 77, kCapStampOrder = 78, kCapStamps = 32, kCapCopyGuard = 84;
constexpr int kPathChars = 260;

DriverContext* C(StatusCall& c) { return c.ctx; }
DWORD Raw(StatusCall& c, WORD o) { return StatRaw(c.ctx, o); }
void Put(StatusCall& c, WORD o, DWORD v) { StatStore(c.ctx, o, v); }
bool Allowed(StatusCall& c, WORD o, DWORD v) { return StatAllowed(c.ctx, o, v) == 1; }
bool InSet(WORD o, DWORD v) { return TblKeyAllowsValue(o, static_cast<int32_t>(v)); }
bool RevisionOk(StatusCall& c) { return StatRevisionAllowed(c.id, c.revision, StatLevel(c)) != 0; }
int Refuse(StatusCall& c, LONG error) {
  StatSetError(c, error);
  return -1;
}
int Ok(StatusCall&) { return 1; }

// The colour table of the stamp colours: id, red, green, blue.
struct WaterMarkColor {
  DWORD id;
  BYTE r, g, b;
};
constexpr WaterMarkColor kColors[] = {{0, 0, 0, 0},     {1, 255, 0, 0},   {2, 0, 255, 0},  {3, 0, 0, 255},
                                      {4, 0, 255, 255}, {5, 255, 0, 255}, {6, 255, 255, 0}};
const WaterMarkColor* FindColor(DWORD id) {
  for (const WaterMarkColor& c : kColors)
    if (c.id == id) return &c;
  return nullptr;
}

// --- 16 stamp definition -----------------------------------------------------------------

enum StampKind : DWORD { kText = 1, kBitmap = 2, kOverlay = 3, kPattern = 128 };
constexpr UINT kSKind = 4, kSPos = 8, kSOpaque = 12, kSPages = 16, kSStyle = 20, kSEffect = 24, kSColor = 28,
               kSDensity = 32, kSSize = 36, kSAngle = 40, kSText = 44, kSFont = 77, kSPath = 109,
               kSPitch = 372, kSTextPattern = 376, kSTilePattern = 380, kSTileColor = 384,
               kSTileDensity = 388, kSTileMask = 392, kSFlags = 396, kSSecret = 400, kSReserved = 404,
               kSTwoPlane = 412, kSOrder = 416;
constexpr UINT kSTextSlot = 33, kSFontSlot = 32, kSPathSlot = 260;
constexpr DWORD kPatternPathMax = 32;
constexpr DWORD kFuncPatternStamp = 2;  // KELPAPIFunc1 bit 1
constexpr DWORD kLevelPattern = 3;

struct StampRecord {
  DWORD kind, pos, opaque, pages, style, effect, color, density, size, angle;
  char text[kSTextSlot], font[kSFontSlot], path[kSPathSlot];
  DWORD pitch, textPattern, tilePattern, tileColor, tileDensity, tileMask, flags, secret, twoPlane, order;
};

StampRecord ReadStamp(StatusCall& c) {
  StampRecord s{};
  s.kind = StatGetU32(c, kSKind);
  s.pos = StatGetU32(c, kSPos);
  s.opaque = StatGetU32(c, kSOpaque);
  s.pages = StatGetU32(c, kSPages);
  s.style = StatGetU32(c, kSStyle);
  s.effect = StatGetU32(c, kSEffect);
  s.color = StatGetU32(c, kSColor);
  s.density = StatGetU32(c, kSDensity);
  s.size = StatGetU32(c, kSSize);
  s.angle = StatGetU32(c, kSAngle);
  StatGetText(c, kSText, kSTextSlot, s.text);
  StatGetText(c, kSFont, kSFontSlot, s.font);
  StatGetText(c, kSPath, kSPathSlot, s.path);
  s.pitch = StatGetU32(c, kSPitch);
  s.textPattern = StatGetU32(c, kSTextPattern);
  s.tilePattern = StatGetU32(c, kSTilePattern);
  s.tileColor = StatGetU32(c, kSTileColor);
  s.tileDensity = StatGetU32(c, kSTileDensity);
  s.tileMask = StatGetU32(c, kSTileMask);
  s.flags = StatGetU32(c, kSFlags);
  s.secret = StatGetU32(c, kSSecret);
  s.twoPlane = StatGetU32(c, kSTwoPlane);
  s.order = StatGetU32(c, kSOrder);
  return s;
}

// The kinds capability 77 names as offering two-plane printing.
bool TwoPlaneOffered(StatusCall& c, DWORD kind) { return StatCapListHas(c, kCapTwoPlane, kind); }

// A usable stamp file: a bitmap with a 40-byte info header (kind 2) or an
// existing "kpo" overlay (kind 3), both by absolute path.
bool StampFileUsable(const char* path, DWORD kind) {
  WCHAR wide[kPathChars + 1] = {};
  StrAnsiToWide(wide, path, kPathChars);
  if (!StrIsAbsolutePath(wide)) return false;
  if (kind == kOverlay) return SysFileExists(wide) && StatHasExtension(path, "kpo");
  HANDLE f = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  BYTE head[18] = {};
  DWORD read = 0;
  const BOOL ok = ReadFile(f, head, sizeof head, &read, nullptr);
  CloseHandle(f);
  if (!ok || read < sizeof head || head[0] != 'B' || head[1] != 'M') return false;
  const DWORD infoSize = head[14] | (head[15] << 8) | (head[16] << 16) | (static_cast<DWORD>(head[17]) << 24);
  return infoSize == 40;
}

void PutColor(StatusCall& c, WORD colorKey, WORD r, WORD g, WORD b, DWORD id) {
  Put(c, colorKey, id);
  if (const WaterMarkColor* k = FindColor(id)) {
    Put(c, r, k->r);
    Put(c, g, k->g);
    Put(c, b, k->b);
  }
}

int StampApply(StatusCall& c) {
  if (!RevisionOk(c)) return -1;
  StampRecord s = ReadStamp(c);
  const bool twoPlane =
      c.revision >= 3 && (s.kind == kText || s.kind == kBitmap) && TwoPlaneOffered(c, s.kind);
  if (!InSet(opt::kdmWmKind, s.kind)) return -1;
  if (s.kind == kPattern &&
      (StatLevel(c) < kLevelPattern || c.revision < 2 || !QryApiFuncMask(C(c), kFuncPatternStamp)))
    return -1;
  const bool textStamp = s.kind == kText || (s.kind == kPattern && s.text[0]);
  StatSetOptionText(C(c), opt::wdmWmChar, "");
  StatSetOptionText(C(c), opt::wdmWmImage, "");
  if ((s.kind == kText || s.kind == kBitmap || textStamp) && !InSet(opt::wdmWmPosi, s.pos)) return -1;
  if ((s.kind <= kOverlay || textStamp) && s.opaque > 1) return -1;
  if (s.pages > 1) return -1;
  if (s.kind == kText || textStamp) {
    if (!InSet(opt::wdmWmFontStyle, s.style) || !InSet(opt::wdmWmEffect, s.effect)) return -1;
    if (s.kind == kText && c.revision >= 3 && twoPlane) {
      s.color = 0;
      StatPutU32(c, kSColor, 0);
    } else if (s.kind == kText && !InSet(opt::wdmWmColor, s.color)) {
      return -1;
    }
    if (s.kind == kPattern && s.color != 0 && s.color != 4 && s.color != 5) return -1;
    if (s.density > 100) return -1;
  }
  if ((s.kind == kText || textStamp) && (s.size < 6 || s.size > 999)) return -1;
  if (s.kind == kBitmap && (s.size < 30 || s.size > 999)) return -1;
  if (s.kind == kText || textStamp) {
    if (s.angle >= 360) return -1;
    if (s.kind == kText && !s.text[0]) return -1;
    if (!s.font[0]) return -1;
    if (!StatFontInstalled(s.font)) return Refuse(c, kStatErrFont);
  }
  if ((s.kind == kBitmap || s.kind == kOverlay) && (!s.path[0] || !StampFileUsable(s.path, s.kind)))
    return Refuse(c, kStatErrFile);
  if (s.kind == kPattern && std::strlen(s.path) > kPatternPathMax) return -1;
  if ((s.kind == kText || textStamp) && s.angle != 0 && s.pos != 0 && s.pos != 64) return -1;
  if (textStamp && s.kind == kPattern) {
    if (s.pitch >= 1000 || !InSet(opt::wdmWmTextPattern, s.textPattern) ||
        !InSet(opt::wdmWmTilePattern, s.tilePattern) || !InSet(opt::wdmWmTileColor, s.tileColor) ||
        !InSet(opt::wdmWmTileMask, s.tileMask) || s.tileDensity > 100)
      return -1;
  }
  if (s.kind == kPattern && !InSet(opt::wdmWmSecretPattern, s.secret)) return -1;
  const bool order = c.revision >= 3 && StatCapPresent(c, kCapStampOrder);
  if (c.revision >= 3 && (s.kind == kText || s.kind == kBitmap)) {
    if (twoPlane && s.twoPlane > 1) return -1;
    if (order && s.order > 1) return -1;
  }

  CtxSnapshotPush(C(c));
  Put(c, opt::kdmWmKind, s.kind);
  if (textStamp) Put(c, opt::wdmWmUnit, 0);
  if (s.kind == kText || s.kind == kBitmap || textStamp) Put(c, opt::wdmWmPosi, s.pos);
  Put(c, opt::wdmWmOpaque, s.opaque);
  Put(c, opt::wdmWmPage, s.pages);
  Put(c, opt::wdmWmStartPage, 1);
  Put(c, opt::wdmWmEndPage, 1);
  if (textStamp) {
    Put(c, opt::wdmWmFontStyle, s.style);
    Put(c, opt::wdmWmEffect, s.effect);
    PutColor(c, opt::wdmWmColor, opt::wdmWmColorR, opt::wdmWmColorG, opt::wdmWmColorB, s.color);
    Put(c, opt::wdmWmDensity, s.density);
    Put(c, opt::wdmWmFontPoint, s.size);
    Put(c, opt::wdmWmAngle, s.angle);
    StatSetOptionText(C(c), opt::wdmWmChar, s.text);
    StatSetOptionText(C(c), opt::wdmWmFontName, s.font);
  }
  if (s.kind == kBitmap) Put(c, opt::wdmWmFontScale, s.size);
  if (s.kind == kBitmap || s.kind == kOverlay || s.kind == kPattern)
    StatSetOptionText(C(c), opt::wdmWmImage, s.path);
  if (textStamp && s.kind == kPattern) {
    Put(c, opt::wdmWmLinePitch, s.pitch);
    Put(c, opt::wdmWmTextPattern, s.textPattern);
    Put(c, opt::wdmWmTilePattern, s.tilePattern);
    PutColor(c, opt::wdmWmTileColor, opt::wdmWmTileColorR, opt::wdmWmTileColorG, opt::wdmWmTileColorB,
             s.tileColor);
    Put(c, opt::wdmWmTileDensity, s.tileDensity);
    Put(c, opt::wdmWmTileMask, s.tileMask);
    Put(c, opt::wdmWmTileRotate, (s.flags & 1) ? 2 : 0);
  }
  if (s.kind == kPattern) {
    StatSetOptionText(C(c), opt::wdmWmChar, s.text);
    Put(c, opt::wdmWmSecretPattern, s.secret);
  }
  if (c.revision >= 3) {
    if (twoPlane) Put(c, opt::wdmWMPrinterStamp2PlanePrint, s.twoPlane);
    if (order) Put(c, opt::wdmWMFuncSelectOrder, s.order);
  }
  ListSaveStamp(C(c), kWorkingStamp);
  CtxSnapshotPop(C(c), TRUE);
  return 1;
}

void PutText(StatusCall& c, WORD option, UINT offset, UINT slot) {
  char text[kPathChars * 2];
  StatGetOptionText(C(c), option, text, sizeof text);
  StatPutText(c, offset, slot, text);
}

int StampGet(StatusCall& c) {
  if (!RevisionOk(c)) return StatRefuseRevision(c);
  const int size = static_cast<int>(StatRecordSizeOf(c.id, c.revision));
  if (!c.record) return size;
  if (!QryWorkingStampPresent(C(c))) return Refuse(c, kStatErrStampList);
  CtxSnapshotPush(C(c));
  StatSetOptionText(C(c), opt::wdmWmChar, "");
  StatSetOptionText(C(c), opt::wdmWmImage, "");
  ListLoadStamp(C(c), kWorkingStamp);
  const DWORD kind = Raw(c, opt::kdmWmKind);
  int result = size;
  if (kind == kPattern && c.revision <= 1) {
    result = Refuse(c, kStatErrRevision);
  } else {
    char text[kSTextSlot * 2];
    StatGetOptionText(C(c), opt::wdmWmChar, text, sizeof text);
    const bool textStamp = kind == kText || (kind == kPattern && text[0]);
    for (UINT off = 4; off < static_cast<UINT>(size); off += 4) StatPutU32(c, off, 0);
    StatPutText(c, kSText, kSTextSlot, "");
    StatPutText(c, kSFont, kSFontSlot, "");
    StatPutText(c, kSPath, kSPathSlot, "");
    StatPutU32(c, kSKind, kind);
    if (kind == kText || kind == kBitmap || textStamp) StatPutU32(c, kSPos, Raw(c, opt::wdmWmPosi));
    StatPutU32(c, kSOpaque, Raw(c, opt::wdmWmOpaque));
    StatPutU32(c, kSPages, Raw(c, opt::wdmWmPage));
    if (textStamp) {
      StatPutU32(c, kSStyle, Raw(c, opt::wdmWmFontStyle));
      StatPutU32(c, kSEffect, Raw(c, opt::wdmWmEffect));
      StatPutU32(c, kSColor, Raw(c, opt::wdmWmColor));
      StatPutU32(c, kSDensity, Raw(c, opt::wdmWmDensity));
      StatPutU32(c, kSSize, Raw(c, opt::wdmWmFontPoint));
      StatPutU32(c, kSAngle, Raw(c, opt::wdmWmAngle));
      PutText(c, opt::wdmWmChar, kSText, kSTextSlot);
      PutText(c, opt::wdmWmFontName, kSFont, kSFontSlot);
    }
    if (kind == kBitmap) StatPutU32(c, kSSize, Raw(c, opt::wdmWmFontScale));
    if (kind == kBitmap || kind == kOverlay || kind == kPattern)
      PutText(c, opt::wdmWmImage, kSPath, kSPathSlot);
    if (kind == kPattern) {
      PutText(c, opt::wdmWmChar, kSText, kSTextSlot);
      if (textStamp) {
        StatPutU32(c, kSPitch, Raw(c, opt::wdmWmLinePitch));
        StatPutU32(c, kSTextPattern, Raw(c, opt::wdmWmTextPattern));
        StatPutU32(c, kSTilePattern, Raw(c, opt::wdmWmTilePattern));
        StatPutU32(c, kSTileColor, Raw(c, opt::wdmWmTileColor));
        StatPutU32(c, kSTileDensity, Raw(c, opt::wdmWmTileDensity));
        StatPutU32(c, kSTileMask, Raw(c, opt::wdmWmTileMask));
        StatPutU32(c, kSFlags, Raw(c, opt::wdmWmTileRotate) == 2 ? 1 : 0);
      }
      StatPutU32(c, kSSecret, Raw(c, opt::wdmWmSecretPattern));
    }
    StatPutU32(c, kSReserved, 0);
    StatPutU32(c, kSReserved + 4, 0);
    if (c.revision >= 3 && (kind == kText || kind == kBitmap)) {
      if (TwoPlaneOffered(c, kind)) StatPutU32(c, kSTwoPlane, Raw(c, opt::wdmWMPrinterStamp2PlanePrint));
      if (StatCapPresent(c, kCapStampOrder)) StatPutU32(c, kSOrder, Raw(c, opt::wdmWMFuncSelectOrder));
    }
  }
  CtxSnapshotPop(C(c), TRUE);
  return result;
}

// --- 17 stamp selection ---------------------------------------------------------------------

int SelectApply(StatusCall& c) {
  if (StatSwitchOffDone(c)) return 1;
  const DWORD number = StatValue(c);
  if (number == static_cast<DWORD>(kWorkingStamp)) {
    if (!QryWorkingStampPresent(C(c))) return -1;
  } else {
    const bool listed = StatCapListHas(c, kCapStamps, number);
    if (!listed || number == 0) return -1;
  }
  Put(c, opt::kdmWmID, number == static_cast<DWORD>(kWorkingStamp) ? number : number - 1);
  StatStoreSwitch(c);
  return 1;
}
int SelectGet(StatusCall& c) {
  const DWORD id = Raw(c, opt::kdmWmID);
  StatPutU32(c, 4, id == static_cast<DWORD>(kWorkingStamp) ? id : id + 1);
  StatPutU32(c, 28, Raw(c, opt::kdmFuncSelectWaterMark));
  return static_cast<int>(kStatRecordSize);
}

// --- 55 copy guard ----------------------------------------------------------------------------

constexpr UINT kGMode = 4, kGColor = 8, kGDensity = 12, kGMask = 16, kGSwitchPattern = 20, kGText = 24,
               kGFont = 89, kGSize = 124, kGStyle = 128, kGAngle = 132, kGPos = 136, kGPitch = 140,
               kGReverse = 144, kGBackground = 148;
constexpr UINT kGTextSlot = 65, kGFontSlot = 32;
constexpr DWORD kGRepeated = 64;
constexpr int kGuardSize = 172;

bool InRange(StatusCall& c, WORD option, DWORD v) {
  LONG lo = 0, hi = 0;
  if (!QryNumericRange(option, &lo, &hi, C(c))) return false;
  return static_cast<LONG>(v) >= lo && static_cast<LONG>(v) <= hi;
}

int GuardApply(StatusCall& c) {
  const DWORD mode = StatGetU32(c, kGMode);
  if (mode == 0) {
    Put(c, opt::kdmFuncSelectCopyProtect, 0);
    return 1;
  }
  if (mode == 1) {
    Put(c, opt::kdmFuncSelectCopyProtect, 1);
    Put(c, opt::kdmCopyProtectFuncSelectCopyGuard, 1);
    StatSetOptionText(C(c), opt::kdmCopyProtectChar, "");
    return 1;
  }
  if (mode != 2 && mode != 3) return -1;
  const DWORD color = StatGetU32(c, kGColor), density = StatGetU32(c, kGDensity),
              mask = StatGetU32(c, kGMask), switchPattern = StatGetU32(c, kGSwitchPattern),
              fontSize = StatGetU32(c, kGSize), style = StatGetU32(c, kGStyle),
              angle = StatGetU32(c, kGAngle), pos = StatGetU32(c, kGPos), pitch = StatGetU32(c, kGPitch),
              reverse = StatGetU32(c, kGReverse), background = StatGetU32(c, kGBackground);
  char text[kGTextSlot + 1], font[kGFontSlot];
  StatGetText(c, kGText, kGTextSlot, text);
  StatGetText(c, kGFont, kGFontSlot, font);
  if (mode == 2) {
    if (!Allowed(c, opt::kdmCopyProtectColor, color) || !Allowed(c, opt::kdmCopyProtectDensity, density))
      return -1;
    if (mask != 0 && !Allowed(c, opt::kdmCopyProtectTileMask, mask)) return -1;
    if (switchPattern > 1) return -1;
  }
  if (std::strlen(text) > kGTextSlot - 1) return -1;
  if (!font[0]) return -1;
  if (!StatFontInstalled(font)) return Refuse(c, kStatErrFont);
  if (!InRange(c, opt::kdmCopyProtectFontPoint, fontSize) || !Allowed(c, opt::kdmCopyProtectFontStyle, style))
    return -1;
  const bool repeated = pos == kGRepeated;
  if (!repeated && !Allowed(c, opt::kdmCopyProtectPosi, pos)) return -1;
  if (repeated && (!InRange(c, opt::kdmCopyProtectLinePitch, pitch) || reverse > 1)) return -1;
  if ((repeated || pos == 0) && !InRange(c, opt::kdmCopyProtectAngle, angle)) return -1;
  if (background != 0 && background != 3 && background != 255) return -1;

  Put(c, opt::kdmFuncSelectCopyProtect, 1);
  Put(c, opt::kdmCopyProtectFuncSelectCopyGuard, mode == 3 ? 1 : 0);
  if (mode == 2) {
    Put(c, opt::kdmCopyProtectColor, color);
    Put(c, opt::kdmCopyProtectDensity, density);
    Put(c, opt::kdmCopyProtectFuncSelectMaskPattern, mask != 0 ? 1 : 0);
    Put(c, opt::kdmCopyProtectTileMask, mask);
    Put(c, opt::kdmCopyProtectFuncSelectSwitchPattern, switchPattern);
  }
  if (background == 255) {
    Put(c, opt::kdmCopyProtectFuncSelectWhiteBackground, 1);
    Put(c, opt::kdmCopyProtectFuncSelectOutline, 0);
  }
  if (repeated) {
    Put(c, opt::kdmCopyProtectFuncSelectRepeat, 1);
    Put(c, opt::kdmCopyProtectFuncSelectReverse, reverse);
    Put(c, opt::kdmCopyProtectLinePitch, pitch);
  } else {
    Put(c, opt::kdmCopyProtectPosi, pos);
    Put(c, opt::kdmCopyProtectFuncSelectRepeat, 0);
  }
  Put(c, opt::kdmCopyProtectAngle, repeated || pos == 0 ? angle : 0);
  if (background == 3) {
    Put(c, opt::kdmCopyProtectFuncSelectOutline, 1);
    Put(c, opt::kdmCopyProtectFuncSelectWhiteBackground, 0);
  } else if (background == 0) {
    Put(c, opt::kdmCopyProtectFuncSelectOutline, 0);
    Put(c, opt::kdmCopyProtectFuncSelectWhiteBackground, 0);
  }
  StatSetOptionText(C(c), opt::kdmCopyProtectChar, text);
  StatSetOptionText(C(c), opt::kdmCopyProtectFontName, font);
  Put(c, opt::kdmCopyProtectFontPoint, fontSize);
  Put(c, opt::kdmCopyProtectFontStyle, style);
  return 1;
}

int GuardCheck(StatusCall& c) {
  if (!StatHasOption(C(c), opt::kdmFuncSelectCopyProtect)) return 0;
  const DWORD mode = StatGetU32(c, kGMode);
  if (mode == 0) return 1;
  if (!Raw(c, opt::kdmFuncSelectCopyProtect)) return 0;
  char text[kGTextSlot + 1], stored[kGTextSlot * 2];
  StatGetText(c, kGText, kGTextSlot, text);
  StatGetOptionText(C(c), opt::kdmCopyProtectChar, stored, sizeof stored);
  const DWORD guard = Raw(c, opt::kdmCopyProtectFuncSelectCopyGuard);
  if (mode == 1) return guard && !stored[0] ? 1 : 0;
  if (mode == 3 && !guard) return 0;
  if (!text[0]) return 0;
  if (std::strcmp(text, stored) != 0) return 0;
  char font[kGFontSlot], storedFont[kGFontSlot * 2];
  StatGetText(c, kGFont, kGFontSlot, font);
  StatGetOptionText(C(c), opt::kdmCopyProtectFontName, storedFont, sizeof storedFont);
  if (std::strcmp(font, storedFont) != 0 || Raw(c, opt::kdmCopyProtectFontPoint) != StatGetU32(c, kGSize) ||
      Raw(c, opt::kdmCopyProtectFontStyle) != StatGetU32(c, kGStyle))
    return 0;
  if (mode == 2 && (Raw(c, opt::kdmCopyProtectColor) != StatGetU32(c, kGColor) ||
                    Raw(c, opt::kdmCopyProtectDensity) != StatGetU32(c, kGDensity) ||
                    Raw(c, opt::kdmCopyProtectTileMask) != StatGetU32(c, kGMask) ||
                    Raw(c, opt::kdmCopyProtectFuncSelectSwitchPattern) != StatGetU32(c, kGSwitchPattern)))
    return 0;
  if (StatGetU32(c, kGBackground) == 255 && !Raw(c, opt::kdmCopyProtectFuncSelectWhiteBackground)) return 0;
  return 1;
}

int GuardGet(StatusCall& c) {
  if (!StatCapPresent(c, kCapCopyGuard)) return -1;
  if (!c.record) return kGuardSize;
  char text[kGTextSlot * 2];
  StatGetOptionText(C(c), opt::kdmCopyProtectChar, text, sizeof text);
  DWORD mode = 0;
  if (Raw(c, opt::kdmFuncSelectCopyProtect)) {
    const bool guard = Raw(c, opt::kdmCopyProtectFuncSelectCopyGuard) != 0;
    mode = guard && text[0] ? 3 : text[0] ? 2 : guard ? 1 : 0;
  }
  StatPutU32(c, kGMode, mode);
  StatPutU32(c, kGColor, Raw(c, opt::kdmCopyProtectColor));
  StatPutU32(c, kGDensity, Raw(c, opt::kdmCopyProtectDensity));
  StatPutU32(c, kGMask,
             Raw(c, opt::kdmCopyProtectFuncSelectMaskPattern) ? Raw(c, opt::kdmCopyProtectTileMask) : 0);
  StatPutU32(c, kGSwitchPattern, Raw(c, opt::kdmCopyProtectFuncSelectSwitchPattern));
  const bool repeated = Raw(c, opt::kdmCopyProtectFuncSelectRepeat) != 0;
  StatPutU32(c, kGPos, repeated ? kGRepeated : Raw(c, opt::kdmCopyProtectPosi));
  StatPutU32(c, kGReverse, Raw(c, opt::kdmCopyProtectFuncSelectReverse));
  StatPutU32(c, kGPitch, Raw(c, opt::kdmCopyProtectLinePitch));
  StatPutU32(c, kGBackground,
             Raw(c, opt::kdmCopyProtectFuncSelectOutline)           ? 3
             : Raw(c, opt::kdmCopyProtectFuncSelectWhiteBackground) ? 255
                                                                    : 0);
  StatPutText(c, kGText, kGTextSlot, text);
  PutText(c, opt::kdmCopyProtectFontName, kGFont, kGFontSlot);
  StatPutU32(c, kGSize, Raw(c, opt::kdmCopyProtectFontPoint));
  StatPutU32(c, kGStyle, Raw(c, opt::kdmCopyProtectFontStyle));
  StatPutU32(c, kGAngle, Raw(c, opt::kdmCopyProtectAngle));
  return kGuardSize;
}

constexpr StatItemOps kStamp{StampApply, Ok, StampGet};
constexpr StatItemOps kSelect{SelectApply, Ok, SelectGet};
constexpr StatItemOps kGuard{GuardApply, GuardCheck, GuardGet};

}  // namespace

const StatItemOps* StatStampOps(DWORD id) {
  switch (id) {
    case 16:
      return &kStamp;
    case 17:
      return &kSelect;
    case 55:
      return &kGuard;
    default:
      return nullptr;
  }
}
