// The print harness: plays the graphics engine for one document on an
// installed printer of the sandbox. It loads the printer's rendering library
// from the driver folder, enables it, creates the PDEV and its surface, starts
// the document and plays a page script page by page (band by band when the
// driver bands), calling the driver's hooks for what the surface hooks and the
// engine for the rest, then ends the document and disables everything.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/win32.h"
#include "tools/gdiplay/page_script.h"

namespace kelpplay {

struct PrintOptions {
  std::u16string printer;
  std::u16string document;  // empty: the script's name
  // Raw option values of the job's device mode, by key name (for example
  // kdmImagePrint=1, dmColor=1).
  std::vector<std::pair<std::string, long long>> settings;
  bool withDevmode = true;  // false: the driver gets no device mode
  // The device mode the job starts from (one a property sheet handed back,
  // say) instead of the printer's defaults; the settings above go into it.
  std::vector<BYTE> devmode;
  std::u16string user = u"KelpUser";  // the job's owner in the spooler's queue
  // Before page N (from 1; 0: never) the application resets its device
  // context: a new PDEV with the same device mode takes the job over
  // (DrvResetPDEV) and the old one is disabled.
  int resetBeforePage = 0;
  // The user-interface library's document events around the start of the
  // document, as the graphics engine sends them on the job's device context
  // (skipped when the printer's user-interface library does not load).
  bool documentEvents = true;
  // A device profile (ICC data): the application draws with colour
  // management, so a colour transform is made from it after the start of the
  // document and deleted before its end.
  std::vector<BYTE> deviceProfile;
};

struct PrintReport {
  bool ok = false;
  std::string error;
  DWORD jobId = 0;
  int pages = 0;
  int bands = 0;
  int drawingCalls = 0;
  int refusedCalls = 0;         // drawing calls the driver or the engine refused
  bool raster = false;          // the surface is a banding bitmap
  int documentEvents = 0;       // document events the user-interface library handled
  bool colorTransform = false;  // the driver made the transform asked for
  GDIINFO gdi{};
  DEVINFO dev{};
  std::vector<std::string> notes;
  int resets = 0;  // PDEVs that took the job over
};

PrintReport PrintScript(const PageScript& script, const PrintOptions& options);

// The job's device mode: the printer's defaults through a driver context (or
// `base`, a device mode of this driver, when given), with the given raw
// option values set. The paper's sizes in dots, which the settings derive
// from the paper and the resolution, are filled from the description's
// printable area where the settings do not hold them. False with the reason
// when a key name is unknown, `base` is not this driver's or no context can
// be made.
bool BuildDevmode(const std::u16string& printer,
                  const std::vector<std::pair<std::string, long long>>& settings, std::vector<BYTE>& devmode,
                  std::string* error, const std::vector<BYTE>* base = nullptr);

}  // namespace kelpplay
