#include "common/tables/driver_constants.h"

#include "common/context/driver_context.h"
#include "common/tables/table_root.h"

namespace {

// The models of the family, by the driver names under which they are installed.
constexpr SupportedModel kSupportedModelEntries[] = {
    {TEXT("KELP 3510"), nullptr, 0, 0},
    {TEXT("KELP 4520"), nullptr, 0, 0},
    {TEXT("KELP 5530c"), nullptr, 0, 0},
    {TEXT("KELP 6540c"), nullptr, 0, 0},
};
constexpr SupportedModelList kSupportedModels = {
    sizeof(kSupportedModelEntries) / sizeof(kSupportedModelEntries[0]), kSupportedModelEntries};

constexpr DriverConstantSlot N(UINT64 v) { return {.number = v}; }
constexpr DriverConstantSlot T(const WCHAR* s) { return {.text = s}; }

}  // namespace

// Slots that no code reads keep their place so that the numbering holds.
extern const DriverConstants kStaticDriverConstants;
constinit const DriverConstants kStaticDriverConstants = {{
    N(0x0401),                      // 0 dmSpecVersion of a new device mode
    N(0x0400),                      // 1 dmDriverVersion of a new device mode
    T(TEXT("KC52M310.ini")),        // 2 model INI
    T(TEXT("KC52T205.DLL")),        // 3 spool output library
    N(0x7F03),                      // 4 dmFields of a new device mode
    N(999),                         // 5 highest copy count
    N(1),                           // 6
    N(4),                           // 7
    N(90),                          // 8 landscape rotation in degrees
    N(600),                         // 9 resolution when the description gives no list
    N(0),                           // 10
    N(1),                           // 11 dmOrientation (portrait)
    N(9),                           // 12 dmPaperSize (A4)
    N(0),                           // 13 dmPaperLength
    N(0),                           // 14 dmPaperWidth
    N(100),                         // 15 dmScale
    N(1),                           // 16 dmCopies
    N(7),                           // 17 dmDefaultSource (automatic)
    N(600),                         // 18 dmPrintQuality
    N(2),                           // 19 dmColor (colour)
    N(1),                           // 20 dmDuplex (simplex)
    N(600),                         // 21 dmYResolution
    N(3),                           // 22 dmTTOption (substitute device fonts)
    N(0),                           // 23 dmCollate
    T(TEXT("A4")),                  // 24 dmFormName
    N(1),                           // 25 dmICMMethod
    N(1),                           // 26 dmICMIntent
    N(1),                           // 27 dmMediaType
    N(1),                           // 28 dmDitherType
    N(1),                           // 29
    N(1000),                        // 30
    N(1),                           // 31
    N(999),                         // 32
    N(0x76697270),                  // 33 private signature word, the bytes "priv"
    N(0),                           // 34
    N(322),                         // 35 private device-mode version
    N(149),                         // 36 machine id of the family
    N(1),                           // 37 driver type
    N(600),                         // 38 default kdmDstResolutionW
    N(600),                         // 39 default kdmDstResolutionH
    N(1),                           // 40 default kdmLanguageID
    N(1),                           // 41 default kdmDspLanguageID
    N(1),                           // 42 default kdmDspUnit
    N(1),                           // 43
    N(0),                           // 44 default kdmExtPrintArea
    N(16),                          // 45 the value kdmKELPVer always takes
    N(32),                          // 46
    T(TEXT("01.00")),               // 47 kdmiCDCVerStr
    T(TEXT("01.00")),               // 48 kdmiKPJLVerStr
    T(TEXT("US")),                  // 49 driver name when the spooler reports none
    T(TEXT("")),                    // 50
    T(TEXT("KC52M312.ini")),        // 51 driver INI
    T(TEXT("KC10T410.dll")),        // 52 an outside resource library
    T(TEXT("kelpexc.DLL")),         // 53 query library
    N(0),                           // 54
    T(TEXT("Quodat64.dll")),        // 55 status-data library
    T(TEXT("")),                    // 56
    T(TEXT("7.62")),                // 57 driver version
    N(322),                         // 58 settings-file version
    N(4250),                        // 59 smallest custom paper width, 1/1200 inch
    N(14412),                       // 60 largest custom paper width
    N(6992),                        // 61 smallest custom paper length (148 mm)
    N(28346),                       // 62 largest custom paper length
    T(TEXT("KCINST.INI")),          // 63 installer INI
    {.models = &kSupportedModels},  // 64 supported-model list
}};

namespace {
constexpr bool kTextSlot[kDriverConstantCount] = {
    false, false, true,  true,  false, false, false, false, false, false,  //  0- 9
    false, false, false, false, false, false, false, false, false, false,  // 10-19
    false, false, false, false, true,  false, false, false, false, false,  // 20-29
    false, false, false, false, false, false, false, false, false, false,  // 30-39
    false, false, false, false, false, false, false, true,  true,  true,   // 40-49
    true,  true,  true,  true,  false, true,  true,  true,  false, false,  // 50-59
    false, false, false, true,  false,                                     // 60-64
};
}  // namespace

bool TblConstantSlotIsText(UINT slot) { return slot < kDriverConstantCount && kTextSlot[slot]; }

const DriverConstants* TblGetConstants(const DriverContext* context) {
  if (context && context->constants) return context->constants;
  return TblGetRoot()->constants;
}

UINT64 TblGetConstantNumber(const DriverContext* context, UINT slot) {
  if (slot >= kDriverConstantCount || kTextSlot[slot] || slot == kDcSupportedModels) return 0;
  return TblGetConstants(context)->slot[slot].number;
}

const WCHAR* TblGetConstantText(const DriverContext* context, UINT slot) {
  if (!TblConstantSlotIsText(slot)) return nullptr;
  return TblGetConstants(context)->slot[slot].text;
}

const SupportedModelList* TblGetSupportedModels(const DriverContext* context) {
  return TblGetConstants(context)->slot[kDcSupportedModels].models;
}
