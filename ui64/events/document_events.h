// DrvDocumentEvent: the points of a print job the driver answers. At the
// start of a document and of each page the printer's stored settings are
// checked for being installed; at the start of a document the job-text table
// goes to the rendering library. The job's buffers are never touched.
#pragma once

#include "platform/win32.h"

// 1 for the events handled (create DC pre and post, start of document, start
// of page, after the start of document), 0 for every other; never a failure.
int UiDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out);
