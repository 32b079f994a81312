// The rendering library's own builds of the context and device-mode services.
// Four keep their common names and are linked in place of the common ones:
// DmMergeIncoming and DmMergeIncomingFrom (without the common section, the
// companion tools' installation marks, the user-code steps and the job-control
// items: the job items are read at the start of a document), DmBuildDefault
// (a taken printer default keeps its work section) and StoreLoadSettings (only
// reads). The factory and the release differ through the context's seams.
#pragma once

#include "platform/win32.h"

// Fills the context seams as the rendering library builds and releases its
// contexts: the dialog pointer reaches the library's static table (no copy,
// nothing to free), no install-marker step, the resource libraries stay
// loaded and no drawing objects are deleted. Called at process attach, before
// the library's contexts are made.
void GrInstallRenderingSeams();
