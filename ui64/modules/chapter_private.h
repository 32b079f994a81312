// Module 4's private block in the user-interface library: one pointer to the
// copy of the chapter entries taken with a settings snapshot, and the entry
// count the chapter dialog had before its first delete or clear (put back
// when the dialog is cancelled).
#pragma once

#include "common/modules/chapter_list.h"
#include "platform/win32.h"

struct DriverContext;

struct ChapterCopy {
  LONG count;       // entries copied
  LONG remembered;  // the dialog's count before a delete or clear; -1 none
  UcfChapterEntry entries[1];
};

// The copy of the private block, allocated (zeroed, nothing remembered) on
// first use for room of the context's entries; null without memory.
ChapterCopy* ChapterPrivateCopy(DriverContext* ctx, void* privateBlock);

struct ItemStateEvent;
// Event 3 for the chapter dialog's delete button (1 when answered).
int UiChapterItemState(DriverContext* ctx, ItemStateEvent* block);
