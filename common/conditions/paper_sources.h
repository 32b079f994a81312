// The paper sources as the built-in conditions see them: which paper each
// tray holds in which feed direction, whether the selected source holds the
// output paper, and the automatic tray choice.
//
// Feed bits: 0 = short edge first, 1 = long edge first. Feed-flag sets: bit
// value 1 = available short-edge fed, 2 = available long-edge fed.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Paper source codes.
inline constexpr WORD kSourceAuto = 7;
inline constexpr WORD kSourceTray1 = 1;
inline constexpr WORD kSourceTray2 = 3;
inline constexpr WORD kSourceTray3 = 2;
inline constexpr WORD kSourceTray4 = 256;
inline constexpr WORD kSourceTray5 = 261;
inline constexpr WORD kSourceTray6 = 262;
inline constexpr WORD kSourceTray7 = 263;
inline constexpr WORD kSourceLct = 11;
inline constexpr WORD kSourceManual = 4;  // the multi-purpose tray when no manual tray is installed
inline constexpr WORD kSourceExternal1 = 286;

inline constexpr WORD kFeedShortEdge = 0;
inline constexpr WORD kFeedLongEdge = 1;
inline constexpr WORD kFeedFlagShort = 1;
inline constexpr WORD kFeedFlagLong = 2;
inline constexpr WORD kNoPaper = 0xFFFF;

// Whether the manual tray is installed: on models 149, 164, 143 and 147, or
// when kdmSourceOptionTypeManual is set.
bool CondIsManualTrayInstalled(DriverContext* ctx);

// The paper and feed bit of the tray of a source code; a code that names no
// tray (7 among them) writes nothing.
void CondGetSourcePaper(DriverContext* ctx, WORD source, WORD* paper, WORD* feed);

// Whether the source holds the paper in the feed direction.
bool CondSourceHoldsPaper(DriverContext* ctx, WORD source, WORD paper, WORD feed);
// The same for dmDefaultSource.
bool CondSelectedSourceHoldsPaper(DriverContext* ctx, WORD paper, WORD feed);
// The same for dmDefaultSource, taken as tray 1 when it is the automatic
// choice on a model outside the model family group.
bool CondInsertSourceHoldsPaper(DriverContext* ctx, WORD paper, WORD feed);

// The feed-flag set in which dmDefaultSource holds the paper.
WORD CondGetFeedFlags(DriverContext* ctx, WORD paper);

// Whether the source holds the paper in either feed direction.
bool CondTrayHoldsPaper(DriverContext* ctx, WORD source, WORD paper);

// Whether the main paper source holds the paper of an insert tray option
// (kdmCoverInputTray, kdmMPInputTray, kdmBackCoverInputTray, wdmChapterTray,
// kdmReverseCoverInputTray) in that tray's feed direction.
bool CondInsertTrayMatchesSource(DriverContext* ctx, WORD insertTrayOption);

// Whether the source can feed the paper by the model description's paper
// list of the source (the PickSlot entry of dmDefaultSource): a source the
// description gives no list feeds every paper; a stored custom size (384-393)
// is also fed by the tray stored with it.
bool CondSourceListsPaper(DriverContext* ctx, WORD source, WORD paper);
// The same for dmDefaultSource.
bool CondSelectedSourceListsPaper(DriverContext* ctx, WORD paper);
