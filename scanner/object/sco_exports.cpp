// The scanner-object exports: lifecycle, modes and areas, jobs and the image
// calls forwarded to the running job.
#include "scanner/object/sco_exports.h"

#include <cstring>

#include "scanner/common/scan_status.h"
#include "scanner/common/secure_wipe.h"
#include "scanner/object/scanner_object.h"

using namespace scnscan;

namespace {

// Drives the scanner object through its life: bind the modules, open a device, run a job, end it,
// close, discard. Two flags in the shared object gate the calls: `open` for the profile calls and
// for starting a job, `job_active` for the image calls, which go to the current job along with the
// sheet and side counters. Starting a job asks the profile module for parameters, builds the job
// and lets the scan-control library adjust the front side block. Teardown runs the other way: job,
// device, profile, and the library last.
constexpr char kSubFolder[] = "ScanCtrl";
constexpr DWORD kDefaultLimit = 9392128;  // 0x8F5000
// 297 by 432 mm in dots at 600 dpi: 297 / 25.4 * 600 rounds to 7016, and 432 / 25.4 * 600 to
// 10205.
constexpr ScnAreaEntry kDefaultEntry = {297, 432, 7016, 10205};

// A null module gives a null entry, so callers need a single test for both a missing module and a
// missing function.
template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
  return module ? GetProcAddressAs<Fn>(module, name) : nullptr;
}

void WriteDeviceDefaults(BYTE* info) {
  std::memset(info, 0, kScnDeviceInfoBytes);
  ScnPutWord(info, scninfo::kFlags, 0);
  ScnPutWord(info, 116, 1);
  ScnPutWord(info, 124, 0);
  ScnPutWord(info, scninfo::kLimit, kDefaultLimit);
  // The two limits of each group stay zero here; scoOpen fills them from the limit word once the
  // device has reported.
  ScnAreaLimitTable table{};
  for (ScnAreaGroup& g : table.group)
    for (ScnAreaEntry& e : g.entry) e = kDefaultEntry;
  std::memcpy(info + scninfo::kAreaLimits, &table, sizeof(table));
  ScnPutWord(info, 556, 1);
}

// Copies at most 31 characters of a text field of 32 bytes and ends it.
void CopyText31(BYTE* to, const BYTE* from) {
  DWORD n = 0;
  while (n < 31 && from[n]) ++n;
  std::memcpy(to, from, n);
  to[n] = 0;
}

// The job operations need an active job.
ScnJob* ActiveJob() {
  ScnScannerObject& o = ScnObject();
  return o.job_active ? o.job : nullptr;
}

}  // namespace

