/*
 * Builds message texts from resource strings, inserts and optional framing texts, and shows them
 * in modal boxes; it also opens and closes the modeless progress window. The short forms go
 * through Request to DlgShowMessageRequest, which checks the request, sizes its buffers, fills in
 * the inserts and returns the button. DlgShowSystemError takes its text from Windows instead and
 * falls back to a resource string. Both box paths ask MayShow before doing anything else, and both
 * use the active window when no owner is given.
 */
#include "ui64/dialogs/message_boxes.h"

#include "common/context/context_seams.h"
#include "common/settingsfiles/settings_file_seams.h"
#include "common/sys/locks.h"
#include "common/sys/memory.h"
#include "common/sys/path_join.h"
#include "common/sys/printer_facts.h"
#include "ui64/resources/text_fill.h"
#include "ui64/resources/ui_resources.h"

namespace {

// 2048 bytes are 1,024 characters, so even the smallest buffer takes the kTextChars that loading
// the message may write.
constexpr DWORD kBaseBytes = 2048;
constexpr DWORD kCaptionChars = 261;  // at most 260 characters
constexpr DWORD kTextChars = 1024;    // at most 1,023 characters
constexpr DWORD kNumberBytes = 32;
constexpr WCHAR kBreak[] = TEXT("\r\n");
constexpr WORD kStringSystemErrorFallback = 10081;  // an error without the system's text, its number

// Whether a text holds more than blanks and line breaks.
bool HasWords(const WCHAR* text) {
  for (const WCHAR* p = text; *p; ++p)
    if (*p != TEXT(' ') && *p != TEXT('\t') && *p != TEXT('\r') && *p != TEXT('\n')) return true;
  return false;
}

// Neither a box nor a window that waits for the user while this thread
// keeps every other user of the driver waiting.
bool MayShow() { return SysHoldsGlobalMutex() == FALSE; }

// With id 0 the printer's name is the caption, cut to the buffer by the writer.
void Caption(DriverContext* ctx, WORD captionId, WCHAR* caption) {
  caption[0] = 0;
  if (captionId)
    UiResLoadString(ctx, captionId, caption, kCaptionChars, TRUE);
  else
    UiTextWriter(caption, kCaptionChars).Put(CtxGetPrinterName(ctx));
}

// The caption id and the number count stay 0 here, so the caption is the printer's name, and a
// request with number inserts would be refused; those need a MessageRequest filled by the caller.
int Request(DriverContext* ctx, HWND owner, WORD textId, WORD style, WORD extraStyle, SHORT kind,
            const void* inserts) {
  MessageRequest r{};
  r.textId = textId;
  r.style = style;
  r.extraStyle = extraStyle;
  r.insertKind = kind;
  r.inserts = inserts;
  return DlgShowMessageRequest(ctx, &r, owner);
}

}  // namespace

int DlgShowMessageRequest(DriverContext* ctx, const MessageRequest* request, HWND owner) {
  if (!request) return 0;
  const MessageRequest& r = *request;
  bool text = r.insertKind == kMessageInsertText, numbers = r.insertKind == kMessageInsertNumbers;
  // The insert kind matters only when inserts are given, except that the numbers kind without a
  // count is refused in either case.
  if ((r.inserts && !text && !numbers) || (numbers && r.numberCount == 0)) return 0;
  if (!MayShow()) return 0;

  // One size for the three buffers: room for every part and the inserts.
  DWORD count = numbers ? (r.numberCount > kMessageMaxNumbers ? 1 : r.numberCount) : 0;
  SIZE_T bytes = kBaseBytes;
  if (r.leading) bytes += (static_cast<SIZE_T>(SysTextLength(r.leading)) + 1) * sizeof(WCHAR);
  if (r.inserts && text)
    bytes += (SysTextLength(static_cast<const WCHAR*>(r.inserts)) + SIZE_T{1}) * sizeof(WCHAR);
  // Room is reserved for the full count given, even where `count` was cut to 1 because there are
  // more than eight.
  if (r.inserts && numbers) bytes += static_cast<SIZE_T>(r.numberCount) * kNumberBytes;
  if (r.trailing) bytes += (static_cast<SIZE_T>(SysTextLength(r.trailing)) + 1) * sizeof(WCHAR);
  // Three numbers and no framing texts give 2048 + 3 * 32 = 2144 bytes, that is 1072 characters.
  DWORD chars = static_cast<DWORD>(bytes / sizeof(WCHAR));
  auto* message = static_cast<WCHAR*>(SysAllocZero(bytes));
  auto* formatted = static_cast<WCHAR*>(SysAllocZero(bytes));
  auto* loaded = static_cast<WCHAR*>(SysAllocZero(bytes));
  int result = 0;
  if (message && formatted && loaded) {
    WCHAR caption[kCaptionChars];
    Caption(ctx, r.captionId, caption);
    UiTextWriter out(message, chars);
    if (r.leading) {
      out.Put(r.leading);
      out.Put(kBreak);
      out.Put(kBreak);
    }
    UiResLoadString(ctx, r.textId, loaded, kTextChars, TRUE);
    // Without inserts the string is not treated as a format, so a percent sign in it is shown as
    // it stands.
    if (!r.inserts) {
      out.Put(loaded);
    } else {
      UiResInsert values[kMessageMaxNumbers] = {};
      DWORD n = 0;
      if (text) {
        values[n++] = {static_cast<const WCHAR*>(r.inserts), 0};
      } else {
        const auto* numbers16 = static_cast<const WORD*>(r.inserts);
        // A null text marks the insert as a number. `count` is at most kMessageMaxNumbers, so
        // `values` cannot overflow.
        for (; n < count; ++n) values[n] = {nullptr, numbers16[n]};
      }
      UiResFillInserts(loaded, values, n, formatted, chars);
      out.Put(formatted);
    }
    if (r.trailing) {
      out.Put(kBreak);
      out.Put(kBreak);
      out.Put(r.trailing);
      out.Put(kBreak);
      out.Put(kBreak);
    }
    // Blocks until the user answers, so the buffers may be freed only afterwards. The styles
    // combine by OR: 48 and 1 give 49, the exclamation icon with OK and Cancel.
    result = MessageBoxW(owner ? owner : GetActiveWindow(), message, caption,
                         static_cast<UINT>(r.style) | static_cast<UINT>(r.extraStyle));
  }
  SysFree(message);
  SysFree(formatted);
  SysFree(loaded);
  return result;
}

