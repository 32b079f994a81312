// A printer renamed on this machine keeps what it stored under its old name,
// and only that. The sections named after the printer are its own: the model
// INI's (install markers, preset and quality lists, the options kept there),
// the per-driver INI's (user code, display language), the client-state INI's,
// and the section of each settings file its lists name. A rename moves them
// to the new name: they replace whatever another printer left under that
// name, and the old name's go, so that a printer given the old name later
// never takes them up.
//
// The printer's name mark in printer data tells the name under which its
// sections were last put in place. A start that may not write printer data
// (a document sheet) moves the sections all the same and writes into the
// model INI's section whose they are ("SectionOwner", the mark's section
// name): the next start finds them there, also when the printer has its old
// name again. A move that could not finish keeps the name it came from
// ("CarryFrom", kListCarryFrom) and is finished by the next start.
#pragma once

#include "common/lists/list_keys.h"
#include "platform/win32.h"

struct DriverContext;

inline constexpr WCHAR kInstSectionOwner[] = TEXT("SectionOwner");

// Outcomes of InstCarryRenamedSections.
inline constexpr int kInstCarryNone = 0;     // the sections are where they belong, or none were found
inline constexpr int kInstCarryDone = 1;     // moved (or a move finished)
inline constexpr int kInstCarryFailed = -1;  // moved in part: the next start goes on

// Moves the printer's sections to its name (the context's printer name),
// `mark` being the name its printer data records. The sections are found
// where a move that could not record the name left them, else under the mark.
int InstCarryRenamedSections(DriverContext* ctx, const WCHAR* mark);

// For a local printer whose name mark equals its name: its sections are
// elsewhere (moved away while a start could not record the name) or a move
// is unfinished, so that the sheets treat it as renamed.
BOOL InstIsSectionAway(HANDLE printer, const PRINTER_INFO_2W* info);

// After the name mark was written: the printer's section is its own by name.
void InstSettleSectionOwner(DriverContext* ctx);