KELP_API DWORD WINAPI scoInitScannerObject(const char* folder, HMODULE profile, HMODULE transport0,
                                           HMODULE transport1, HMODULE transport2) {
  ScnScannerObject& o = ScnObject();
  // The composed paths must fit: a folder too long for them is refused rather
  // than cut, so that no other file can be loaded in its place.
  const char* base = folder && folder[0] ? folder : ".";
  const size_t length = std::strlen(base);
  // Both sizeof terms count an ending zero, so the longest folder accepted has 237 characters; its
  // full path takes 259 of the 260 bytes. The test comes before anything is released, so a refused
  // folder leaves the present binding as it was.
  if (length + sizeof(kSubFolder) + sizeof("\\\\KTWlibc.dll") > MAX_PATH) return kScnLibraryMissing;
  // Closing comes before the unload because a running job was created with this library, and
  // before the handles below are replaced because the close still goes through the old profile
  // entries.
  if (o.library) {
    // A library bound by an earlier call is released before the new one is loaded.
    if (o.open) scoClose();
    FreeLibrary(o.library);
    o.library = nullptr;
  }
  std::memset(o.folder, 0, sizeof(o.folder));
  std::memcpy(o.folder, base, length);
  o.profile = profile;
  o.transport[0] = transport0;
  o.transport[1] = transport1;
  o.transport[2] = transport2;
  char path[MAX_PATH];
  wsprintfA(path, "%s\\%s\\KTWlibc.dll", o.folder, kSubFolder);
  o.library = LoadLibraryA(path);
  if (!o.library) return kScnLibraryMissing;
  // From here on a failure leaves the library loaded and its handle stored; the next call of this
  // function releases it.
  auto init = Resolve<ScnLibInitControlFn>(o.library, "libInitControl");
  if (!init) return kScnMissing;
  // The library receives the folder with a trailing backslash, not the path of the DLL.
  wsprintfA(path, "%s\\%s\\", o.folder, kSubFolder);
  if (DWORD rc = init(path)) return rc;
  WriteDeviceDefaults(o.device_info);
  o.open = o.job_active = o.preview_made = false;
  o.sheet = 1;
  o.side = 0;
  ScnProfileEntries& p = o.pfc;
  p.open = Resolve<ScnPfcOpenProfileFn>(profile, "pfcOpenProfile");
  p.close = Resolve<ScnPfcCloseProfileFn>(profile, "pfcCloseProfile");
  p.make_scan = Resolve<ScnPfcMakeScanParamFn>(profile, "pfcMakeScanParam");
  p.make_process = Resolve<ScnPfcMakeProcessParamFn>(profile, "pfcMakeProcessParam");
  p.change_mode = Resolve<ScnPfcPass1Fn>(profile, "pfcChangeModeProfile");
  p.add_mode = Resolve<ScnPfcPass3Fn>(profile, "pfcAddModeProfile");
  p.delete_mode = Resolve<ScnPfcPass1Fn>(profile, "pfcDelModeProfile");
  p.rename_mode = Resolve<ScnPfcPass4Fn>(profile, "pfcRenameModeProfile");
  p.add_area = Resolve<ScnPfcPass2Fn>(profile, "pfcAddScanArea");
  p.delete_area = Resolve<ScnPfcPass1Fn>(profile, "pfcDelScanArea");
  p.rename_area = Resolve<ScnPfcPass2Fn>(profile, "pfcRenameScanArea");
  p.certification = Resolve<ScnPfcGetCertificationFn>(profile, "pfcGetCertification");
  p.set_res_spec = Resolve<ScnPfcSetResSpecFn>(profile, "pfcSetResSpec");
  // set_res_spec alone may be absent; scoOpen tests it before use. A null profile handle also ends
  // here, since then nothing resolves.
  if (!p.open || !p.close || !p.make_scan || !p.make_process || !p.change_mode || !p.add_mode ||
      !p.delete_mode || !p.rename_mode || !p.add_area || !p.delete_area || !p.rename_area || !p.certification)
    return kScnMissing;
  return kScnOk;
}

KELP_API DWORD WINAPI scoDeviceOnLine(DWORD) {
  ScnScannerObject& o = ScnObject();
  return o.device ? o.device->TestReady() : kScnMissing;
}

