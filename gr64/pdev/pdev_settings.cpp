/*
 * Fills a PDEV from the options of its driver context, once when the device is enabled. Single
 * options are read first, then what is derived from them: page geometry, the enlargement flag and
 * the list of render filters. The order matters, because later steps read fields set earlier,
 * above all the resolution, raster mode and print method. The GDIINFO and DEVINFO are built from
 * the result.
 */
#include "gr64/pdev/pdev_settings.h"

#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/paper_extents.h"
#include "common/optionkeys/option_keys.h"
#include "common/plugins/plugin_registry.h"
#include "common/tables/driver_constants.h"
#include "gr64/output/filter_chain.h"
#include "gr64/pdev/pdev_record.h"
#include "gr64/text/text_convert.h"

namespace {

// Gives the option as an unsigned 64-bit value; callers cut it down to the width of the field they
// fill.
UINT64 Raw(PdevRecord* p, WORD id) { return OptGetRaw(p->ctx, id); }

}  // namespace

// Needs the resolution to be set already, as the sizes in tenths of a millimetre are computed from
// it.
void PdevReadPageGeometry(PdevRecord* p) {
  p->paperSizeCode = static_cast<DWORD>(static_cast<WORD>(Raw(p, opt::dmPaperSize)));
  p->paperDots[0] = static_cast<LONG>(Raw(p, opt::kdmSrcPaperWidthDot));
  p->paperDots[1] = static_cast<LONG>(Raw(p, opt::kdmSrcPaperLengthDot));
  DescExtent extent{};
  // When the lookup fails the extent keeps its old value, which is zero in a new PDEV.
  if (DescGetCurrentPaperExtent(p->ctx, &extent)) {
    p->paperExtent[0] = extent.width;
    p->paperExtent[1] = extent.height;
  }
  p->printableDots[0] = static_cast<LONG>(Raw(p, opt::kdmSrcPaperPrnWidthDot));
  p->printableDots[1] = static_cast<LONG>(Raw(p, opt::kdmSrcPaperPrnLengthDot));
  if (p->resolution) {
    // An inch has 254 tenths of a millimetre: 4800 dots at 600 dpi give 2032, or 203.2 mm.
    p->printableTenth[0] = p->printableDots[0] * 254 / p->resolution;
    p->printableTenth[1] = p->printableDots[1] * 254 / p->resolution;
  }
  p->printableOffset[0] = static_cast<LONG>(Raw(p, opt::kdmSrcXOffset));
  p->printableOffset[1] = static_cast<LONG>(Raw(p, opt::kdmSrcYOffset));
}

// Gives 1 when the source's printable area is at least the destination's in both directions,
// neither scale exceeds 100, and no excluded page layout or print method applies. One failed
// condition is enough for 0, such as a vertical scale of 101. The print method must have been read
// before.
DWORD PdevNoEnlargement(PdevRecord* p) {
  bool ok = Raw(p, opt::kdmSrcPaperPrnLengthDot) >= Raw(p, opt::kdmDstPaperPrnLengthDot) &&
            Raw(p, opt::kdmSrcPaperPrnWidthDot) >= Raw(p, opt::kdmDstPaperPrnWidthDot) &&
            !(Raw(p, opt::kdmFuncSelectNup) && Raw(p, opt::kdmNUPPOSTKind) == 9) &&
            Raw(p, opt::kdmScaleH) <= 100 && Raw(p, opt::kdmScaleV) <= 100 && p->printMethod != 7 &&
            p->printMethod != 5;
  return ok ? 1 : 0;
}

