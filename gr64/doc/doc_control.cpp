// Document and page control: what goes into the stream around each page's
// display list (job text and job lines before the first page, the device
// mode, each page's header, page records and trailer) and the output's
// document and page calls.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/context/driver_context.h"
#include "common/context/work_area.h"
#include "common/devmode/devmode_merge.h"
#include "common/names/driver_files.h"
#include "common/optionkeys/option_keys.h"
#include "common/paths/ini_profile.h"
#include "common/rules/rule_eval.h"
#include "common/sys/printer_facts.h"
#include "common/tables/size_constants.h"
#include "gr64/doc/job_lines.h"
#include "gr64/doc/job_reapply.h"
#include "gr64/doc/job_type_items.h"
#include "gr64/draw/draw_state.h"
#include "gr64/output/filter_chain.h"
#include "gr64/pdev/pdev_record.h"
#include "gr64/pool/mem_pool.h"
#include "gr64/records/dl_records.h"
#include "gr64/text/glyph_cache.h"
#include "gr64/text/text_convert.h"

namespace {

constexpr DWORD kMergeStartDoc = 0x20008;
constexpr WORD kCoreJudge = 1420;
constexpr int kJobNameChars = 1024;
constexpr DWORD kReasonChars = 256;

bool PassThroughFirstPage(const PdevRecord* p) { return p->passThrough && p->pageCount == 1; }

void FreeJobName(PdevRecord* p) {
  if (p->jobName) PoolFree(p->pool, p->jobName);
  p->jobName = nullptr;
  p->jobNameLength = 0;
}

// The document's name: the spooler's document name of the job when the EMF
// spool option is on and it has one, else the name GDI gives.
void KeepJobName(PdevRecord* p, const WCHAR* gdiName) {
  std::basic_string<WCHAR> name = gdiName ? std::basic_string<WCHAR>(gdiName) : std::basic_string<WCHAR>();
  if (p->emfSpool && p->jobId) {
    DWORD needed = 0;
    GetJobW(p->printer, p->jobId, 2, nullptr, 0, &needed);
    if (needed) {
      auto* block = static_cast<BYTE*>(PoolAlloc(p->pool, needed));
      if (block) {
        if (GetJobW(p->printer, p->jobId, 2, block, needed, &needed)) {
          const WCHAR* doc = reinterpret_cast<JOB_INFO_2W*>(block)->pDocument;
          if (doc && doc[0]) name = doc;
        }
        PoolFree(p->pool, block);
      }
    }
  }
  if (name.size() > static_cast<size_t>(kJobNameChars)) name.resize(kJobNameChars);
  const int capacity = static_cast<int>(name.size()) * 2 + 1;
  auto* text = static_cast<char*>(PoolAlloc(p->pool, static_cast<SIZE_T>(capacity)));
  if (!text) return;
  int n = TextWideToMultiByte(name.c_str(), static_cast<int>(name.size()), text, capacity, SHIFTJIS_CHARSET);
  p->jobName = text;
  p->jobNameLength = static_cast<SHORT>(n);
}

// The print method stored for the printer in the model INI.
DWORD StoredPrintMethod(PdevRecord* p) {
  OptionKey* key = nullptr;
  OptGetRaw(p->ctx, opt::kdmPrnMethod, &key);
  const WCHAR* ini = CtxGetModelIniPath(p->ctx);
  const WCHAR* printer = CtxGetPrinterName(p->ctx);
  if (!key || !key->valueName || !ini || !ini[0] || !printer || !printer[0]) return 0;
  return SysIniReadInt(printer, key->valueName, 0, ini);
}

// The job type judged before anything of the job is sent (at the start of
// the document, and again for the context of a PDEV that takes a started job
// over): false when the job is refused, with the last error set and the
// reason written to the debugger's output.
bool JobTypeGoes(PdevRecord* p) {
  WCHAR why[kReasonChars];
  if (JobCmdSettleJobType(p->ctx, why, kReasonChars) != JobTypeOutcome::kRefused) return true;
  WCHAR line[2 * kReasonChars] = TEXT(
      "kelpgr: the job is refused: the administrator locked its job type, "
      "which needs what the job lacks");
  if (why[0]) {
    lstrcatW(line, TEXT(" (\""));
    lstrcatW(line, why);
    lstrcatW(line, TEXT("\")"));
  }
  lstrcatW(line, TEXT("\n"));
  OutputDebugStringW(line);
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

BOOL PutDevmodeImage(PdevRecord* p) {
  const BYTE* dm = p->ctx->settings;
  DWORD own = static_cast<DWORD>(dm[68] | (dm[69] << 8)) + static_cast<DWORD>(dm[70] | (dm[71] << 8));
  DWORD size = std::max(own, static_cast<DWORD>(OptDmSize()));
  // The settings block holds the whole device mode and more; never read past it.
  size = std::min(size, static_cast<DWORD>(OptSettingsBlockSize()));
  BYTE header[kStreamBlockHeader];
  OutBlockHeader(header, kBlockDevmode, size);
  // The image carries the application's paper, the pages the fitted one:
  // each fit the front functions switch on puts its saved set back for the
  // image and is applied again after it.
  DriverContext* ctx = p->ctx;
  const auto front = static_cast<DWORD>(OptGetRaw(ctx, opt::kdmFrontFunc));
  const bool first = (front & kJobFrontFuncFit) != 0, second = (front & kJobFrontFuncFit2) != 0;
  if (first) JobCmdRestorePaper(ctx);
  if (second) JobCmdRestoreSecondSet(ctx);
  const BOOL ok = OutWrite(&p->out, header, sizeof header) && OutWrite(&p->out, dm, size);
  if (first && JobCmdFirstSetSaved(ctx)) {
    JobCmdSavePaper(ctx);
    JobCmdMarkFirstSet(ctx, FALSE);
  }
  if (second && JobCmdSecondSetSaved(ctx)) {
    JobCmdSavePaper2(ctx);
    JobCmdMarkSecondSet(ctx, FALSE);
  }
  return ok;
}

}  // namespace

BOOL APIENTRY DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  PdevRecord* p = PdevOfSurface(pso);
  if (!p) return FALSE;
  if (dwJobId) p->jobId = dwJobId;
  JobCmdReapplyJob(p, kMergeStartDoc);
  p->apiUse = static_cast<DWORD>(OptGetRaw(p->ctx, opt::kdmAPIUseFlag));
  p->coreHook = static_cast<DWORD>(CondCoreJudgeHook(p->ctx, kCoreJudge));
  if (p->apiUse || p->coreHook) p->noEnlargement = 0;
  if (static_cast<DWORD>(OptGetRaw(p->ctx, opt::kdmPrnMethod)) != StoredPrintMethod(p) &&
      !DmMergeIncoming(p->ctx, nullptr, kMergeStartDoc))
    return FALSE;
  if (!JobTypeGoes(p)) return FALSE;
  const bool carried = (p->state & kPdevCarriedOver) != 0;
  if (!carried) {
    if (!OutBindDocument(p)) return FALSE;
    if (!OutStartDocument(p)) {
      OutUnbind(p);
      return FALSE;
    }
  }
  p->state |= kPdevDocStarted;
  if (!carried) {
    p->pageCount = 0;
    p->state &= ~kPdevPageOpen;
    FreeJobName(p);
  }
  FreeJobName(p);
  KeepJobName(p, pwszDocName);
  return TRUE;
}