// The block is both input and output. Up to byte 215 is written, so it must hold at least 216
// bytes.
KELP_API DWORD WINAPI scoOpen(BYTE* open_block, ULONG_PTR argument) {
  ScnScannerObject& o = ScnObject();
  if (!open_block || !argument) return kScnMissing;
  if (o.open) return kScnAlreadyOpen;
  if (!o.pfc.open) return kScnMissing;
  if (DWORD rc = ScnCreateDevice(open_block, &o.device)) return rc;
  // Each later failure destroys the device again, which also resets the pointer, so scoOpen can be
  // retried.
  auto fail = [&](DWORD rc) {
    ScnDestroyDevice(&o.device);
    return rc;
  };
  if (DWORD rc = o.device->ReadDeviceInfo(o.device_info)) return fail(rc);
  if (ScnGetWord(o.device_info, scninfo::kFlags) & 0x10) {
    ScnPutWord(o.device_info, 396, 1);
    // ScnPresetCounterText copies the counter texts only when this word is 1, so zero makes it
    // leave them alone.
    ScnPutWord(o.device_info, scninfo::kCounterPreset, 0);
  }
  // The field is cleared and seeded with the text at offset 24 before the device is handed the
  // same 128 bytes; the order must stay.
  std::memset(open_block + 88, 0, 128);
  CopyText31(open_block + 88, open_block + 24);
  if (DWORD rc = o.device->ReadIdentification(128, open_block + 88)) return fail(rc);
  CopyText31(open_block + 56, o.device_info + scninfo::kRevision);
  const DWORD limit = ScnGetWord(o.device_info, scninfo::kLimit);
  ScnAreaLimitTable* table = ScnAreaLimits(o);
  // Replaces both limits in all four groups. It has to follow ReadDeviceInfo, which supplies the
  // limit, and precede the profile open, which is given the record.
  for (ScnAreaGroup& g : table->group) g.limit[0] = g.limit[1] = limit;
  // The last step that can fail, so `fail` never has a profile to close.
  if (DWORD rc = o.pfc.open(open_block, o.device_info, argument)) return fail(rc);
  if (o.pfc.set_res_spec) {
    // Entries 6 and 7, at bytes 144 and 168, are the last two of the 192-byte table.
    o.pfc.set_res_spec(ScnDeviceTable() + 6 * kScnDeviceEntryBytes);
    o.pfc.set_res_spec(ScnDeviceTable() + 7 * kScnDeviceEntryBytes);
  }
  o.open = true;
  return kScnOk;
}

// This and the six mode and area calls below need only an open device. They do not rebuild the
// parameter blocks of a running job; scoStartJob makes those afresh each time.
KELP_API DWORD WINAPI scoSelectMode(ULONG_PTR a) {
  ScnScannerObject& o = ScnObject();
  return o.open ? o.pfc.change_mode(a) : kScnNotOpen;
}

KELP_API DWORD WINAPI scoAddMode(ULONG_PTR a, ULONG_PTR b, ULONG_PTR c) {
  ScnScannerObject& o = ScnObject();
  return o.open ? o.pfc.add_mode(a, b, c) : kScnNotOpen;
}

KELP_API DWORD WINAPI scoDeleteMode(ULONG_PTR a) {
  ScnScannerObject& o = ScnObject();
  return o.open ? o.pfc.delete_mode(a) : kScnNotOpen;
}

KELP_API DWORD WINAPI scoRenameMode(ULONG_PTR a, ULONG_PTR b, ULONG_PTR c, ULONG_PTR d) {
  ScnScannerObject& o = ScnObject();
  return o.open ? o.pfc.rename_mode(a, b, c, d) : kScnNotOpen;
}

KELP_API DWORD WINAPI scoSetScanArea(ULONG_PTR a, ULONG_PTR b) {
  ScnScannerObject& o = ScnObject();
  return o.open ? o.pfc.add_area(a, b) : kScnNotOpen;
}

KELP_API DWORD WINAPI scoDeleteScanArea(ULONG_PTR a) {
  ScnScannerObject& o = ScnObject();
  return o.open ? o.pfc.delete_area(a) : kScnNotOpen;
}

KELP_API DWORD WINAPI scoRenameScanArea(ULONG_PTR a, ULONG_PTR b) {
  ScnScannerObject& o = ScnObject();
  return o.open ? o.pfc.rename_area(a, b) : kScnNotOpen;
}

KELP_API DWORD WINAPI scoGetScannerData(DWORD kind, DWORD, void* buffer) {
  ScnScannerObject& o = ScnObject();
  if (!o.open) return kScnNotOpen;
  if (kind != 1 && kind != 5) return kScnNotSupported;
  if (!o.device) return kScnMissing;
  // The buffer's type depends on the kind: 32-bit words for the switch state, bytes for the panel
  // status.
  if (kind == 1) return o.device->ReadSwitchState(static_cast<DWORD*>(buffer));
  return o.device->GetPanelStatusData(static_cast<BYTE*>(buffer));
}

