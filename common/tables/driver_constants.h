// The driver constants: 65 slots of numbers and file names. Each context owns
// a copy; code without a context reads the static one (TblGetRoot()).
#pragma once

#include "platform/win32.h"

struct DriverContext;

// One entry of the supported-model list: the driver name under which a model
// of the family is installed, and its model flag word.
struct SupportedModel {
  const WCHAR* driverName;
  const void* reserved;  // null in every entry
  DWORD flags;           // the context's model flag word when this entry matches
  DWORD reserved2;
};

struct SupportedModelList {
  UINT64 count;
  const SupportedModel* entries;
};

// A slot holds a number or a pointer; which one is fixed per slot
// (TblConstantSlotIsText, kDcSupportedModels).
union DriverConstantSlot {
  UINT64 number;
  const WCHAR* text;
  const SupportedModelList* models;
};

constexpr UINT kDriverConstantCount = 65;

struct DriverConstants {
  DriverConstantSlot slot[kDriverConstantCount];
};

// Slots that code reads by number.
enum DriverConstantId : UINT {
  kDcSpecVersion = 0,    // dmSpecVersion of a new device mode
  kDcDriverVersion = 1,  // dmDriverVersion of a new device mode
  kDcModelIni = 2,       // file name of the model INI
  kDcSpoolLibrary = 3,   // file name of the spool output library
  kDcFields = 4,         // dmFields of a new device mode
  kDcMaxCopies = 5,
  kDcLandscapeRotation = 8,
  kDcDefaultResolution = 9,
  kDcDefaultOrientation = 11,  // slots 11-28: public defaults of a new device mode
  kDcDefaultPaperSize = 12,
  kDcDefaultPaperLength = 13,
  kDcDefaultPaperWidth = 14,
  kDcDefaultScale = 15,
  kDcDefaultCopies = 16,
  kDcDefaultSource = 17,
  kDcDefaultPrintQuality = 18,
  kDcDefaultColor = 19,
  kDcDefaultDuplex = 20,
  kDcDefaultYResolution = 21,
  kDcDefaultTTOption = 22,
  kDcDefaultCollate = 23,
  kDcDefaultFormName = 24,
  kDcDefaultICMMethod = 25,
  kDcDefaultICMIntent = 26,
  kDcDefaultMediaType = 27,
  kDcDefaultDitherType = 28,
  kDcPrivateSignature = 33,  // the bytes "priv"
  kDcPrivateVersion = 35,
  kDcMachineId = 36,
  kDcDriverType = 37,
  kDcDefaultDstResolutionW = 38,
  kDcDefaultDstResolutionH = 39,
  kDcDefaultLanguageId = 40,
  kDcDefaultDspLanguageId = 41,
  kDcDefaultDspUnit = 42,
  kDcDefaultExtPrintArea = 44,
  kDcKelpVersion = 45,
  kDcCdcVersionText = 47,
  kDcKpjlVersionText = 48,
  kDcFallbackDriverName = 49,
  kDcDriverIni = 51,
  kDcOutsideResourceLibrary = 52,
  kDcQueryLibrary = 53,
  kDcStatusLibrary = 55,
  kDcDriverVersionText = 57,
  kDcSettingsFileVersion = 58,
  kDcCustomWidthMin = 59,  // 1/1200 inch
  kDcCustomWidthMax = 60,
  kDcCustomLengthMin = 61,
  kDcCustomLengthMax = 62,
  kDcInstallerIni = 63,
  kDcSupportedModels = 64,
};

// File name of the user-interface library, which the print-server settings
// synchronisation needs beside the query library's (slot 53); the two names
// differ in more than one character here, so it is a constant of its own.
inline constexpr WCHAR kUiLibraryFileName[] = TEXT("kelpui.dll");

// True for the slots that hold a UTF-16 string.
bool TblConstantSlotIsText(UINT slot);

// The constants of a context, or the static ones for a null context.
const DriverConstants* TblGetConstants(const DriverContext* context);
// A number slot (0 for a text slot or a slot number out of range).
UINT64 TblGetConstantNumber(const DriverContext* context, UINT slot);
// A text slot (null for a number slot or a slot number out of range).
const WCHAR* TblGetConstantText(const DriverContext* context, UINT slot);
// The supported-model list of slot 64.
const SupportedModelList* TblGetSupportedModels(const DriverContext* context);