BOOL APIENTRY DrvStartPage(SURFOBJ* pso) {
  PdevRecord* p = PdevOfSurface(pso);
  if (!p) return FALSE;
  p->pageStarted = 1;
  OutStartPage(p);
  if (p->state & kPdevWriteFailed) return FALSE;
  if (p->state & kPdevPageOpen) return TRUE;
  p->state |= kPdevPageOpen;
  p->pageCount += 1;
  OutStream* s = &p->out;
  if (p->pageCount == 1 || (p->state & kPdevCarriedOver)) {
    const bool firstPage = p->pageCount == 1;
    if (!firstPage && !JobTypeGoes(p)) {
      p->state |= kPdevWriteFailed;
      return FALSE;
    }
    p->state &= ~kPdevCarriedOver;
    DlReset(s);
    if (!OutPutJobHeader(s, p->ctx)) return FALSE;
    if (firstPage && p->jobName) {
      std::string line = JobNameLine(p->jobName, p->jobNameLength);
      if (!OutPutBlock(s, kBlockJobText, line.data(), static_cast<DWORD>(line.size()))) return FALSE;
    }
    if (firstPage && (JobCmdOptionEnabled(p->ctx, opt::kdmFunc2SelectJobComplete, 0) ||
                      JobCmdOptionEnabled(p->ctx, opt::kdmFunc2SelectJobErr, 0))) {
      std::string line = NotificationLine(NotificationValue(p->ctx));
      if (!OutPutBlock(s, kBlockJobText, line.data(), static_cast<DWORD>(line.size()))) return FALSE;
    }
    if (p->coreHook && !PutDevmodeImage(p)) return FALSE;
  }
  if (!PassThroughFirstPage(p) && !OutPutPageHeader(s, p->ctx)) return FALSE;
  DrawStateForget(p);
  if (!PassThroughFirstPage(p) &&
      !DlPutPageStart(s, p->printableDots[0], p->printableDots[1], p->resolution, p->resolution))
    return FALSE;
  return TRUE;
}

BOOL APIENTRY DrvSendPage(SURFOBJ* pso) {
  PdevRecord* p = PdevOfSurface(pso);
  if (!p) return FALSE;
  GlyphCacheReset(p);
  if (!OutEndPage(p)) return FALSE;
  OutStream* s = &p->out;
  if (!PassThroughFirstPage(p) && !DlPutPageEnd(s)) return FALSE;
  if (!DlFlush(s)) return FALSE;
  if (!PassThroughFirstPage(p) && !OutPutPageTrailer(s, p->ctx)) return FALSE;
  if (!(p->state & kPdevPageOpen)) p->pageCount += 1;
  p->state &= ~kPdevPageOpen;
  return TRUE;
}

BOOL APIENTRY DrvEndDoc(SURFOBJ* pso, FLONG fl) {
  PdevRecord* p = PdevOfSurface(pso);
  if (!p) return FALSE;
  OutEndDocument(p);
  FreeJobName(p);
  p->state &= ~(kPdevDocStarted | kPdevCarriedOver);
  return TRUE;
}