KELP_API DWORD WINAPI scoSetScannerData(DWORD, DWORD, DWORD) { return kScnNotSupported; }

KELP_API DWORD WINAPI scoStartJob(void) {
  ScnScannerObject& o = ScnObject();
  if (!o.open) return kScnNotOpen;
  if (o.job_active) return kScnJobActive;
  o.sheet = 1;
  o.side = 0;
  if (!o.device) return kScnMissing;
  if (DWORD rc = o.device->BeginJob()) return rc;
  // Once BeginJob has succeeded, every failure has to pass through here so that the device's job
  // is ended again.
  auto fail = [&](DWORD rc) {
    o.device->EndJob();
    return rc;
  };
  // The password is kept only until the device has had it.
  char user[kScnCertificationBytes] = {}, password[kScnCertificationBytes] = {};
  DWORD rc = o.pfc.certification(user, password);
  if (rc == kScnOk) {
    // The profile module may have filled all 64 bytes; the forced zeros bound the strings before
    // the device reads them.
    user[kScnCertificationBytes - 1] = password[kScnCertificationBytes - 1] = 0;
    rc = o.device->Certify(user, password);
  }
  // Both wipes come before the result is tested, so the credentials are cleared on failure too.
  ScnWipe(password, sizeof(password));
  ScnWipe(user, sizeof(user));
  if (rc) return fail(rc);
  // The scan block must be complete first, as the process block is computed from it.
  if (DWORD r = ScnMakeScanParam(&o.scan)) return fail(r);
  if (DWORD r = ScnMakeProcessParam(&o.process)) return fail(r);
  const DWORD budget = ScnJobBudget(o.scan, o.process);
  if (DWORD r = ScnJobFactory::CreateJob(&o.job, &o.scan, &o.process, ScnAreaLimits(o), o.library, o.profile,
                                         o.device, o.folder, budget))
    return fail(r);
  auto adjust = Resolve<ScnLibAdjustLibraryFn>(o.library, "libAdjustLibrary");
  rc = adjust ? adjust(o.process.Side(0)) : kScnMissing;
  if (rc) {
    ScnJobFactory::DeleteJob(&o.job);
    return fail(rc);
  }
  // Set last: until then ActiveJob returns null and the image calls answer kScnNoJob.
  o.job_active = true;
  return kScnOk;
}

// The counters go by address, so the job can move them on; scoGetPaletteData passes them by value.
KELP_API DWORD WINAPI scoGetImageSize(ScnImageFrame* frame, DWORD* progress) {
  ScnJob* job = ActiveJob();
  ScnScannerObject& o = ScnObject();
  return job ? job->GetImageSize(frame, progress, &o.sheet, &o.side) : kScnNoJob;
}

KELP_API DWORD WINAPI scoGetImageDIB(HGLOBAL* image, DWORD reserved, DWORD* progress) {
  ScnJob* job = ActiveJob();
  ScnScannerObject& o = ScnObject();
  return job ? job->GetImageDIB(reserved, image, progress, &o.sheet, &o.side) : kScnNoJob;
}

KELP_API DWORD WINAPI scoGetImageFile(const char* file_name, DWORD format, DWORD reserved, DWORD* progress) {
  ScnJob* job = ActiveJob();
  ScnScannerObject& o = ScnObject();
  return job ? job->GetImageFile(file_name, format, reserved, progress, &o.sheet, &o.side) : kScnNoJob;
}

KELP_API DWORD WINAPI scoGetImageMemory(BYTE* buffer, DWORD* written, DWORD capacity, DWORD* progress) {
  ScnJob* job = ActiveJob();
  ScnScannerObject& o = ScnObject();
  return job ? job->GetImageMemory(buffer, capacity, 0, written, progress, &o.sheet, &o.side) : kScnNoJob;
}

