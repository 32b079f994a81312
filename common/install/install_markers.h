// The install markers: values of the model INI, the family INI and printer
// data that record what was installed, when and by which driver version; the
// install-in-progress mark of a thread; the time stamps; and the small tests
// of a printer's origin that the install steps share.
#pragma once

#include "platform/win32.h"

struct DriverContext;

inline constexpr WCHAR kInstBatchInstallDone[] = TEXT("BatchInstallDone");
inline constexpr WCHAR kInstDrvInstVersion[] = TEXT("DrvInstVersion");
inline constexpr WCHAR kInstDrvInstTime[] = TEXT("DrvInstTime");
inline constexpr WCHAR kInstDrvFirstInstTime[] = TEXT("DrvFirstInstTime");
inline constexpr WCHAR kInstDrvInstType[] = TEXT("DrvInstType");
inline constexpr WCHAR kInstKstVersion[] = TEXT("KstVersion");
inline constexpr WCHAR kInstTsIniCorrectDone[] = TEXT("TSIniCorrectDone");
inline constexpr WCHAR kInstLocalLowCorrectDone[] = TEXT("LocalLowCorrectDone");
inline constexpr WCHAR kInstPackInstallDone[] = TEXT("PackInstallDone");
inline constexpr WCHAR kInstPresetRefresh[] = TEXT("PresetRefresh");
inline constexpr WCHAR kInstDrvInstSet[] = TEXT("DrvInstSet");
inline constexpr WCHAR kInstDefaultKst[] = TEXT("DefaultKst");
inline constexpr WCHAR kInstDefaultKstName[] = TEXT("DefaultKstName");
inline constexpr WCHAR kInstBatchInstKst[] = TEXT("BatchInstKst");
inline constexpr WCHAR kInstAdminChange[] = TEXT("AdminChange");
inline constexpr WCHAR kInstClientName[] = TEXT("ClientName");
// The client-state INI of the device queries, in the machine data folder.
inline constexpr WCHAR kInstClientStateIni[] = TEXT("KC10T731.ini");
// The user INI of pending install-time values and of the user codes, in the
// machine data folder, is kPathUserIni (common/paths/user_code_ini.h).

// Install types of "DrvInstType".
inline constexpr int kInstTypeInstall = 1;
inline constexpr int kInstTypeUpgrade = 2;
inline constexpr int kInstTypeBatch = 3;
// Places of InstWriteInstallTime: the machine model INI, the user's, the
// machine's with the first-install stamp.
inline constexpr int kInstPlaceMachine = 0;
inline constexpr int kInstPlaceUser = 1;
inline constexpr int kInstPlaceFirst = 2;

// A time stamp: year to second in 14 digits; string order is time order.
inline constexpr int kInstStampChars = 15;

// Marks the calling thread as installing for the scope (InstInProgress = 1),
// so that every context it builds meanwhile carries the installing mark.
class InstInProgressScope {
 public:
  InstInProgressScope();
  ~InstInProgressScope();
  InstInProgressScope(const InstInProgressScope&) = delete;
  InstInProgressScope& operator=(const InstInProgressScope&) = delete;

 private:
  LONG saved_;
};

// The driver version text ("7.62").
const WCHAR* InstDriverVersion();
// The local time as a time stamp into a kInstStampChars buffer.
void InstFormatTimeStamp(WCHAR* out);

// Outside terminal-server mode nothing, 1. Else, under the global mutex, in
// the printer's section of the user's model INI (place 1) or the machine's
// (places 0 and 2): "DrvInstTime" := now (place 2 also "DrvFirstInstTime"),
// "DrvInstType" := type, "DrvInstVersion" := the driver version. 0 when the
// path cannot be built or a value cannot be written.
int InstWriteInstallTime(HANDLE printer, int type, int place);

// Printer data "ClientName" is readable and not empty: a printer made for a client.
BOOL InstHasClientName(HANDLE printer);
// The server-connection module reports connection kind 17 for the printer.
BOOL InstIsServerKind17(HANDLE printer, const WCHAR* printerName);
// A local printer (info given, no server name), not made for a client and not
// of server kind 17, whose stored "KELPPrinterName" cannot be read or differs
// from its name (without regard to case): new or renamed on this machine.
BOOL StoreIsPrinterRenamed(HANDLE printer, const PRINTER_INFO_2W* info);

// Integer values of INI files as decimal text.
BOOL InstIniWriteInt(const WCHAR* section, const WCHAR* key, LONG value, const WCHAR* file);
// A value of an INI file (empty when absent); `size` characters.
void InstIniReadText(const WCHAR* section, const WCHAR* key, WCHAR* buffer, DWORD size, const WCHAR* file);
