// The stored lists as the settings files carry them: after a plain load the
// loaded custom sizes and stamp go into their lists; before a plain or preset
// save the items are filled from the lists, so that the file carries the
// sizes, the stamp and the quality entry its settings select.
#pragma once

struct DriverContext;

// The custom kdmOutPaperSize's size is saved from the loaded items 915-919;
// the custom dmPaperSize's size from the loaded source items 920-924; with
// the watermark on, the loaded stamp is saved as the selected stamp (as a new
// last stamp when the index lies past the list).
void ListStoreLoadedSizesAndStamp(DriverContext* ctx);
// The source items of a custom dmPaperSize, the items of a custom
// kdmOutPaperSize, the selected stamp and the selected quality entry.
void ListFillListItems(DriverContext* ctx);