KELP_API DWORD WINAPI scoGetImagePreview(HGLOBAL* image, DWORD reserved, DWORD* progress) {
  ScnScannerObject& o = ScnObject();
  if (!ActiveJob()) return kScnNoJob;
  // Only the first preview call of a job swaps the job object. Later calls continue with it, and
  // so do the other image calls, until scoEndJob clears the flag.
  if (!o.preview_made) {
    // The preview job replaces the job: full colour over the largest window.
    ScnJobFactory::DeleteJob(&o.job);
    o.process.w[scnproc::kType] = kScnTypeColour;
    const DWORD budget = ScnJobBudget(o.scan, o.process);
    o.scan.w[kByte59] = 0;
    if (DWORD rc = ScnJobFactory::CreateJob(&o.job, &o.scan, &o.process, ScnAreaLimits(o), o.library,
                                            o.profile, o.device, o.folder, budget)) {
      // The old job is already gone, so a failed replacement ends the whole job; the caller must
      // start again with scoStartJob.
      if (o.device) o.device->EndJob();
      o.job_active = false;
      return rc;
    }
    o.preview_made = true;
    o.scan.w[kPreview] = 1;
  }
  return o.job->GetImagePreview(reserved, image, progress, nullptr, &o.sheet, &o.side);
}

// The job stays active after this; scoEndJob is still needed to release it.
KELP_API DWORD WINAPI scoStopImageTransfer(void) {
  ScnJob* job = ActiveJob();
  return job ? job->StopImageTransfer() : kScnNoJob;
}

KELP_API DWORD WINAPI scoOperateScanner(DWORD operation, DWORD a, DWORD b) {
  ScnJob* job = ActiveJob();
  return job ? job->OperateScanner(operation, a, b) : kScnNoJob;
}

KELP_API DWORD WINAPI scoDetectDocumentSize(ScnImageFrame* frame, DWORD* progress) {
  ScnJob* job = ActiveJob();
  ScnScannerObject& o = ScnObject();
  return job ? job->DetectDocumentSize(frame, progress, &o.sheet, &o.side) : kScnNoJob;
}

KELP_API DWORD WINAPI scoGetPaletteData(DWORD* palette) {
  ScnJob* job = ActiveJob();
  ScnScannerObject& o = ScnObject();
  return job ? job->GetPaletteData(palette, o.sheet, o.side) : kScnNoJob;
}

// Every step runs even if an earlier one failed. The device's EndJob code is reported first, then
// the stop code, then the transfer mode code: stop 5, mode 7 and end 0 return 5. Without an active
// job it does nothing.
KELP_API DWORD WINAPI scoEndJob(void) {
  ScnScannerObject& o = ScnObject();
  if (!o.job_active) return kScnOk;
  const DWORD stop = o.job ? o.job->StopImageTransfer() : kScnOk;
  ScnJobFactory::DeleteJob(&o.job);
  DWORD mode = kScnOk, end = kScnOk;
  if (o.device) {
    mode = o.device->SetTransferMode(0);
    end = o.device->EndJob();
  }
  o.job_active = o.preview_made = false;
  return end ? end : stop ? stop : mode;
}

KELP_API DWORD WINAPI scoClose(void) {
  ScnScannerObject& o = ScnObject();
  if (!o.open) return kScnOk;
  // The job goes before the device it was created with. Its end code is dropped, so closing
  // reports success regardless.
  if (o.job_active) scoEndJob();
  ScnDestroyDevice(&o.device);
  if (o.pfc.close) o.pfc.close();
  o.open = false;
  return kScnOk;
}

KELP_API DWORD WINAPI scoDiscardScannerObject(void) {
  ScnScannerObject& o = ScnObject();
  if (o.open) scoClose();
  auto discard = Resolve<ScnLibDiscardControlFn>(o.library, "libDiscardControl");
  if (!discard) return kScnMissing;
  // If the library refuses, it stays loaded and the call can be repeated. After success the handle
  // is null, and a second call returns kScnMissing.
  if (DWORD rc = discard()) return rc;
  FreeLibrary(o.library);
  o.library = nullptr;
  return kScnOk;
}
