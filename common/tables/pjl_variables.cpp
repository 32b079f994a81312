/*
 * Maps PJL words to driver options and values through constant tables, and hands those tables out
 * through small lookup functions. The layers build on one another: term chains come first, value
 * records point at chains, value lists wrap the records, and the variable table points at the
 * lists, so a table has to stand below whatever it refers to. The data is fixed at compile time
 * and shared, and callers receive pointers into it which they must neither free nor change.
 * Lookups by index, address or kind answer null or 0 when nothing matches.
 */
#include "common/tables/pjl_variables.h"

#include <cstddef>

#include "common/tables/option_ids.h"

namespace {

using namespace opt;

// --- Term chains ---------------------------------------------------------------

struct TermSpec {
  DWORD optionId;
  INT64 value;
  // Comes last here, unlike in CondTerm, so that the term macros below can take the closing flag
  // as their parameter.
  DWORD flags;
};

// A list of terms laid out in one array and linked in order, built at compile
// time in place (its links point into itself).
template <size_t N>
struct Chain {
  // The next pointers refer to elements of this same array. A copied Chain would still link into
  // the object it was copied from, so chains are built in place and passed on only by head().
  CondTerm terms[N];
  // Taking the braces as an array reference lets the compiler count the terms. A chain needs at
  // least one, since an array of length 0 cannot be formed.
  constexpr Chain(const TermSpec (&spec)[N]) : terms{} {
    // Each term links to its right neighbour and the last one gets null. With N = 2, term 0 points
    // to term 1 and term 1 ends the chain.
    for (size_t i = 0; i < N; ++i)
      terms[i] =
          CondTerm{i + 1 < N ? &terms[i + 1] : nullptr, spec[i].flags, spec[i].optionId, spec[i].value};
  }
  // The pointer lives as long as the Chain itself, and it can go into other constexpr tables only
  // because the chains have static storage.
  constexpr const CondTerm* head() const { return terms; }
};
// Lets the definitions below leave out the length: kNa comes out as Chain<2> and kMem as Chain<7>.
template <size_t N>
Chain(const TermSpec (&)[N]) -> Chain<N>;

// A flag tells how its term connects to the one after it, not to the one before. In kMem the A on
// memory 128 ties it to the CFTray = 0 term, so 128 counts only without that tray, while 192, 256,
// 320 and 384 each suffice alone, as does the HDD option.
constexpr DWORD A = kCondAnd, O = kCondOr, E = kCondEndClause;

// Option groups of the conditions, spelled out where they are used.
#define MEM_TERMS(last)                                                                          \
  {kdmOutputOptionTypeHDD, 1, O}, {kdmPrinterMemory, 128, A}, {kdmOutputOptionTypeCFTray, 0, O}, \
      {kdmPrinterMemory, 192, O}, {kdmPrinterMemory, 256, O}, {kdmPrinterMemory, 320, O}, {      \
    kdmPrinterMemory, 384, last                                                                  \
  }
// The large finisher in any of its forms: the plain one of the options
// list (no punch unit) counts as well as the variants, as the driver's own
// finisher family does.
#define F2000_TERMS(last)                                                           \
  {kdmOutputOptionTypeFin2000, 1, O}, {kdmOutputOptionTypeFin2000NA, 1, O},         \
      {kdmOutputOptionTypeFin2000EU, 1, O}, {kdmOutputOptionTypeFin2000NE, 1, O}, { \
    kdmOutputOptionTypeFin2000NoPunch, 1, last                                      \
  }
// The second finisher family, kept under the OutputOption2 ids. The parameter decides whether the
// group closes its clause (E) or runs on into the next group as further alternatives (O).
#define F4_TERMS(last)                                                               \
  {kdmOutputOption2TypeFIN4NA2, 1, O}, {kdmOutputOption2TypeFIN4EU, 1, O},           \
      {kdmOutputOption2TypeFIN4NE, 1, O}, {kdmOutputOption2TypeFIN4NoPunch, 1, O}, { \
    kdmOutputOption2TypeFin2Dom, 1, last                                             \
  }

// Conditions.
constexpr Chain kMem({MEM_TERMS(E)});
constexpr Chain kF2000({F2000_TERMS(E)});
constexpr Chain kF4({F4_TERMS(E)});
// The O that closes the first group merges both finisher families into one clause of ten
// alternatives, and the E after the second group closes it. The memory terms form a second clause,
// so the condition means any one finisher and enough memory. An E after the first group would
// demand a finisher of each family at once.
constexpr Chain kFinisherAndMem({F4_TERMS(O), F2000_TERMS(E), MEM_TERMS(E)});
// Two clauses, so the finisher and the memory requirement must both hold. An O in place of the
// first E would let either one suffice.
constexpr Chain kF2000AndMem({F2000_TERMS(E), MEM_TERMS(E)});
constexpr Chain kF4AndMem({F4_TERMS(E), MEM_TERMS(E)});
constexpr Chain kPunchable({{kdmOutputOption2TypeFIN4EU, 1, O},
                            {kdmOutputOption2TypeFIN4NA2, 1, O},
                            {kdmOutputOptionTypeFin2000EU, 1, O},
                            {kdmOutputOptionTypeFin2000NA, 1, E}});
constexpr Chain kNa({{kdmOutputOption2TypeFIN4NA2, 1, O}, {kdmOutputOptionTypeFin2000NA, 1, E}});
constexpr Chain kEu({{kdmOutputOption2TypeFin2Dom, 1, O}, {kdmOutputOptionTypeFin2000EU, 1, E}});
constexpr Chain kNe({{kdmOutputOption2TypeFIN4NE, 1, O}, {kdmOutputOptionTypeFin2000NE, 1, E}});
constexpr Chain kJp({{kdmOutputOption2TypeFIN4EU, 1, O}, {kdmOutputOptionTypeFin2000EU, 1, E}});
constexpr Chain kMailbox2({{kdmOutputOptionTypeMailbox2, 1, E}});
constexpr Chain kCfTray({{kdmOutputOptionTypeCFTray, 1, E}});
// Either paper source unit brings TRAY3, but TRAY4 needs the bank and therefore uses kBank alone.
constexpr Chain kOneStepOrBank({{kdmSourceOptionType1Step, 1, O}, {kdmSourceOptionTypeBank, 1, E}});
constexpr Chain kBank({{kdmSourceOptionTypeBank, 1, E}});
constexpr Chain kLct({{kdmSourceOptionTypeLCT1, 1, E}});
constexpr Chain kManual({{kdmSourceOptionTypeManual, 1, E}});
constexpr Chain kDuplexUnit({{kdmSourceOptionTypeDuplex, 1, E}});
// Tests the job's duplex setting, while kDuplexUnit tests whether the unit is installed. The
// binding words depend on the setting, the DUPLEX=ON word on the unit.
constexpr Chain kDuplexOn({{kdmFuncSelectDuplex, 1, E}});
constexpr Chain kDuplexOff({{kdmFuncSelectDuplex, 0, E}});
constexpr Chain kNupOn({{kdmFuncSelectNup, 1, E}});
// Value 1 is the one that the word PAPERSCALE carries in kScaleType. With PAPERDEFSCALE (2) or OFF
// (0) the condition fails.
constexpr Chain kScaleTypeOne({{kdmScaleType, 1, E}});

#undef MEM_TERMS
#undef F2000_TERMS
#undef F4_TERMS

// Linked settings.
constexpr Chain kSortOn({{kdmFuncSelectSort, 1, E}});
constexpr Chain kSortOff({{kdmFuncSelectSort, 0, E}});
constexpr Chain kStapleOn({{kdmFuncSelectStaple, 1, E}});
constexpr Chain kStapleOff({{kdmFuncSelectStaple, 0, E}});
constexpr Chain kPunchOn({{kdmFuncSelectPunch, 1, E}});
constexpr Chain kPunchOff({{kdmFuncSelectPunch, 0, E}});
constexpr Chain kScaleOn({{kdmFuncSelectScale, 1, E}});
constexpr Chain kScaleOff({{kdmFuncSelectScale, 0, E}});
// An N-up word has to set two options, the kind and the switch that turns N-up on. The kinds 1 to
// 4 stand for 2, 4, 9 and 16 pages per sheet, matching the words that link to these chains.
constexpr Chain kNup2({{kdmNUPPOSTKind, 1, A}, {kdmFuncSelectNup, 1, E}});
constexpr Chain kNup4({{kdmNUPPOSTKind, 2, A}, {kdmFuncSelectNup, 1, E}});
constexpr Chain kNup9({{kdmNUPPOSTKind, 3, A}, {kdmFuncSelectNup, 1, E}});
constexpr Chain kNup16({{kdmNUPPOSTKind, 4, A}, {kdmFuncSelectNup, 1, E}});
constexpr Chain kNupOff({{kdmFuncSelectNup, 0, E}});
// A resolution word also picks the matching balance macro and switches the user macro off. The
// height and width words link to the same chains, so a 600 in one and a 1200 in the other would
// ask for different macros.
constexpr Chain kRes600({{kdmBalanceMacro, 17, A}, {kdmUseUserMacro, 0, E}});
constexpr Chain kRes1200({{kdmBalanceMacro, 18, A}, {kdmUseUserMacro, 0, E}});

// --- Value lists -------------------------------------------------------------------

constexpr UINT64 D = kPjlValueDefault, AL = kPjlValueAlias, NV = kPjlValueNever;

// The parameters run condition first and linked second, while the record stores linked before
// condition. Both have the same type, so swapping them compiles silently and would turn a
// requirement into a setting. The name and lines fields stay null for every value made here.
constexpr PjlValue V(const char* word, INT32 value, const CondTerm* condition = nullptr,
                     const CondTerm* linked = nullptr, UINT64 flags = 0) {
  // Positional initialisation, so the order must follow the fields of PjlValue exactly.
  return PjlValue{flags, value, word, nullptr, linked, condition, nullptr};
}

// Stores the address of the array, not a copy, so the records must have static storage. The length
// comes from the array type and follows any row added or removed.
template <size_t N>
constexpr PjlValueList ListOf(const PjlValue (&records)[N]) {
  return PjlValueList{N, records};
}

// The D record stands last because it matches any value when formatting; ahead of the others it
// would hide them from a search that runs front to back.
constexpr PjlValue kCollate[] = {
    V("SORT", 1, kMem.head(), kSortOn.head()),
    V("SHIFT", 4, kFinisherAndMem.head(), kSortOn.head()),
    V("ROTATEALL", 6, kMem.head(), kSortOn.head()),
    V("OFF", 0, nullptr, kSortOff.head(), D),
};
// FINISHERSHIFT appears twice without an alias mark because each finisher family has its own bin
// behind the same word: 32 with one family, 33 with the other. The condition tells the two records
// apart, so a lookup by word alone is not enough.
constexpr PjlValue kOutbin[] = {
    V("UPPER", 2),
    V("LOWER", 4),
    V("FINISHERPROOF", 31, kF2000.head()),
    V("FINISHERSHIFT", 32, kF2000.head()),
    V("OPTIONALOUTPUTBIN2", 15, kMailbox2.head()),
    V("OPTIONALOUTPUTBIN3", 16, kMailbox2.head()),
    V("OPTIONALOUTPUTBIN4", 17, kMailbox2.head()),
    V("OPTIONALOUTPUTBIN5", 18, kMailbox2.head()),
    V("LOWER2", 128, kCfTray.head()),
    V("LOWER3", 129, kCfTray.head()),
    V("FINISHERBOOKLET", 35, kF4.head()),
    V("FINISHERSHIFT", 33, kF4.head()),
    V("OPTIONALOUTPUTBIN1", 0, nullptr, nullptr, AL),
};
// The driver values do not follow the tray numbers: TRAY2 is 3 and TRAY3 is 2. Sorting or
// renumbering them to match the words would select the wrong tray.
constexpr PjlValue kTray[] = {
    V("ALL", 7),
    V("TRAY1", 1),
    V("TRAY2", 3),
    V("TRAY3", 2, kOneStepOrBank.head()),
    V("TRAY4", 256, kBank.head()),
    V("LCT", 11, kLct.head()),
    V("MANUAL", 4, kManual.head()),
};
// ON needs the duplex unit. OFF has no condition, so one value remains available on a printer
// without the unit.
constexpr PjlValue kDuplex[] = {V("ON", 1, kDuplexUnit.head()), V("OFF", 0)};
// The slanted positions are limited to one finisher family and BOOKLET to the other, while the
// remaining positions accept either. Every position also needs the memory clause; only OFF is free
// of conditions.
constexpr PjlValue kStaple[] = {
    V("LEFTTOPSLANT", 34, kF2000AndMem.head(), kStapleOn.head()),
    V("RIGHTTOPSLANT", 33, kF2000AndMem.head(), kStapleOn.head()),
    V("TOP2", 65, kFinisherAndMem.head(), kStapleOn.head()),
    V("LEFT2", 67, kFinisherAndMem.head(), kStapleOn.head()),
    V("RIGHT2", 66, kFinisherAndMem.head(), kStapleOn.head()),
    V("LEFTTOP", 50, kFinisherAndMem.head(), kStapleOn.head()),
    V("RIGHTTOP", 49, kFinisherAndMem.head(), kStapleOn.head()),
    V("BOOKLET", 68, kF4AndMem.head(), kStapleOn.head()),
    V("OFF", 0, nullptr, kStapleOff.head(), D),
};
// A punch code is a base plus the edge: 0 for TOP, 1 for RIGHT, 2 for LEFT. The bases here are 1,
// 17, 33 and 49, the same as those of hole kinds 1 to 5 in kPunchHoleBase. Only the records at
// base 1 can be selected; the others let a stored code be turned back into its word, for example
// 34 = 33 + 1 into RIGHT.
constexpr PjlValue kPunch[] = {
    V("TOP", 1, kPunchable.head(), kPunchOn.head()),
    V("RIGHT", 2, kPunchable.head(), kPunchOn.head()),
    V("LEFT", 3, kPunchable.head(), kPunchOn.head()),
    V("TOP", 17, kNa.head(), kPunchOn.head(), AL | NV),
    V("RIGHT", 18, kNa.head(), kPunchOn.head(), AL | NV),
    V("LEFT", 19, kNa.head(), kPunchOn.head(), AL | NV),
    V("TOP", 33, kEu.head(), kPunchOn.head(), AL | NV),
    V("RIGHT", 34, kEu.head(), kPunchOn.head(), AL | NV),
    V("LEFT", 35, kEu.head(), kPunchOn.head(), AL | NV),
    V("TOP", 49, kNe.head(), kPunchOn.head(), AL | NV),
    V("RIGHT", 50, kNe.head(), kPunchOn.head(), AL | NV),
    V("LEFT", 51, kNe.head(), kPunchOn.head(), AL | NV),
    V("OFF", 0, nullptr, kPunchOff.head(), D),
};
// NONE (0) exists only for the tray lists. The page size lists leave it out because a page must
// have a size.
constexpr PjlValue kTrayPaper[] = {
    V("NONE", 0),      V("A3", 8),    V("A4", 9),     V("A5", 11),       V("JISB4", 12), V("JISB5", 13),
    V("LETTER", 1),    V("LEGAL", 5), V("LEDGER", 3), V("EXECUTIVE", 7), V("FGL", 514),  V("FOLIO", 513),
    V("FOOLSCAP", 14), V("K8", 517),  V("K16", 93),   V("CUSTOM", 256),
};
// The manual tray's papers; the page sizes are the same without NONE. The
// postcard, which the bypass tray feeds, has its word with them.
#define MANUAL_PAPERS                                                                                      \
  V("A3WIDE", 512), V("A3", 8), V("A4", 9), V("A5", 11), V("A6", 70), V("JISB4", 12), V("JISB5", 13),      \
      V("LETTER", 1), V("LEGAL", 5), V("HALFLETTER", 6), V("LEDGER", 3), V("EXECUTIVE", 7), V("FGL", 514), \
      V("FOLIO", 513), V("FOOLSCAP", 14), V("COM10", 20), V("MONARCH", 37), V("DL", 27), V("C6", 31),      \
      V("C5", 28), V("K8", 517), V("K16", 93), V("POSTCARD", 43), V("CUSTOM", 256)
// Shares its rows with the two page size lists through the macro, so a paper added there appears
// in all three.
constexpr PjlValue kManualPaper[] = {V("NONE", 0), MANUAL_PAPERS};
constexpr PjlValue kAplPageSize[] = {MANUAL_PAPERS};
// The CUSTOM row inside the macro gives the word its value 256 and must stay ahead of the aliases.
// Stored values 384 to 392 are all written as CUSTOM too, so going from 387 to the word and back
// yields 256, not 387.
constexpr PjlValue kPaper[] = {
    V("SAME", 1024),
    MANUAL_PAPERS,
    V("CUSTOM", 384, nullptr, nullptr, AL),
    V("CUSTOM", 385, nullptr, nullptr, AL),
    V("CUSTOM", 386, nullptr, nullptr, AL),
    V("CUSTOM", 387, nullptr, nullptr, AL),
    V("CUSTOM", 388, nullptr, nullptr, AL),
    V("CUSTOM", 389, nullptr, nullptr, AL),
    V("CUSTOM", 390, nullptr, nullptr, AL),
    V("CUSTOM", 391, nullptr, nullptr, AL),
    V("CUSTOM", 392, nullptr, nullptr, AL),
};
#undef MANUAL_PAPERS
// Tray orientation counts from 0, whereas kAplPageLayout uses the same two words with 1 and 2, the
// DEVMODE values of dmOrientation. The lists cannot replace each other.
constexpr PjlValue kOrient[] = {V("PORTRAIT", 0), V("LANDSCAPE", 1)};
// Serves the tray media variables as well as MEDIATYPE. The two back side types need the manual
// tray to be installed; the condition does not look at which tray the job uses.
constexpr PjlValue kMedia[] = {
    V("PLAINORRECYCLED", 300),
    V("PLAIN", 1),
    V("RECYCLED", 260),
    V("COLOR", 264),
    V("SPECIAL", 258),
    V("LETTERHEAD", 265),
    V("PREPRINTED", 266),
    V("TRANSPARENCY", 2),
    V("THICK", 257),
    V("PLAINDUPLEXBACKSIDE", 513, kManual.head()),
    V("THICKDUPLEXBACKSIDE", 515, kManual.head()),
};
constexpr PjlValue kAplPageLayout[] = {V("PORTRAIT", 1), V("LANDSCAPE", 2)};
// Both scaling words turn the scale switch on and OFF clears it, so the type and the switch stay
// in step.
constexpr PjlValue kScaleType[] = {
    V("PAPERDEFSCALE", 2, nullptr, kScaleOn.head()),
    V("PAPERSCALE", 1, nullptr, kScaleOn.head()),
    V("OFF", 0, nullptr, kScaleOff.head(), D),
};
// Binding codes are a base plus 0 for TOP, 1 for RIGHT and 2 for LEFT, with the bases 1, 17 and 20
// from kBookletBase. A stored 22 is 20 + 2, the LEFT edge of booklet kind 2. The aliases translate
// such codes back to the plain edge words.
constexpr PjlValue kBinding[] = {
    V("LEFT", 3, kDuplexOn.head()),
    V("RIGHT", 2, kDuplexOn.head()),
    V("TOP", 1, kDuplexOn.head()),
    V("LEFT", 19, kDuplexOn.head(), nullptr, AL),
    V("RIGHT", 18, kDuplexOn.head(), nullptr, AL),
    V("TOP", 17, kDuplexOn.head(), nullptr, AL),
    V("LEFT", 22, kDuplexOn.head(), nullptr, AL),
    V("RIGHT", 21, kDuplexOn.head(), nullptr, AL),
    V("TOP", 20, kDuplexOn.head(), nullptr, AL),
};
// From 4IN1 upward a code is 32 * (kind - 1) plus 1, 5, 2 or 6 for P1 to P4: 9IN1P2 has kind 3, so
// 64 + 5 = 69. The 2IN1 codes break this pattern with 1 and 2, and 3 is a further code for 2IN1P1.
// Each row must link to the chain of its own kind.
constexpr PjlValue kNup[] = {
    V("2IN1P1", 1, nullptr, kNup2.head()),     V("2IN1P2", 2, nullptr, kNup2.head()),
    V("2IN1P1", 3, nullptr, kNup2.head(), AL), V("4IN1P1", 33, nullptr, kNup4.head()),
    V("4IN1P2", 37, nullptr, kNup4.head()),    V("4IN1P3", 34, nullptr, kNup4.head()),
    V("4IN1P4", 38, nullptr, kNup4.head()),    V("9IN1P1", 65, nullptr, kNup9.head()),
    V("9IN1P2", 69, nullptr, kNup9.head()),    V("9IN1P3", 66, nullptr, kNup9.head()),
    V("9IN1P4", 70, nullptr, kNup9.head()),    V("16IN1P1", 97, nullptr, kNup16.head()),
    V("16IN1P2", 101, nullptr, kNup16.head()), V("16IN1P3", 98, nullptr, kNup16.head()),
    V("16IN1P4", 102, nullptr, kNup16.head()), V("OFF", 0, nullptr, kNupOff.head(), D),
};
// OFF carries the condition too, so without N-up the variable has no available value at all.
constexpr PjlValue kNupEnclosure[] = {V("CHAINSTITCH", 1, kNupOn.head()), V("OFF", 0, kNupOn.head())};
constexpr PjlValue kResolution[] = {V("600", 600, nullptr, kRes600.head()),
                                    V("1200", 1200, nullptr, kRes1200.head())};
// Holds the same rows as kResolution in a separate array, so a new resolution has to be added to
// both to keep height and width alike.
constexpr PjlValue kDstResolutionW[] = {V("600", 600, nullptr, kRes600.head()),
                                        V("1200", 1200, nullptr, kRes1200.head())};
constexpr PjlValue kColorSelect[] = {V("MONO", 1), V("COLOR", 2)};
// Conditioned on duplex being off, the opposite of kBinding, so a given duplex setting opens one
// of the two variables and closes the other. Only this list knows BOTTOM.
constexpr PjlValue kSimplexBinding[] = {
    V("LEFT", 3, kDuplexOff.head()),
    V("RIGHT", 2, kDuplexOff.head()),
    V("TOP", 1, kDuplexOff.head()),
    V("BOTTOM", 4, kDuplexOff.head()),
};
// The values are the hole kinds that kPunchHoleBase takes as keys, so the numbers in the two
// tables must change together.
constexpr PjlValue kPunchHole[] = {
    V("JP2", 1, kJp.head()), V("US2", 2, kNa.head()),  V("US3", 3, kNa.head()),
    V("EU4", 4, kEu.head()), V("NEU4", 5, kNe.head()),
};
// The values are the booklet kinds used as keys in kBookletBase. OFF (0) has a row there as well,
// which leads to the plain binding codes.
constexpr PjlValue kBooklet[] = {
    V("BOOKLETF", 2, kDuplexOn.head()),
    V("BOOKLETC", 1, kDuplexOn.head()),
    V("OFF", 0),
};

// Each list is a named object because its address serves as its identity: the variable table
// refers to it and TblPjlValueCount recognises it by that address.
constexpr PjlValueList kCollateList = ListOf(kCollate);
constexpr PjlValueList kOutbinList = ListOf(kOutbin);
constexpr PjlValueList kTrayList = ListOf(kTray);
constexpr PjlValueList kDuplexList = ListOf(kDuplex);
constexpr PjlValueList kStapleList = ListOf(kStaple);
constexpr PjlValueList kPunchList = ListOf(kPunch);
constexpr PjlValueList kTrayPaperList = ListOf(kTrayPaper);
constexpr PjlValueList kManualPaperList = ListOf(kManualPaper);
constexpr PjlValueList kOrientList = ListOf(kOrient);
constexpr PjlValueList kMediaList = ListOf(kMedia);
constexpr PjlValueList kAplPageSizeList = ListOf(kAplPageSize);
constexpr PjlValueList kAplPageLayoutList = ListOf(kAplPageLayout);
constexpr PjlValueList kPaperList = ListOf(kPaper);
constexpr PjlValueList kScaleTypeList = ListOf(kScaleType);
constexpr PjlValueList kBindingList = ListOf(kBinding);
constexpr PjlValueList kNupList = ListOf(kNup);
constexpr PjlValueList kNupEnclosureList = ListOf(kNupEnclosure);
constexpr PjlValueList kResolutionList = ListOf(kResolution);
constexpr PjlValueList kDstResolutionWList = ListOf(kDstResolutionW);
constexpr PjlValueList kColorSelectList = ListOf(kColorSelect);
constexpr PjlValueList kSimplexBindingList = ListOf(kSimplexBinding);
constexpr PjlValueList kPunchHoleList = ListOf(kPunchHole);
constexpr PjlValueList kBookletList = ListOf(kBooklet);

// Every list above must be entered here too. One that is left out still compiles and works in the
// variable table, but TblPjlValueCount reports 0 records for it.
constexpr const PjlValueList* kAllLists[] = {
    &kCollateList,        &kOutbinList,     &kTrayList,           &kDuplexList,
    &kStapleList,         &kPunchList,      &kTrayPaperList,      &kManualPaperList,
    &kOrientList,         &kMediaList,      &kAplPageSizeList,    &kAplPageLayoutList,
    &kPaperList,          &kScaleTypeList,  &kBindingList,        &kNupList,
    &kNupEnclosureList,   &kResolutionList, &kDstResolutionWList, &kColorSelectList,
    &kSimplexBindingList, &kPunchHoleList,  &kBookletList,
};

// Both scale variables take their values from the description; only the
// descriptor's condition is used.
constexpr PjlNumeric kScaleNumeric = {0, 0, 0, 0, 0, 0, kScaleTypeOne.head()};

// --- Variables ---------------------------------------------------------------------

constexpr UINT64 JOB = kPjlJobCommand, JOBOPT = kPjlJobCommand | kPjlPrinterOption, VAL = kPjlPrinterValue;
constexpr UINT64 LIST = kPjlFromList, DESC = kPjlFromDescription;

// The values pointer has lost its type, and TblPjlValuesOf and TblPjlNumericOf cast it back by
// kind alone. Kind kPjlNumeric must therefore come with a PjlNumeric or null, and the other kinds
// with a PjlValueList or null; the compiler does not check this.
constexpr PjlVariable Var(UINT64 option, UINT64 flags, UINT64 access, UINT64 kind, const char* name,
                          const void* values) {
  return PjlVariable{option, 0, flags, access, kind, name, nullptr, values, nullptr};
}

// In the PJL names H is the vertical and W the horizontal direction, so kdmScaleV belongs to
// PAPERSCALEH and dmYResolution to SRCRESOLUTIONH. The tray orientation ids count from 0 and the
// paper and media ids from 1, so kdmTrayOrient25 goes with kdmTray26PaperLCT1. DESC rows without a
// descriptor pass null, so readers of the values pointer have to allow for it. The last two rows
// use session ids in place of driver options.
constexpr PjlVariable kVariables[] = {
    Var(kdmSortType, LIST, JOBOPT, kPjlEnumerated, "COLLATE", &kCollateList),
    Var(kdmOutputTrayID, LIST, JOBOPT, kPjlEnumerated, "OUTBIN", &kOutbinList),
    Var(dmDefaultSource, LIST, JOBOPT, kPjlEnumerated, "TRAY", &kTrayList),
    Var(kdmFuncSelectDuplex, LIST, JOBOPT, kPjlEnumerated, "DUPLEX", &kDuplexList),
    Var(kdmStapleType, LIST, JOBOPT, kPjlEnumerated, "STAPLE", &kStapleList),
    Var(kdmPunchType, LIST | kPjlCoupled | kPjlCouplePunch, JOBOPT, kPjlEnumerated, "PUNCH", &kPunchList),
    Var(kdmPrinterMemory, DESC, VAL, kPjlEnumerated, "MEMORYSIZE", nullptr),
    Var(kdmUserCode, DESC, VAL, kPjlString, "USERCODE", nullptr),
    Var(kdmTray1Paper, LIST, VAL, kPjlEnumerated, "TRAYPAPER1", &kTrayPaperList),
    Var(kdmTray2Paper, LIST, VAL, kPjlEnumerated, "TRAYPAPER2", &kTrayPaperList),
    Var(kdmTray3Paper, LIST, VAL, kPjlEnumerated, "TRAYPAPER3", &kTrayPaperList),
    Var(kdmTray4Paper, LIST, VAL, kPjlEnumerated, "TRAYPAPER4", &kTrayPaperList),
    Var(kdmTray26PaperLCT1, LIST, VAL, kPjlEnumerated, "LCTPAPER1", &kTrayPaperList),
    Var(kdmTray28PaperManual, LIST, VAL, kPjlEnumerated, "MANUALPAPER", &kManualPaperList),
    Var(kdmTrayOrient0, LIST, VAL, kPjlEnumerated, "TRAYPAPERORIENT1", &kOrientList),
    Var(kdmTrayOrient1, LIST, VAL, kPjlEnumerated, "TRAYPAPERORIENT2", &kOrientList),
    Var(kdmTrayOrient2, LIST, VAL, kPjlEnumerated, "TRAYPAPERORIENT3", &kOrientList),
    Var(kdmTrayOrient3, LIST, VAL, kPjlEnumerated, "TRAYPAPERORIENT4", &kOrientList),
    Var(kdmTrayOrient25, LIST, VAL, kPjlEnumerated, "LCTPAPERORIENT1", &kOrientList),
    Var(kdmTrayOrient27, LIST, VAL, kPjlEnumerated, "MANUALPAPERORIENT", &kOrientList),
    Var(kdmTray1Media, LIST, VAL, kPjlEnumerated, "TRAYPAPERMEDIA1", &kMediaList),
    Var(kdmTray2Media, LIST, VAL, kPjlEnumerated, "TRAYPAPERMEDIA2", &kMediaList),
    Var(kdmTray3Media, LIST, VAL, kPjlEnumerated, "TRAYPAPERMEDIA3", &kMediaList),
    Var(kdmTray4Media, LIST, VAL, kPjlEnumerated, "TRAYPAPERMEDIA4", &kMediaList),
    Var(kdmTray26MediaLCT1, LIST, VAL, kPjlEnumerated, "LCTPAPERMEDIA1", &kMediaList),
    Var(kdmTray28MediaManual, LIST, VAL, kPjlEnumerated, "MANUALPAPERMEDIA", &kMediaList),
    Var(dmPaperSize, LIST, JOB, kPjlEnumerated, "APLPAGESIZE", &kAplPageSizeList),
    Var(dmOrientation, LIST, JOB, kPjlEnumerated, "APLPAGELAYOUT", &kAplPageLayoutList),
    Var(kdmOutPaperSize, LIST, JOBOPT, kPjlEnumerated, "PAPER", &kPaperList),
    Var(dmCopies, DESC, JOB, kPjlNumeric, "COPIES", nullptr),
    Var(kdmScaleType, LIST, JOB, kPjlEnumerated, "SCALETYPE", &kScaleTypeList),
    Var(kdmScaleV, DESC, JOB, kPjlNumeric, "PAPERSCALEH", &kScaleNumeric),
    Var(kdmScaleH, DESC, JOB, kPjlNumeric, "PAPERSCALEW", &kScaleNumeric),
    Var(kdmDuplexType, LIST | kPjlCoupled | kPjlCoupleBinding, JOB, kPjlEnumerated, "BINDING", &kBindingList),
    Var(kdmMarginOdd, DESC, JOB, kPjlNumeric, "MARGINODD", nullptr),
    Var(kdmMarginEven, DESC, JOB, kPjlNumeric, "MARGINEVEN", nullptr),
    Var(kdmNUPType, LIST, JOB, kPjlEnumerated, "NUP", &kNupList),
    Var(kdmNUPLine, LIST, JOB, kPjlEnumerated, "NUPENCLOSURE", &kNupEnclosureList),
    Var(kdmMediaType, LIST, JOB, kPjlEnumerated, "MEDIATYPE", &kMediaList),
    Var(kdmDstResolutionH, LIST, JOB, kPjlEnumerated, "DSTRESOLUTIONH", &kResolutionList),
    Var(kdmDstResolutionW, LIST, JOB, kPjlEnumerated, "DSTRESOLUTIONW", &kDstResolutionWList),
    Var(dmYResolution, LIST, JOB, kPjlEnumerated, "SRCRESOLUTIONH", &kResolutionList),
    Var(dmPrintQuality, LIST, JOB, kPjlEnumerated, "SRCRESOLUTIONW", &kResolutionList),
    Var(dmColor, LIST, JOB, kPjlEnumerated, "COLORSELECT", &kColorSelectList),
    Var(kdmShiftDir, LIST, JOB, kPjlEnumerated, "SIMPLEXBINDING", &kSimplexBindingList),
    Var(kPjlSessionPunchHole, LIST | kPjlCoupled | kPjlCouplePunchHole, JOBOPT, kPjlEnumerated, "PUNCHHOLE",
        &kPunchHoleList),
    Var(kPjlSessionBooklet, LIST | kPjlCoupled | kPjlCoupleBooklet, JOB, kPjlEnumerated, "BOOKLET",
        &kBookletList),
};
// Catches a row lost or added by accident. A deliberate change has to update the number here.
static_assert(sizeof(kVariables) / sizeof(kVariables[0]) == 47, "the vocabulary has 47 variables");
// Eight bytes of flags, four of value, four of padding and five pointers make 56 on a 64-bit
// build; other pointer sizes are not checked.
static_assert(sizeof(void*) != 8 || sizeof(PjlValue) == 56, "value records are 56 bytes");

constexpr TableDescriptor kVariableTable = {sizeof(kVariables) / sizeof(kVariables[0]), kVariables};

// --- Small tables ------------------------------------------------------------------

constexpr DWORD kRequired[] = {dmPaperSize, dmOrientation, kdmOutPaperSize, dmDefaultSource};
// The sort switch has no variable of its own. The COLLATE words set it through their linked
// chains, to 1 for SORT, SHIFT and ROTATEALL and to 0 for OFF.
constexpr PjlAlias kAliases[] = {{kdmFuncSelectSort, kdmSortType}};
// The skip of 2 on wdmWmPage covers exactly the start and end page rows behind it: when its value
// is 0, the walk continues at the fixed line. Putting a row between them or moving them means
// adjusting that count. A text watermark uses 16 of the 18 rows, an image 8.
constexpr PjlWatermarkEntry kWatermarkOrder[] = {
    {kPjlWmText, 0, kPjlString, wdmWmChar},          {kPjlWmImage, 0, kPjlString, wdmWmImage},
    {kPjlWmBoth, 2, kPjlTwoState, wdmWmPage},        {kPjlWmBoth, 0, kPjlNumeric, wdmWmStartPage},
    {kPjlWmBoth, 0, kPjlNumeric, wdmWmEndPage},      {kPjlWmBoth, 0, kPjlWmFixedLine, 0},
    {kPjlWmBoth, 0, kPjlEnumerated, wdmWmPosi},      {kPjlWmBoth, 0, kPjlTwoState, wdmWmOpaque},
    {kPjlWmText, 0, kPjlNumeric, wdmWmDensity},      {kPjlWmImage, 0, kPjlNumeric, wdmWmFontScale},
    {kPjlWmText, 0, kPjlEnumerated, wdmWmEffect},    {kPjlWmText, 0, kPjlNumeric, wdmWmAngle},
    {kPjlWmText, 0, kPjlString, wdmWmFontName},      {kPjlWmText, 0, kPjlNumeric, wdmWmFontPoint},
    {kPjlWmText, 0, kPjlEnumerated, wdmWmFontStyle}, {kPjlWmText, 0, kPjlNumeric, wdmWmColorR},
    {kPjlWmText, 0, kPjlNumeric, wdmWmColorG},       {kPjlWmText, 0, kPjlNumeric, wdmWmColorB},
};
constexpr const char* kWatermarkWords[] = {"WMKORDER", "PAPER"};
constexpr const char* kFeedWords[] = {"SEF", "LEF", "ALL"};
// Pairs of hole kind and the code of its TOP edge. Kinds 1 and 2 share base 1, so the punch code
// alone cannot tell JP2 from US2.
constexpr DWORD kPunchHoleBase[][2] = {{1, 1}, {2, 1}, {3, 17}, {4, 33}, {5, 49}, {6, 66}};
// Pairs of booklet kind and the code of its TOP edge. Kind 1 with RIGHT gives 17 + 1 = 18, which
// kBinding lists as an alias.
constexpr DWORD kBookletBase[][2] = {{0, 1}, {1, 17}, {2, 20}};

// Accepts real arrays only; a pointer does not compile, so the bounds checks below cannot pick up
// a wrong length.
template <typename T, size_t N>
constexpr UINT CountOf(const T (&)[N]) {
  return static_cast<UINT>(N);
}

// Returns the base of the first row whose kind matches. No row in either table has base 0, so 0
// clearly means that the kind is unknown.
template <size_t N>
DWORD BaseCode(const DWORD (&rows)[N][2], DWORD kind) {
  for (const auto& row : rows)
    if (row[0] == kind) return row[1];
  return 0;
}

}  // namespace

