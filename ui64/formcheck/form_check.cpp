/*
 * Matches the paper of a job's device mode against the spooler's forms and writes the match back
 * into that device mode. UiDevQueryPrintEx enters the printer's context with the incoming device
 * mode, runs FormMatchDevmode and leaves again. FormMatchDevmode fetches the forms with
 * FormEnumAll, hands them to FormMatchList and frees the block. Form records measure in
 * thousandths of a millimetre and the device mode in tenths, hence the factor of 100 in both
 * directions.
 */
#include "ui64/formcheck/form_check.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "common/sys/memory.h"
#include "ui64/entry/entry_sequence.h"

namespace {

constexpr LONG kTolerance = 1000;  // thousandths of a millimetre
constexpr size_t kFormNameEnd = offsetof(DEVMODEW, dmFormName) + sizeof(DEVMODEW::dmFormName);
// The record is used only up to its error text, so a caller's record that ends there is accepted.
constexpr DWORD kQueryFieldsEnd = offsetof(DEVQUERYPRINT_INFO, pszErrorStr);

LONG Distance(LONG a, LONG b) { return a > b ? a - b : b - a; }

short ToShort(LONG v) { return static_cast<short>(v > SHRT_MAX ? SHRT_MAX : (v < SHRT_MIN ? SHRT_MIN : v)); }

// The device mode's form name: up to its terminator within its 32 characters.
size_t FormNameLength(const DEVMODEW* dm) {
  size_t n = 0;
  while (n < CCHFORMNAME && dm->dmFormName[n]) ++n;
  return n;
}

bool NameEquals(const WCHAR* formName, const DEVMODEW* dm) {
  if (!formName) return false;
  const size_t n = FormNameLength(dm);
  for (size_t i = 0; i < n; ++i)
    if (formName[i] != dm->dmFormName[i]) return false;
  // The form's name must end where the device mode's does, or "A4" would also match "A4 Small".
  return formName[n] == 0;
}

void Take(const FORM_INFO_1W& form, DWORD position, DEVMODEW* dm, FormMatch* out) {
  out->form = form;
  std::memset(out->name, 0, sizeof out->name);
  for (size_t i = 0; form.pName && form.pName[i] && i + 1 < std::size(out->name); ++i)
    out->name[i] = form.pName[i];
  // The name now points into `out`, so the match outlives the form block that FormMatchDevmode
  // frees.
  out->form.pName = out->name;
  dm->dmPaperWidth = ToShort(form.Size.cx / 100);
  dm->dmPaperLength = ToShort(form.Size.cy / 100);
  dm->dmPaperSize = ToShort(static_cast<LONG>(position));
  dm->dmFields |= DM_FORMNAME;
  std::memset(dm->dmFormName, 0, sizeof dm->dmFormName);
  for (size_t i = 0; form.pName && form.pName[i] && i + 1 < CCHFORMNAME; ++i)
    dm->dmFormName[i] = form.pName[i];
}

}  // namespace

BYTE* FormEnumAll(HANDLE printer, DWORD* count) {
  *count = 0;
  DWORD needed = 0, returned = 0;
  // This call has no buffer and only learns the size; its failure is expected.
  EnumFormsW(printer, 1, nullptr, 0, &needed, &returned);
  if (needed == 0) return nullptr;
  BYTE* block = static_cast<BYTE*>(SysAllocZero(needed));
  if (!block) return nullptr;
  if (!EnumFormsW(printer, 1, block, needed, &needed, &returned) ||
      static_cast<SIZE_T>(returned) * sizeof(FORM_INFO_1W) > needed) {
    SysFree(block);
    return nullptr;
  }
  *count = returned;
  return block;
}

int FormMatchList(const FORM_INFO_1W* forms, DWORD count, DEVMODEW* dm, FormMatch* out) {
  if (!forms || count == 0 || !dm || dm->dmSize < kFormNameEnd) return 2;
  const DWORD fields = dm->dmFields;
  // A positive size outranks index and name. The first form within tolerance on both sides wins,
  // not the closest: 2100 tenths becomes 210000, which accepts widths from 209000 to 211000.
  if ((fields & DM_PAPERLENGTH) && (fields & DM_PAPERWIDTH) && dm->dmPaperWidth > 0 &&
      dm->dmPaperLength > 0) {
    const LONG width = dm->dmPaperWidth * 100, length = dm->dmPaperLength * 100;
    for (DWORD i = 0; i < count; ++i)
      if (Distance(forms[i].Size.cx, width) <= kTolerance &&
          Distance(forms[i].Size.cy, length) <= kTolerance) {
        Take(forms[i], i + 1, dm, out);
        return 0;
      }
    std::memset(out, 0, sizeof *out);
    out->form.Flags = FORM_USER;
    out->form.pName = out->name;
    out->form.Size = SIZEL{width, length};
    out->form.ImageableArea = RECTL{0, 0, width, length};
    return 1;
  }
  if (fields & DM_PAPERSIZE) {
    if (dm->dmPaperSize >= 1 && static_cast<DWORD>(dm->dmPaperSize) <= count) {
      const DWORD i = static_cast<DWORD>(dm->dmPaperSize) - 1;
      Take(forms[i], i + 1, dm, out);
      return 0;
    }
    // An index outside the list ends the search; the form name is not tried.
    return 2;
  }
  if (fields & DM_FORMNAME) {
    for (DWORD i = 0; i < count; ++i)
      if (NameEquals(forms[i].pName, dm)) {
        Take(forms[i], i + 1, dm, out);
        return 0;
      }
  }
  return 2;
}

int FormMatchDevmode(HANDLE printer, DEVMODEW* dm, FormMatch* out) {
  DWORD count = 0;
  BYTE* block = FormEnumAll(printer, &count);
  const int r = FormMatchList(reinterpret_cast<const FORM_INFO_1W*>(block), count, dm, out);
  SysFree(block);
  return r;
}

BOOL UiDevQueryPrintEx(DEVQUERYPRINT_INFO* q) {
  if (!q || q->cbSize < kQueryFieldsEnd) return FALSE;
  if (!q->pDevMode) return TRUE;
  UiEntryCall call;
  call.printer = q->hPrinter;
  call.incoming = q->pDevMode;
  const UiEntryResult r = UiEnter(UiBody::QueryPrint, call);
  if (r == UiEntryResult::CheckFailed) return TRUE;
  if (r != UiEntryResult::Entered) {
    UiLeave(UiBody::QueryPrint, call);
    return FALSE;
  }
  FormMatch match;
  // The match result is dropped on purpose of the contract: a job without a matching form is
  // accepted too.
  FormMatchDevmode(q->hPrinter, q->pDevMode, &match);
  UiLeave(UiBody::QueryPrint, call);
  return TRUE;
}
