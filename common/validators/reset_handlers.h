// The handlers of the reset table, one per kind of row. Each gets the option
// id, the stored raw value, the option's key, the row's default, the mode and
// the context; in check mode (2) a handler keeps a value that its kind
// accepts and answers 1, otherwise it stores the default raw and answers 0.
// Any other mode resets.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct OptionKey;

inline constexpr int kValResetCheck = 2;

using ValResetHandler = int (*)(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode,
                                DriverContext* ctx);

// Keeps a value of the key's own static value set.
int ValResetStaticSet(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode,
                      DriverContext* ctx);
// Stores the default in every mode.
int ValResetAlways(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode,
                   DriverContext* ctx);
// Keeps the family's machine id (the default).
int ValResetModelId(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode,
                    DriverContext* ctx);
// Keeps a preset 0-127 or none (low byte 255).
int ValResetPreset(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode,
                   DriverContext* ctx);
// Keeps a value of the key's static set; else stores dmPrintQuality when it
// is a valid print quality, otherwise the default (in every mode).
int ValResetResolution(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode,
                       DriverContext* ctx);
// Keeps 1-118, a value of dmPaperSize's static set, or 1024.
int ValResetOutputPaper(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode,
                        DriverContext* ctx);
// Keeps every value.
int ValResetTrayId(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode,
                   DriverContext* ctx);
// Keeps 20-400.
int ValResetScale(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx);
// Keeps a margin of at most 50 mm in dots of kdmDstResolutionW.
int ValResetMargin(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode,
                   DriverContext* ctx);
// Keeps 6-100.
int ValResetFontPoint(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode,
                      DriverContext* ctx);
// Keeps 1-15 or a value of dmDefaultSource's static set.
int ValResetPaperSource(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode,
                        DriverContext* ctx);
// Keeps -50 to 50.
int ValResetAdjustment(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode,
                       DriverContext* ctx);
// Keeps a known user-interface language index.
int ValResetLanguage(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode,
                     DriverContext* ctx);
// Keeps 1-9.
int ValResetGamma(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx);
// Keeps 1-99.
int ValResetCycle(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx);
// Keeps the value in every mode (answers 1, stores nothing).
int ValResetKeep(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx);
// Stores nothing and answers 0.
int ValResetNone(WORD optionId, DWORD value, OptionKey* key, DWORD rowDefault, int mode, DriverContext* ctx);