const TableDescriptor* TblGetPjlVarTable() { return &kVariableTable; }

UINT TblPjlVarCount() { return CountOf(kVariables); }

// Compares addresses and reads the count only from a known list, so null or a foreign pointer is
// never dereferenced. A copy of a list gives 0 despite equal contents. Aliases and records that
// can never be selected count as well, which makes 13 for kPunchList.
UINT TblPjlValueCount(const PjlValueList* list) {
  for (const PjlValueList* known : kAllLists)
    if (known == list) return static_cast<UINT>(known->count);
  return 0;
}

UINT ExcGetRequiredCount() { return CountOf(kRequired); }
// The index is unsigned, so a negative number passed in becomes a huge one and also yields 0.
DWORD TblGetPjlRequiredOption(UINT index) { return index < CountOf(kRequired) ? kRequired[index] : 0; }

UINT ExcGetAliasCount() { return CountOf(kAliases); }
const PjlAlias* TblGetPjlAlias(UINT index) { return index < CountOf(kAliases) ? &kAliases[index] : nullptr; }

UINT ExcGetWaterMarkOrderCount() { return CountOf(kWatermarkOrder); }
const PjlWatermarkEntry* TblGetPjlWaterMarkOrder(UINT index) {
  return index < CountOf(kWatermarkOrder) ? &kWatermarkOrder[index] : nullptr;
}
const char* ExcGetWaterMarkWord(UINT index) {
  return index < CountOf(kWatermarkWords) ? kWatermarkWords[index] : nullptr;
}

const char* TblGetPjlFeedWord(UINT index) {
  return index < CountOf(kFeedWords) ? kFeedWords[index] : nullptr;
}

// Kind 0 has no row here and gives 0, whereas the booklet lookup finds a row for kind 0 and gives
// 1.
DWORD TblPjlPunchHoleBaseCode(DWORD kind) { return BaseCode(kPunchHoleBase, kind); }
DWORD TblPjlBookletBaseCode(DWORD kind) { return BaseCode(kBookletBase, kind); }
