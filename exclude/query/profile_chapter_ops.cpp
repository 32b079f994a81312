// The colour-profile and chapter operations of a driver-query session.
// Entries of the session's chapter list: page (i16), tray (i16), kind (u8),
// print (u8) and a range text of 16 UTF-16 characters, 38 bytes each.
#include <cstring>

#include "common/context/dialog_lookups.h"
#include "common/context/driver_context.h"
#include "common/modules/chapter_list.h"
#include "common/modules/colour_matching.h"
#include "common/modules/judge_hooks.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"
#include "common/valuemap/item_values.h"
#include "exclude/query/query_session.h"
#include "exclude/query/query_support.h"

namespace {

constexpr DWORD kEntryHead = 6;          // page, tray, kind, print
constexpr WORD kChapterDialog = 1044;    // KPD_IDD_DIALOG_CHAPTER
constexpr WORD kProfileDialog = 4011;    // KPD_IDD_CMMADDPROFILE
constexpr WORD kProfileNameItem = 2823;  // KPD_IDC_CMM_EDIT_NAME: the entry's name

// The first `count` entries of two lists differ in page, tray, kind or print.
bool ListsDiffer(const BYTE* a, const BYTE* b, DWORD count) {
  for (DWORD i = 0; i < count; ++i)
    if (std::memcmp(a + i * kQryChapterEntrySize, b + i * kQryChapterEntrySize, kEntryHead) != 0) return true;
  return false;
}

}  // namespace

int QryProfileChapterOp(DriverContext* ctx, int operation, QryProfileChapterBlock* block) {
  if (!ctx || !block) return 0;
  QrySession* s = QrySessionOfContext(ctx);
  QryHandleBlock* b = s ? s->block : nullptr;
  switch (operation) {
    case 0:
      block->b[0] = UcfCmmGetCount(ctx);
      return 1;
    case 1: {
      // An entry's name: the entry loaded into the profile dialog's options,
      // then the text of its name item. An entry the list does not hold has
      // no name (loading it would load entry 0).
      const int n = static_cast<int>(block->b[0]);
      if (n < 0 || n >= UcfCmmGetCount(ctx) || !block->text || block->textChars == 0) return 0;
      UcfCmmLoadEntry(ctx, n);
      const DialogItem* item = TblFindDialogItem(ctx, TblFindDialog(ctx, kProfileDialog), kProfileNameItem);
      const OptionKey* key = item ? OptItemKey(ctx, item) : nullptr;
      if (!key) return 0;
      OptGetString(ctx, key, block->text, block->textChars);
      return 1;
    }
    case 2: {
      // The range as the page shows it, added when the chapter dialog exists.
      if (!TblFindDialog(ctx, kChapterDialog)) return 0;
      const LONG last = block->b[2] == 0 || block->b[2] == block->b[0] ? 0 : block->b[2];
      block->b[3] = UcfChapterAddRange(ctx, block->b[0], last);
      return 1;
    }
    case 3:
      if (b) b->chapterIndex = block->b[0];
      block->b[1] = UcfChapterDelete(ctx, block->b[0]);
      return 1;
    case 4:
      if (!b || !b->chapterList) return 0;
      block->b[0] = UcfChapterClear(ctx) == 0 ? 1 : 0;
      b->chapterChanged = 1;
      return 1;
    case 5: {
      UcfChapterEntry e;
      if (!UcfChapterReadStored(ctx, block->b[0], &e)) return 0;
      block->b[1] = e.page;
      block->b[2] = e.kind;
      block->b[3] = e.tray;
      block->b[4] = e.print;
      block->b[5] = e.kind == kUcfChapterKindRange ? UcfChapterLastPage(e) : e.page;
      return 1;
    }
    case 6: {
      // Only the entries in use, and never more than a list holds.
      DWORD count = static_cast<DWORD>(OptGetRaw(ctx, opt::wdmChapterNum) & 0xFFFF);
      if (b && count > b->chapterCount) count = b->chapterCount;
      block->b[2] = !block->listA || !block->listB || ListsDiffer(block->listA, block->listB, count) ? 1 : 0;
      return 1;
    }
    default:
      // Any other operation does not exist.
      return 0;
  }
}

int QryProfileCount(DriverContext* ctx) {
  QryProfileChapterBlock block = {};
  return QryProfileChapterOp(ctx, 0, &block) ? block.b[0] : 0;
}

int QryProfileName(DriverContext* ctx, int entry, WCHAR* buffer, DWORD chars) {
  QryProfileChapterBlock block = {};
  block.b[0] = entry;
  block.text = buffer;
  block.textChars = chars;
  return QryProfileChapterOp(ctx, 1, &block);
}