BOOL PdevReadSettings(PdevRecord* p) {
  if (!p->ctx || !p->ctx->settings) return FALSE;
  WORD quality = static_cast<WORD>(Raw(p, opt::dmPrintQuality));
  // The fallback keeps the resolution from being zero, which later divisions depend on.
  p->resolution = quality ? quality : 600;
  // DEVMODE counts portrait as 1 and landscape as 2; the PDEV keeps 0 and 1.
  p->orientation = static_cast<SHORT>(static_cast<SHORT>(Raw(p, opt::dmOrientation)) - 1);
  p->colorProcess = static_cast<SHORT>(Raw(p, opt::kdmColorProcess));
  p->rasterMode = static_cast<SHORT>(Raw(p, opt::kdmImagePrint));
  p->language = static_cast<SHORT>(Raw(p, opt::kdmLanguageID));
  p->passThrough = static_cast<SHORT>(Raw(p, opt::kdmJobWeaver) & 1);
  // Has to precede the colour process adjustment below, which tests raster mode.
  if (p->passThrough) p->rasterMode = 0;
  p->colorMachine = static_cast<DWORD>(Raw(p, opt::kdmMachineTypeColor));
  p->emfSpool = static_cast<DWORD>(Raw(p, opt::kdmExtOutputEMFSpool));
  p->color = static_cast<DWORD>(static_cast<WORD>(Raw(p, opt::dmColor)));
  p->copies = static_cast<SHORT>(Raw(p, opt::dmCopies));
  p->colorMatching = static_cast<BYTE>(Raw(p, opt::kdmColorMatching));
  p->icmType = static_cast<BYTE>(Raw(p, opt::kdmICMType));
  p->extPrintArea = static_cast<SHORT>(Raw(p, opt::kdmExtPrintArea));
  p->defaultDeviceFont = static_cast<DWORD>(Raw(p, opt::kdmHiddenFunc4));
  p->frontFunc80 = (Raw(p, opt::kdmHiddenFunc15) != 0 || (Raw(p, opt::kdmFrontFunc) & 0x80)) ? 1 : 0;
  p->noOutput = static_cast<DWORD>(Raw(p, opt::kdmHiddenFunc18));
  p->oneBitSurface = static_cast<SHORT>(Raw(p, opt::kdmHiddenFunc30));
  p->noStretchBltRop = static_cast<SHORT>(Raw(p, opt::kdmHiddenFunc5));
  // Process 2 makes PdevFillGdiInfo report one plane of 24 bits in place of three planes of 8.
  if (p->colorProcess == 0 && !p->rasterMode && Raw(p, opt::kdmHidden2Func9)) p->colorProcess = 2;
  p->hidden2Func11 = static_cast<DWORD>(Raw(p, opt::kdmHidden2Func11));
  // The support option selects which of two options decides whether text is drawn as a bitmap.
  if (Raw(p, opt::kdmQualityFuncTextBitmapSupport))
    p->textAsBitmap = Raw(p, opt::kdmQualityFuncTextBitmap) ? 1 : 0;
  else
    p->textAsBitmap = Raw(p, opt::kdmHiddenFunc26) ? 1 : 0;
  p->printMethod = static_cast<DWORD>(Raw(p, opt::kdmPrnMethod));
  p->takeOver = Raw(p, opt::kdmPrnFuncTakeOver) ? 1 : 0;
  p->drawState.resolution = p->resolution;
  p->drawState.pathLimit = p->hidden2Func11;
  PdevReadPageGeometry(p);
  p->printMethod7 = p->printMethod == 7 ? 1 : 0;
  p->noEnlargement = PdevNoEnlargement(p);
  p->state = 0;
  p->pageCount = 0;

  // The render filters listed for the driver directory.
  WCHAR dir[MAX_PATH * 2] = {};
  // Points into the context's constants and is not copied, so it is valid only as long as the
  // context is held.
  p->outputLibraryName = p->ctx->constants ? p->ctx->constants->slot[kDcSpoolLibrary].text : nullptr;
  // If the directory cannot be found the list stays null, and the job goes to the spool library
  // without filters.
  if (OutBuildLibraryPath(p, p->printer, dir, MAX_PATH * 2, FALSE)) {
    char dir8[MAX_PATH * 4] = {};
    TextWideToMultiByte(dir, -1, dir8, sizeof dir8, SHIFTJIS_CHARSET);
    p->plugins = PlugListCategory(kFilterCategory, dir8);
  }
  p->filtersPresent = p->plugins ? 1 : 0;
  p->forceRaw = 0;
  // One filter that demands raw data is enough for the whole job; PdevFillDevInfo reads the flag
  // afterwards.
  for (DWORD i = 0; p->plugins && i < p->plugins->count; ++i)
    if (p->plugins->entries[i]->forceRaw) p->forceRaw = 1;
  p->out.pdev = p;
  return TRUE;
}