int DlgMessageBox(DriverContext* ctx, HWND owner, WORD textId, WORD extraStyle) {
  return Request(ctx, owner, textId, kMessageStyleWarning, extraStyle, kMessageInsertText, nullptr);
}

int DlgShowMessage(DriverContext* ctx, HWND owner, WORD textId) {
  return DlgMessageBox(ctx, owner, textId, 0);
}

// Compare the answer with IDOK: Cancel is nonzero too (2), and 0 means that no box was shown.
int DlgAskOkCancel(DriverContext* ctx, HWND owner, WORD textId) {
  return DlgMessageBox(ctx, owner, textId, kMessageStyleOkCancel);
}

// A null `text` counts as no insert, and the string is then shown unformatted.
int DlgShowMessageWithText(DriverContext* ctx, HWND owner, WORD textId, const WCHAR* text) {
  return Request(ctx, owner, textId, kMessageStyleWarning, 0, kMessageInsertText, text);
}

int DlgShowMessageStyled(DriverContext* ctx, HWND owner, WORD textId, WORD style, WORD extraStyle) {
  return Request(ctx, owner, textId, style, extraStyle, kMessageInsertText, nullptr);
}

void DlgShowSettingsFileMessage(DriverContext* ctx, UINT stringId, const WCHAR* path) {
  // The cast to WORD would turn a larger id into another message: 0x12727 would become 0x2727,
  // which is 10023.
  if (stringId > 0xFFFF) return;
  // A null path is replaced by a string, so that the message is still handled as a format with an
  // insert.
  DlgShowMessageWithText(ctx, nullptr, static_cast<WORD>(stringId), path ? path : TEXT(""));
}

void DlgInstallMessageSeams() { SetFileSeamsInUse().showMessage = DlgShowSettingsFileMessage; }

// The answer is 1 even when the held mutex kept the box from being shown, so it does not tell
// whether the user saw it.
int DlgShowSystemError(DriverContext* ctx, DWORD code, HWND owner) {
  if (!MayShow()) return 1;
  // The system's texts may hold inserts of their own: they stay as they are.
  WCHAR* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
  // `text`; it must be released with LocalFree.
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, LANG_USER_DEFAULT, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  const WCHAR* shown = n && text && HasWords(text) ? text : nullptr;
  WCHAR fallback[kTextChars] = {};
  if (!shown) {
    // The system has no text for the code: the library's own with the code's
    // number, or the number alone, so that the box still tells what failed.
    WCHAR format[kTextChars];
    UiResLoadString(ctx, kStringSystemErrorFallback, format, kTextChars, FALSE);
    const UiResInsert number{nullptr, code};
    // If the resource string is blank as well, the plain number format is used: code 5 is shown as
    // "5".
    UiResFillInserts(HasWords(format) ? format : TEXT("%u"), &number, 1, fallback, kTextChars);
    shown = fallback;
  }
  WCHAR caption[kCaptionChars];
  Caption(ctx, 0, caption);
  MessageBoxW(owner ? owner : GetActiveWindow(), shown, caption, kMessageStyleWarning);
  // `shown` may point into this buffer, so it is freed only after the box has closed.
  if (text) LocalFree(text);
  return 1;
}

// Does not ask MayShow, since a modeless window returns at once instead of waiting for the user.
// The caller keeps the handle and closes it with DlgCloseProgressWindow.
HWND DlgOpenProgressWindow(DriverContext* ctx, ULONG_PTR, WORD textId) {
  HMODULE library = UiResLoad(ctx);
  if (!library) return nullptr;
  HWND window = CreateDialogParamW(library, MAKEINTRESOURCEW(kDialogProgress), GetActiveWindow(), nullptr, 0);
  if (!window) return nullptr;
  WCHAR caption[kCaptionChars];
  Caption(ctx, 0, caption);
  SetWindowTextW(window, caption);
  WCHAR text[kTextChars];
  UiResLoadString(ctx, textId, text, kTextChars, TRUE);
  SetDlgItemTextW(window, kItemProgressMessage, text);
  return window;
}

void DlgCloseProgressWindow(ULONG_PTR, HWND window) {
  // Null is accepted, so the result of a failed open can be passed on. DestroyWindow works only on
  // the thread that created the window.
  if (window) DestroyWindow(window);
}
