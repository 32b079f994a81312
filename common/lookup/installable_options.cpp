/*
 * Holds constant data that ties each installable option to the other options it affects. A caller
 * gets the row table from TblGetInstallableOptionTable, walks it up to the zero row and follows
 * the pointers in a row to short lists of option keys and values, each ended by a zero pair. The
 * lists keep options that exclude each other from standing together and bring in or remove options
 * that depend on one another. No code here applies them, and nothing changes at run time.
 */
#include "common/lookup/installable_options.h"

#include "common/tables/option_ids.h"

namespace {

using namespace opt;

// The number in a list's name is the first column of the row in kRows that points to it. Nearly
// all pairs carry the value 0, so the end of a list has to be recognised by key 0, not by value 0.
constexpr OptionValue kOn148[] = {{kdmOutputOptionTypeFin2000, 0},        {kdmOutputOptionTypeFin2000NA, 0},
                                  {kdmOutputOptionTypeFin2000EU, 0},      {kdmOutputOptionTypeFin2000NE, 0},
                                  {kdmOutputOptionTypeFin2000NoPunch, 0}, {kdmOutputOptionTypeCFUnit, 0},
                                  {kdmOutputOptionTypeCFTray, 0},         {0, 0}};
// The counterpart of the finisher lists below: 364, 389, 390, 391 and 412 pair the duplex key with
// 1, and this list clears those five finishers and the CF tray when duplex goes off. Keep both
// sides in step when adding a finisher that needs duplex.
constexpr OptionValue kOff146[] = {{kdmOutputOptionTypeFin2000, 0},
                                   {kdmOutputOptionTypeFin2000NA, 0},
                                   {kdmOutputOptionTypeFin2000EU, 0},
                                   {kdmOutputOptionTypeFin2000NE, 0},
                                   {kdmOutputOptionTypeFin2000NoPunch, 0},
                                   {kdmOutputOptionTypeCFTray, 0},
                                   {0, 0}};
// The one-step tray, the bank and LCT1 exclude each other, so each of their three lists clears the
// other two.
constexpr OptionValue kOn365[] = {{kdmSourceOptionTypeBank, 0}, {kdmSourceOptionTypeLCT1, 0}, {0, 0}};
// The tray count is cleared together with the one-step key, because row 365 sets both to 1;
// clearing only the key would leave a stale count.
constexpr OptionValue kOn273[] = {
    {kdmSourceOptionTypeLCT1, 0}, {kdmSourceOptionType1Step, 0}, {kdm1StepOptionNum, 0}, {0, 0}};
constexpr OptionValue kOn274[] = {
    {kdmSourceOptionTypeBank, 0}, {kdmSourceOptionType1Step, 0}, {kdm1StepOptionNum, 0}, {0, 0}};
// Leaves out the four regional and no-punch variants of Fin2000, whose own lists likewise do not
// name Fin2000.
constexpr OptionValue kOn364[] = {{kdmOutputOptionTypeMailbox2, 0},
                                  {kdmSourceOptionTypeDuplex, 1},
                                  {kdmOutputOptionTypeCFTray, 0},
                                  {kdmOutputOption2TypeFin1Dom, 0},
                                  {0, 0}};
// This list and the next three follow one pattern: set duplex, clear the mailbox, the CF tray, the
// four FIN4 keys and Fin2Dom, and clear the three sibling variants. The option's own key is
// missing on purpose of the exclusion: naming it would clear the option being switched on. Here
// that is Fin2000NA.
constexpr OptionValue kOn389[] = {
    {kdmOutputOptionTypeMailbox2, 0},       {kdmSourceOptionTypeDuplex, 1},
    {kdmOutputOptionTypeFin2000EU, 0},      {kdmOutputOptionTypeFin2000NE, 0},
    {kdmOutputOptionTypeFin2000NoPunch, 0}, {kdmOutputOptionTypeCFTray, 0},
    {kdmOutputOption2TypeFIN4NA2, 0},       {kdmOutputOption2TypeFIN4EU, 0},
    {kdmOutputOption2TypeFIN4NE, 0},        {kdmOutputOption2TypeFIN4NoPunch, 0},
    {kdmOutputOption2TypeFin2Dom, 0},       {0, 0}};
constexpr OptionValue kOn390[] = {
    {kdmOutputOptionTypeMailbox2, 0},       {kdmSourceOptionTypeDuplex, 1},
    {kdmOutputOptionTypeFin2000NA, 0},      {kdmOutputOptionTypeFin2000NE, 0},
    {kdmOutputOptionTypeFin2000NoPunch, 0}, {kdmOutputOptionTypeCFTray, 0},
    {kdmOutputOption2TypeFIN4NA2, 0},       {kdmOutputOption2TypeFIN4EU, 0},
    {kdmOutputOption2TypeFIN4NE, 0},        {kdmOutputOption2TypeFIN4NoPunch, 0},
    {kdmOutputOption2TypeFin2Dom, 0},       {0, 0}};
constexpr OptionValue kOn391[] = {
    {kdmOutputOptionTypeMailbox2, 0},       {kdmSourceOptionTypeDuplex, 1},
    {kdmOutputOptionTypeFin2000NA, 0},      {kdmOutputOptionTypeFin2000EU, 0},
    {kdmOutputOptionTypeFin2000NoPunch, 0}, {kdmOutputOptionTypeCFTray, 0},
    {kdmOutputOption2TypeFIN4NA2, 0},       {kdmOutputOption2TypeFIN4EU, 0},
    {kdmOutputOption2TypeFIN4NE, 0},        {kdmOutputOption2TypeFIN4NoPunch, 0},
    {kdmOutputOption2TypeFin2Dom, 0},       {0, 0}};
constexpr OptionValue kOn412[] = {{kdmOutputOptionTypeMailbox2, 0},  {kdmSourceOptionTypeDuplex, 1},
                                  {kdmOutputOptionTypeFin2000NA, 0}, {kdmOutputOptionTypeFin2000EU, 0},
                                  {kdmOutputOptionTypeFin2000NE, 0}, {kdmOutputOptionTypeCFTray, 0},
                                  {kdmOutputOption2TypeFIN4NA2, 0},  {kdmOutputOption2TypeFIN4EU, 0},
                                  {kdmOutputOption2TypeFIN4NE, 0},   {kdmOutputOption2TypeFIN4NoPunch, 0},
                                  {kdmOutputOption2TypeFin2Dom, 0},  {0, 0}};
// Exclusive in both directions, as the mailbox list kOn148 clears the CF unit.
constexpr OptionValue kOn441[] = {{kdmOutputOptionTypeMailbox2, 0}, {0, 0}};
// The CF tray depends on the CF unit: removing the unit clears the tray, and kOn442 sets the unit
// to 1 when the tray is added.
constexpr OptionValue kOff441[] = {{kdmOutputOptionTypeCFTray, 0}, {0, 0}};
// The longest list: the CF tray excludes every finisher key in this table and the mailbox, but
// needs duplex and the CF unit, hence the two pairs with 1. A new finisher key that cannot stand
// beside the tray belongs here too.
constexpr OptionValue kOn442[] = {{kdmOutputOptionTypeFin2000, 0},
                                  {kdmOutputOptionTypeFin2000NA, 0},
                                  {kdmOutputOptionTypeFin2000EU, 0},
                                  {kdmOutputOptionTypeFin2000NE, 0},
                                  {kdmOutputOptionTypeFin2000NoPunch, 0},
                                  {kdmSourceOptionTypeDuplex, 1},
                                  {kdmOutputOptionTypeCFUnit, 1},
                                  {kdmOutputOptionTypeMailbox2, 0},
                                  {kdmOutputOption2TypeFin1Dom, 0},
                                  {kdmOutputOption2TypeFIN4NA2, 0},
                                  {kdmOutputOption2TypeFIN4EU, 0},
                                  {kdmOutputOption2TypeFIN4NE, 0},
                                  {kdmOutputOption2TypeFIN4NoPunch, 0},
                                  {kdmOutputOption2TypeFin2Dom, 0},
                                  {0, 0}};
// Mirrors kOn364 and kOn442, which both clear Fin1Dom.
constexpr OptionValue kOn867[] = {{kdmOutputOptionTypeFin2000, 0}, {kdmOutputOptionTypeCFTray, 0}, {0, 0}};
// Carries the same 619 that row 619 has as its own value, so the memory key has one value for both
// states.
constexpr OptionValue kOff619[] = {{kdmPrinterMemory, 619}, {0, 0}};
// This list and the next three, for the FIN4 keys, clear the four Fin2000 variants, the CF tray,
// Fin2Dom and the three other FIN4 keys. Unlike the lists of the Fin2000 variants, they touch
// neither duplex nor the mailbox.
constexpr OptionValue kOn825[] = {
    {kdmOutputOptionTypeFin2000NA, 0},    {kdmOutputOptionTypeFin2000EU, 0},
    {kdmOutputOptionTypeFin2000NE, 0},    {kdmOutputOptionTypeFin2000NoPunch, 0},
    {kdmOutputOption2TypeFIN4EU, 0},      {kdmOutputOption2TypeFIN4NE, 0},
    {kdmOutputOption2TypeFIN4NoPunch, 0}, {kdmOutputOptionTypeCFTray, 0},
    {kdmOutputOption2TypeFin2Dom, 0},     {0, 0}};
constexpr OptionValue kOn13074[] = {
    {kdmOutputOptionTypeFin2000NA, 0},    {kdmOutputOptionTypeFin2000EU, 0},
    {kdmOutputOptionTypeFin2000NE, 0},    {kdmOutputOptionTypeFin2000NoPunch, 0},
    {kdmOutputOption2TypeFIN4NA2, 0},     {kdmOutputOption2TypeFIN4NE, 0},
    {kdmOutputOption2TypeFIN4NoPunch, 0}, {kdmOutputOptionTypeCFTray, 0},
    {kdmOutputOption2TypeFin2Dom, 0},     {0, 0}};
constexpr OptionValue kOn13032[] = {
    {kdmOutputOptionTypeFin2000NA, 0},    {kdmOutputOptionTypeFin2000EU, 0},
    {kdmOutputOptionTypeFin2000NE, 0},    {kdmOutputOptionTypeFin2000NoPunch, 0},
    {kdmOutputOption2TypeFIN4NA2, 0},     {kdmOutputOption2TypeFIN4EU, 0},
    {kdmOutputOption2TypeFIN4NoPunch, 0}, {kdmOutputOptionTypeCFTray, 0},
    {kdmOutputOption2TypeFin2Dom, 0},     {0, 0}};
constexpr OptionValue kOn824[] = {{kdmOutputOptionTypeFin2000NA, 0}, {kdmOutputOptionTypeFin2000EU, 0},
                                  {kdmOutputOptionTypeFin2000NE, 0}, {kdmOutputOptionTypeFin2000NoPunch, 0},
                                  {kdmOutputOption2TypeFIN4NA2, 0},  {kdmOutputOption2TypeFIN4EU, 0},
                                  {kdmOutputOption2TypeFIN4NE, 0},   {kdmOutputOptionTypeCFTray, 0},
                                  {kdmOutputOption2TypeFin2Dom, 0},  {0, 0}};
// Names all four FIN4 keys, since Fin2Dom is not one of them; its own key is the one left out.
constexpr OptionValue kOn13033[] = {{kdmOutputOptionTypeFin2000NA, 0}, {kdmOutputOptionTypeFin2000EU, 0},
                                    {kdmOutputOptionTypeFin2000NE, 0}, {kdmOutputOptionTypeFin2000NoPunch, 0},
                                    {kdmOutputOption2TypeFIN4NA2, 0},  {kdmOutputOption2TypeFIN4EU, 0},
                                    {kdmOutputOption2TypeFIN4NE, 0},   {kdmOutputOption2TypeFIN4NoPunch, 0},
                                    {kdmOutputOptionTypeCFTray, 0},    {0, 0}};
// A requirement and not an effect: it hangs on row 441 in a separate column from the on and off
// lists.
constexpr OptionRequirement kNeeds441[] = {{10012, 619}, {0, 0}};

// After the first column come the option key and its value, then a second key and value, used only
// by row 365 for the tray count. The requirement list is followed by the on list and then the off
// list. Those two have the same type, so a list put in the wrong column would still compile; check
// its name against the row number.
constexpr InstallableOptionRow kRows[] = {
    {272, kdmSourceOptionTypeManual, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, 1, 1},
    {148, kdmOutputOptionTypeMailbox2, 1, 0, 0, nullptr, nullptr, kOn148, nullptr, 0, 1},
    {146, kdmSourceOptionTypeDuplex, 1, 0, 0, nullptr, nullptr, nullptr, kOff146, 0, 1},
    {145, kdmOutputOptionTypeHDD, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 1},
    {365, kdmSourceOptionType1Step, 1, kdm1StepOptionNum, 1, nullptr, nullptr, kOn365, nullptr, 1, 1},
    {273, kdmSourceOptionTypeBank, 1, 0, 0, nullptr, nullptr, kOn273, nullptr, 1, 1},
    {274, kdmSourceOptionTypeLCT1, 1, 0, 0, nullptr, nullptr, kOn274, nullptr, 1, 1},
    {364, kdmOutputOptionTypeFin2000, 1, 0, 0, nullptr, nullptr, kOn364, nullptr, 0, 1},
    {389, kdmOutputOptionTypeFin2000NA, 1, 0, 0, nullptr, nullptr, kOn389, nullptr, 0, 1},
    {390, kdmOutputOptionTypeFin2000EU, 1, 0, 0, nullptr, nullptr, kOn390, nullptr, 0, 1},
    {391, kdmOutputOptionTypeFin2000NE, 1, 0, 0, nullptr, nullptr, kOn391, nullptr, 0, 1},
    {412, kdmOutputOptionTypeFin2000NoPunch, 1, 0, 0, nullptr, nullptr, kOn412, nullptr, 0, 1},
    {441, kdmOutputOptionTypeCFUnit, 1, 0, 0, nullptr, kNeeds441, kOn441, kOff441, 0, 1},
    {442, kdmOutputOptionTypeCFTray, 1, 0, 0, nullptr, nullptr, kOn442, nullptr, 0, 1},
    {867, kdmOutputOption2TypeFin1Dom, 1, 0, 0, nullptr, nullptr, kOn867, nullptr, 0, 1},
    {619, kdmPrinterMemory, 619, 0, 0, nullptr, nullptr, nullptr, kOff619, 0, 1},
    {825, kdmOutputOption2TypeFIN4NA2, 1, 0, 0, nullptr, nullptr, kOn825, nullptr, 0, 1},
    {13074, kdmOutputOption2TypeFIN4EU, 1, 0, 0, nullptr, nullptr, kOn13074, nullptr, 0, 1},
    {13032, kdmOutputOption2TypeFIN4NE, 1, 0, 0, nullptr, nullptr, kOn13032, nullptr, 0, 1},
    {824, kdmOutputOption2TypeFIN4NoPunch, 1, 0, 0, nullptr, nullptr, kOn824, nullptr, 0, 1},
    {13033, kdmOutputOption2TypeFin2Dom, 1, 0, 0, nullptr, nullptr, kOn13033, nullptr, 0, 1},
    {0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0},
};
// Catches a row added or dropped by accident; a deliberate change has to update the count.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == 22, "21 rows and the end row");

}  // namespace

// The argument is ignored, so every caller shares the same static table and must not free it.
const InstallableOptionRow* TblGetInstallableOptionTable(WORD) { return kRows; }
