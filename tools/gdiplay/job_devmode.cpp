// The job's device mode as an application gets it from the printer: the
// driver's defaults for the printer, with the settings the caller names.
#include <cstring>

#include "common/assembly/context_factory.h"
#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/paper_extents.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/size_constants.h"
#include "common/valuemap/option_choices.h"
#include "tools/gdiplay/gdi_player.h"

namespace kelpplay {

namespace {

// Wide names are compared with narrow ones unit by unit, and a null name matches nothing. The
// unsigned cast keeps bytes from 0x80 up from being sign-extended before the comparison.
bool SameName(const WCHAR* a, const std::string& b) {
  if (!a) return false;
  size_t i = 0;
  for (; a[i] && i < b.size(); ++i)
    if (a[i] != static_cast<unsigned char>(b[i])) return false;
  // Both strings must end together: "dmColor" against "dmCol" leaves the loop at i = 5 with a[5]
  // still 'o', so a mere prefix is refused.
  return !a[i] && i == b.size();
}

// The public fields a setting of the key also marks in dmFields.
DWORD FieldBit(const std::string& key) {
  struct Row {
    const char* name;
    DWORD bit;
  };
  static const Row rows[] = {{"dmOrientation", DM_ORIENTATION},
                             {"dmPaperSize", DM_PAPERSIZE},
                             {"dmCopies", DM_COPIES},
                             {"dmDefaultSource", DM_DEFAULTSOURCE},
                             {"dmPrintQuality", DM_PRINTQUALITY},
                             {"dmColor", DM_COLOR},
                             {"dmDuplex", DM_DUPLEX},
                             {"dmCollate", DM_COLLATE}};
  for (const Row& r : rows)
    if (key == r.name) return r.bit;
  // A key outside the table yields 0, which leaves the caller's mask unchanged when it is ORed in.
  return 0;
}

// The paper's sizes in dots at the job's resolution, from the description's
// printable area of the paper, where the settings do not carry them yet.
void FillPaperDots(DriverContext* ctx) {
  // The source printable width stands for the whole set: if it is nonzero, none of the values
  // below is touched, dmPrintQuality included.
  if (OptGetRaw(ctx, opt::kdmSrcPaperPrnWidthDot) != 0) return;
  RECT area{};
  DescExtent extent{};
  if (!DescGetImageableArea(ctx, &area, &extent, static_cast<WORD>(OptGet(ctx, opt::dmPaperSize)))) return;
  // The description's areas are in dots of the resolution they are given for.
  LONG dpi = static_cast<SHORT>(OptGetRaw(ctx, opt::kdmDstResolutionW));
  // The SHORT cast turns a raw 0xFFFF into -1, so it falls back to 600 just as zero does.
  if (dpi <= 0) dpi = 600;
  // Negative lengths become 0, since converting them to UINT64 directly would give huge values.
  auto dots = [](LONG v) { return static_cast<UINT64>(v > 0 ? v : 0); };
  // Both rows keep the same column order, because the loop writes by position and gives source and
  // destination equal values.
  const WORD ids[][6] = {{opt::kdmSrcPaperWidthDot, opt::kdmSrcPaperLengthDot, opt::kdmSrcPaperPrnWidthDot,
                          opt::kdmSrcPaperPrnLengthDot, opt::kdmSrcXOffset, opt::kdmSrcYOffset},
                         {opt::kdmDstPaperWidthDot, opt::kdmDstPaperLengthDot, opt::kdmDstPaperPrnWidthDot,
                          opt::kdmDstPaperPrnLengthDot, opt::kdmDstXOffset, opt::kdmDstYOffset}};
  for (const auto& row : ids) {
    OptSetRaw(ctx, row[0], dots(extent.width));
    OptSetRaw(ctx, row[1], dots(extent.height));
    // With left = 100 and right = 4860, the printable width is 4760 and the X offset 100.
    OptSetRaw(ctx, row[2], dots(area.right - area.left));
    OptSetRaw(ctx, row[3], dots(area.bottom - area.top));
    OptSetRaw(ctx, row[4], dots(area.left));
    OptSetRaw(ctx, row[5], dots(area.top));
  }
  if (OptGetRaw(ctx, opt::dmPrintQuality) == 0) OptSetRaw(ctx, opt::dmPrintQuality, static_cast<UINT64>(dpi));
}

}  // namespace

// The work is done on the context's own settings, so a failed call leaves `devmode` as it was.
bool BuildDevmode(const std::u16string& printer,
                  const std::vector<std::pair<std::string, long long>>& settings, std::vector<BYTE>& devmode,
                  std::string* error, const std::vector<BYTE>* base) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &h, nullptr)) {
    if (error) *error = "the printer cannot be opened";
    return false;
  }
  DriverContext* ctx = CtxCreate(h, h, kCtxKindDocument);
  bool ok = ctx && ctx->settings && ctx->keys;
  if (!ok && error) *error = "no driver context for the printer";
  if (ok && base) {
    // The size test comes first and also bounds the copy below; bytes past OptDmSize() are
    // ignored.
    ok = base->size() >= OptDmSize() && DmIsPrivateValidIn(base->data(), base->size());
    if (ok)
      std::memcpy(ctx->settings, base->data(), OptDmSize());
    else if (error)
      *error = "the job's device mode is not one of this driver's";
  }
  DWORD fields = 0;
  for (size_t i = 0; ok && i < settings.size(); ++i) {
    const OptionKey* found = nullptr;
    for (WORD k = 0; k < ctx->keys->count && !found; ++k)
      if (ctx->keys->keys[k].info && SameName(ctx->keys->keys[k].info->name, settings[i].first))
        found = &ctx->keys->keys[k];
    if (!found) {
      ok = false;
      if (error) *error = "no option key \"" + settings[i].first + "\"";
      break;
    }
    // Settings apply in list order, so a repeated key ends with its last value. A negative value
    // wraps: -1 is passed as all 64 bits set.
    OptSetRaw(ctx, static_cast<WORD>(found->id), static_cast<UINT64>(settings[i].second));
    fields |= FieldBit(settings[i].first);
  }
  // This has to follow the loop, as the lookup reads the paper size and resolution that the
  // settings may have changed.
  if (ok) FillPaperDots(ctx);
  if (ok) {
    devmode.assign(ctx->settings, ctx->settings + OptDmSize());
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    // ORing keeps the field bits the device mode already carries.
    dm->dmFields |= fields;
  }
  // Failures after the printer was opened also arrive here, and the context goes before the handle
  // it was created with.
  if (ctx) CtxReleaseAs(ctx, kCtxReleaseDestroy);
  ClosePrinter(h);
  return ok;
}

}  // namespace kelpplay
