// The scanner object: one per process. It binds the scan-control library, the
// profile module and the network transport modules, opens one device, and
// starts, forwards to and ends the scan job.
#pragma once

#include "platform/win32.h"
#include "scanner/devices/device.h"
#include "scanner/jobs/job.h"
#include "scanner/records/device_info.h"
#include "scanner/records/outside_modules.h"
#include "scanner/records/process_param.h"
#include "scanner/records/scan_param.h"

constexpr DWORD kScnFolderBytes = 260;
constexpr DWORD kScnCounterTextBytes = 1024;

// The entry points of the profile module.
struct ScnProfileEntries {
  ScnPfcOpenProfileFn open;
  ScnPfcCloseProfileFn close;
  ScnPfcMakeScanParamFn make_scan;
  ScnPfcMakeProcessParamFn make_process;
  ScnPfcPass1Fn change_mode;
  ScnPfcPass3Fn add_mode;
  ScnPfcPass1Fn delete_mode;
  ScnPfcPass4Fn rename_mode;
  ScnPfcPass2Fn add_area;
  ScnPfcPass1Fn delete_area;
  ScnPfcPass2Fn rename_area;
  ScnPfcGetCertificationFn certification;
  ScnPfcSetResSpecFn set_res_spec;  // optional
};

struct ScnScannerObject {
  char folder[kScnFolderBytes];
  HMODULE library;
  HMODULE profile;
  HMODULE transport[3];
  ScnProfileEntries pfc;
  bool open;
  bool job_active;
  bool preview_made;
  DWORD sheet;
  DWORD side;
  ScnDevice* device;
  ScnJob* job;
  BYTE device_info[kScnDeviceInfoBytes];
  ScnScanParam scan;
  ScnProcessParam process;
  char counter_text[2][kScnCounterTextBytes];  // never filled: they stay empty
};

// The process's scanner object.
ScnScannerObject& ScnObject();
// The area-limit table inside the device-information record.
ScnAreaLimitTable* ScnAreaLimits(ScnScannerObject& object);

// Parameter blocks for a job from the profile module, adjusted for the library.
DWORD ScnMakeScanParam(ScnScanParam* scan);
DWORD ScnMakeProcessParam(ScnProcessParam* process);
DWORD ScnPresetCounterText(DWORD* side);
// The device object of a connection type, initialised; null and the code on failure.
DWORD ScnCreateDevice(const BYTE* open_block, ScnDevice** out);
void ScnDestroyDevice(ScnDevice** device);
// The memory a job may use for the current parameters.
DWORD ScnJobBudget(const ScnScanParam& scan, const ScnProcessParam& process);

// The most a job asks the memory probe for.
constexpr DWORD kScnBudgetCeiling = 256u << 20;
