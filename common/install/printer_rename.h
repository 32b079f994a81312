// A printer's stored settings are its own by its identity, not by its name.
// The sections named after the printer are its own: the model INI's (install
// markers, preset and quality lists, the options kept there), the per-driver
// INI's (user code, display language), the client-state INI's, and the
// section of each settings file its lists name. Each INI section carries the
// identity of the printer whose it is ("PrinterId", the printer-data value
// "KELPPrinterId", which travels with the printer through a rename).
//
// Every context of a local printer, whatever made it (a sheet, a print,
// device capabilities, the query library), first puts the printer's sections
// under its name (InstSettleSections): found by the identity wherever they
// are, they are moved to the name's section. A section under that name that
// carries another printer's identity is neither overwritten nor taken: it is
// set aside whole under a name made of its owner's identity (",parked,<id>"),
// which no printer's name maps to and where that printer finds it again at
// its next start. A move that could not finish keeps the name it came from
// ("CarryFrom", kListCarryFrom) and is finished by the next start; meanwhile
// no other printer writes into what is still under that name.
//
// An identity is one printer's: where another printer's data was copied to
// this one, the printer its sections stand under keeps it and this one gets
// its own (with a copy of those sections, when it has none of its own). A
// printer whose identity nothing carries (new, lost or replaced) takes up the
// sections under its name whose identity no printer carries. Sets aside
// whose identity no printer carries any longer are dropped (at an install, a
// move, a delete event).
//
// Sections an earlier build wrote carry no identity: a printer takes up those
// its name mark ("KELPPrinterName") or, with no mark, its name leads to, once,
// when it gets its identity (the first start that may write its printer
// data: its install, the driver's upgrade, an administrator's sheet); until
// then a start puts them under its name's own form, with no identity.
#pragma once

#include "common/lists/list_keys.h"
#include "platform/win32.h"

struct DriverContext;

// The key of a section that names the printer whose the section is, and the
// key that names it instead while a move into the section is unfinished.
inline constexpr WCHAR kInstSectionId[] = TEXT("PrinterId");
inline constexpr WCHAR kInstSectionMoving[] = TEXT("MovingId");
// What an earlier build wrote instead into a section moved by a start that
// could not record the name: the section name of the printer's name mark.
inline constexpr WCHAR kInstSectionOwner[] = TEXT("SectionOwner");

// Outcomes of InstSettleSections.
inline constexpr int kInstCarryNone = 0;      // the sections are where they belong, or none were found
inline constexpr int kInstCarryDone = 1;      // moved (or a move finished)
inline constexpr int kInstCarryFailed = -1;   // moved in part: the next start goes on
inline constexpr int kInstCarryBlocked = -2;  // the name's section is another printer's and could not be
                                              // set aside: nothing of the printer's may be read there

// What a context's build recorded of the step: kInstBuild* (common/context/work_area.h).

// Puts the printer's sections under its name (the context's printer name;
// `info` its printer information, null: a local printer). `mark`: the name
// mark when the caller has read it (the sections an earlier build left in the
// other INIs under that name, with no section of the model INI there, are
// then taken up too), else null. Nothing is done for a connection, a printer
// created for a client, one the driver never set up, or one whose sections
// are in place (one printer-data read, and one value of the model INI).
int InstSettleSections(DriverContext* ctx, const PRINTER_INFO_2W* info, const WCHAR* mark);

// At a printer's delete event (the printer still there): its sections under
// its name go, unless another printer carries its identity too, and so does
// every set of sections set aside for an identity no other printer of the
// machine carries.
void InstDropPrinterSections(DriverContext* ctx);

// For a local printer, before a context exists: its sections are not where
// its name says (renamed, moved away while a start could not record the
// name, or a move is unfinished), so that a sheet runs the rename step. A
// printer with an identity costs one printer-data read; one without, the
// design's test of its name mark (StoreIsPrinterRenamed).
BOOL InstIsPrinterRenamed(HANDLE printer, const PRINTER_INFO_2W* info);
