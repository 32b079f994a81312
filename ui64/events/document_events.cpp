/*
 * Sorts job events into those acknowledged without work, those that run the install check first,
 * and those reported as unsupported.
 */
#include "ui64/events/document_events.h"

#include "common/install/install.h"
#include "ui64/entry/entry_sequence.h"
#include "ui64/entry/ui_joins.h"

int UiDocumentEvent(HANDLE printer, HDC dc, int event, ULONG, PVOID, ULONG, PVOID) {
  // Only the low 16 bits select the event.
  switch (static_cast<WORD>(event)) {
    case DOCUMENTEVENT_CREATEDCPRE:
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_STARTDOCPOST:
      return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTDOC:
      // The answer is ignored, so a failed check does not stop the job.
      InstEnsureUpToDate1(printer);
      if (const auto send = UiJoinsInUse().sheets.sendJobTexts) send(printer, dc);
      return DOCUMENTEVENT_SUCCESS;
    case DOCUMENTEVENT_STARTPAGE:
      InstEnsureUpToDate1(printer);
      return DOCUMENTEVENT_SUCCESS;
    default:
      return DOCUMENTEVENT_UNSUPPORTED;
  }
}
