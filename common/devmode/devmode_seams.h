// What the device-mode code needs of the areas above it (the stored settings
// and lists, the help-file languages) and of the outside modules (job control,
// user codes). The assembly fills the table
// (DmDefaultSeams, in common/assembly/default_seams.cpp); tests may swap
// entries and put them back. Everything in or below the device mode (the
// common section, the option synchronisation, the custom-size slots of the
// free sizes) is called directly.
#pragma once

#include "platform/win32.h"

struct DriverContext;

struct DevmodeSeams {
  // The transact list `index` of the Exclusive entry of a key-name symbol
  // (0: the first list, the only one that runs); returns the dialog id a
  // dialog action named, else 0. Tests use it to watch the migration steps and
  // to end a migration early. Null: the migration steps run no transact.
  WORD (*runExclusiveTransact)(WORD symbol, WORD index, DriverContext* ctx);

  // Loads the stored custom size of a paper code 384-393 into the context's
  // custom-size slot and the items wdmFreeSize... (lists). Null: the slot and
  // the free-size items stay as they are.
  void (*loadCustomSize)(DriverContext* ctx, WORD paperCode);
  // Loads entry `index` of the stored quality settings into the context's
  // settings (the quality list). Null: the quality-macro probe of the print
  // quality is left out and the merged quality stands.
  void (*loadQualitySlot)(DriverContext* ctx, int index);

  // The locked values of the printer into the settings (storage). Null: the
  // merge loads none.
  void (*loadLockedValues)(DriverContext* ctx);
  // The stored keys of a section into the settings (storage). Null: the merge
  // loads none.
  void (*loadStoredKeys)(DriverContext* ctx, int section);
  // Whether a companion program of that kind is installed (storage). Null:
  // none is.
  BOOL (*companionInstalled)(DriverContext* ctx, int kind);
  // Copies the printer's default device mode (1,236 bytes) into `out` when the
  // spooler holds one of dmSize 220 and dmDriverExtra 1,016 (storage). Null:
  // the printer has none; the defaults come from the description.
  BOOL (*loadPrinterDefaultDevmode)(DriverContext* ctx, BYTE* out);
  // The printer's default device mode as PRINTER_INFO_2 gives it: the
  // caller's buffer of `capacity` bytes gets as many bytes as it holds;
  // answers the device mode's whole size, 0 when there is none (storage).
  // Null: the printer has none.
  DWORD (*printerInfoDevmode)(DriverContext* ctx, BYTE* out, DWORD capacity);

  // The merge's plug-in steps (plug-ins): the property-page plug-in check and
  // the control plug-ins. Each acts only with its capability bit (8 and 10),
  // which this build does not have. Null: the step is left out.
  void (*pagePluginStep)(DriverContext* ctx);
  void (*controlPluginStep)(DriverContext* ctx);

  // The job-control items of a mask read from the job-control module (the
  // user-interface library fills it). Null: nothing is read.
  void (*jobCtlReadMasked)(DriverContext* ctx, DWORD mask);
  // The user-code provider's flags and its refresh (the user-interface
  // library fills them). Null: the user-code items stay as merged.
  void (*userCodeSetFlags)(DriverContext* ctx);
  void (*userCodeRefresh)(DriverContext* ctx);

  // Writes the common section's mark and version into a new device mode: the
  // library's own form (the query library's device modes carry no common
  // section). Null: the family's mark "KCOMMON" with its version.
  void (*writeCommonMark)(BYTE* devmode);

  // Language indexes of the driver's help file name and of the printer's
  // help-file value. Null: index 1.
  DWORD (*helpLangIndex)(DriverContext* ctx);
  DWORD (*helpValueLangIndex)(DriverContext* ctx);

  // The library's own forms of two steps (false in the common build). With
  // `mergeSkipsCommonSection` a merge leaves the common section of an incoming
  // device mode unapplied and never marks it applied; with
  // `defaultsSkipCompanionLookup` the defaults set both companion environment
  // bytes to 0 without asking whether the tools are installed (a merge still
  // asks); with `defaultsKeepLocked` and the setting locks on, the
  // description defaults leave every option whose lock bit is set
  // (TblGetLockOverrideTable) at its value.
  bool mergeSkipsCommonSection;
  bool defaultsSkipCompanionLookup;
  bool defaultsKeepLocked;
  // The rendering library's forms of the paper steps (false in the common
  // build): with `customPaperTurnsWithOrientation` a custom page size is
  // turned whenever the device mode is landscape (not only when the caller
  // asks for it), a custom output size by the orientation of its own entry,
  // and an output paper that follows the page (1024) takes the page's items
  // as they are.
  bool customPaperTurnsWithOrientation;
  // With `mergeTakesCustomExtents` a merge takes explicit paper extents also
  // with a custom paper code (any other code becomes the custom size), and
  // the extents of a custom size follow the orientation (the rendering
  // library's form).
  bool mergeTakesCustomExtents;
  // With `customExtentTurnsByEntry` the extent of a custom size is turned by
  // the rendering library's rules: the page's (the current paper) for
  // landscape only when it comes from a custom-size entry, not when it is
  // the device mode's own width and length; the output paper's when its own
  // entry is landscape.
  bool customExtentTurnsByEntry;
};

// The process-wide table.
DevmodeSeams& DmSeams();
// The table as this build fills it.
DevmodeSeams DmDefaultSeams();
