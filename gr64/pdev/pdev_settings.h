// The settings a PDEV reads once when it is enabled: resolution, colour and
// raster mode, the hidden functions, the page geometry and the output's
// plug-ins. Raw stored values throughout (dots per inch, dots, bits 0 or 1).
#pragma once

#include "platform/win32.h"

struct PdevRecord;

// FALSE when the context has no settings.
BOOL PdevReadSettings(PdevRecord* pdev);
void PdevReadPageGeometry(PdevRecord* pdev);
// The no-enlargement rule of the image output.
DWORD PdevNoEnlargement(PdevRecord* pdev);
