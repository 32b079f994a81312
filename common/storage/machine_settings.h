// Machine-wide registry values of the driver: the print log's folder and
// size limit, and the custom-setup switch. (The companion tools are asked in
// printer_default_devmode.h, the data folder in data_folder.h.)
#pragma once

#include "platform/win32.h"

struct DriverContext;

// "LogFileDirectory" := the Windows folder + "\temp\PrintLog" when it cannot
// be read or is empty; "MaxLogFileSize" := 64 when it cannot be read.
void StoreInitPrintLogRegistry(DriverContext* ctx);
// "SaveDeviceSetup": on when its first 16-bit unit is 1.
BOOL StoreIsSaveDeviceSetupOn();
