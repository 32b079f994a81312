// What the device-mode code needs of other areas of the driver: the
// option-key model, the name table, the compiled description and its rules,
// the validators, the public-field and synchronisation steps, the stored
// settings, the job control, the feature modules and the platform facts.
// Each service is one entry of a process-wide table that its area fills
// (DmDefaultSeams); tests may swap entries and put them back.
//
// A null entry is a service not in this build yet: the step that needs it is
// left out (a getter reads 0), so the device-mode code runs with what there is.
#pragma once

#include "platform/win32.h"

struct DriverContext;

struct DevmodeSeams {
  // Option-key model: raw value of a key by id (0 for a missing key); store
  // of a raw value (nothing for a missing key).
  DWORD (*optGetRaw)(DriverContext* ctx, WORD id);
  void (*optSetRaw)(DriverContext* ctx, WORD id, DWORD value);
  // A user-interface choice stored through the key's value map.
  void (*optSetChoice)(DriverContext* ctx, WORD id, DWORD choice);
  // A description default stored as the key's type asks (string keys load
  // the resource string of that id).
  void (*optSetFromResource)(DriverContext* ctx, WORD id, DWORD value);
  // A text stored into a string key (converted to the key's character width).
  void (*optSetString)(DriverContext* ctx, WORD id, const WCHAR* text);
  // Visits the context's keys in table order from a table position on.
  void (*forEachKey)(DriverContext* ctx, WORD fromPosition,
                     void (*visit)(DriverContext* ctx, WORD id, void* arg), void* arg);
  // Section of a key (1 device mode, 2 printer, 3 work; 0 when missing).
  UINT (*keySection)(DriverContext* ctx, WORD id);

  // Name table: the symbol number of a NAME-table entry by its exact text,
  // 0 when there is none.
  WORD (*nameSymbol)(const char* name);

  // Compiled description and rules.
  DWORD (*descDefault)(WORD id, DriverContext* ctx);
  // The transact list `index` of the Exclusive entry of a key-name symbol
  // (0: the first list, the only one that runs; any other index runs
  // nothing); returns the dialog id a dialog action named, else 0.
  WORD (*runExclusiveTransact)(WORD symbol, WORD index, DriverContext* ctx);
  // Every option's first transact, once, in key-table order.
  void (*runAllOptionTransacts)(DriverContext* ctx);

  // Validators: 1 valid or repaired, 2 key without a description symbol,
  // 3 option without a description node.
  int (*validateOption)(WORD id, DWORD value, DriverContext* ctx);
  // The per-key reset row of an id: calls its handler when the row exists
  // and has one.
  void (*resetOption)(WORD id, DWORD value, int pass, DriverContext* ctx);

  // The copy of an incoming device mode of the NT 3.51 form (dmSpecVersion
  // 0x320) into a working copy; bytes copied, or -1.
  int (*copyConverted)(const BYTE* src, SIZE_T srcSize, BYTE* dst, SIZE_T dstSize);

  // Common section, public fields and option synchronisation.
  void (*applyCommonSection)(DriverContext* ctx, BYTE* copy);
  void (*mergePublicFields)(BYTE* ctxDevmode, const BYTE* copy, DriverContext* ctx);
  // Ends with the validation pass 2 (DmValidateOptions).
  void (*applyPublicToOptions)(BYTE* ctxDevmode, const BYTE* copy, DriverContext* ctx);
  void (*checkPublicFields)(BYTE* devmode, DriverContext* ctx);
  // Loads entry `index` of the stored quality settings into the context's
  // settings (the quality list). Null: the quality-macro probe of the print
  // quality is left out and the merged quality stands.
  void (*loadQualitySlot)(DriverContext* ctx, int index);
  void (*syncPublicFromOptions)(BYTE* settings, DriverContext* ctx, int mode);
  void (*syncPaperFromOptions)(BYTE* devmode, DriverContext* ctx, int mode);
  // The paper step at the end of a merge without a public re-sync: a
  // user-defined paper code selects its custom size, then the output size
  // is applied.
  void (*applyPaperAfterMerge)(DriverContext* ctx);

  // Stored settings, locks and install state.
  void (*loadLockedValues)(DriverContext* ctx);
  void (*loadStoredKeys)(DriverContext* ctx, int section);
  BOOL (*companionInstalled)(DriverContext* ctx, int kind);
  // Copies the printer's default device mode (1,236 bytes) into `out` when the
  // spooler holds one of dmSize 220 and dmDriverExtra 1,016.
  BOOL (*loadPrinterDefaultDevmode)(DriverContext* ctx, BYTE* out);
  // The printer's default device mode as PRINTER_INFO_2 gives it: the
  // caller's buffer of `capacity` bytes gets as many bytes as it holds;
  // answers the device mode's whole size, 0 when there is none.
  DWORD (*printerInfoDevmode)(DriverContext* ctx, BYTE* out, DWORD capacity);

  // Job control, user codes and plug-ins.
  void (*jobCtlReadMasked)(DriverContext* ctx, DWORD mask);
  void (*userCodeSetFlags)(DriverContext* ctx);
  void (*userCodeRefresh)(DriverContext* ctx);

  // Feature modules.
  void (*sendEvent)(DriverContext* ctx, DWORD event, void* params);
  BOOL (*featureEnabled)(const DriverContext* ctx, WORD number);

  // Platform and printer facts.
  BOOL (*isNt5OrLater)();
  BOOL (*isTerminalServer)(DriverContext* ctx);
  BOOL (*isAdministrator)(DriverContext* ctx);
  BOOL (*isBidiEnabled)(DriverContext* ctx);
  // 1 a connection to a server printer, 2 local.
  LONG (*isRemotePrinter)(DriverContext* ctx);
  // Language indexes of the driver's help file name and of the printer's
  // help-file value (1 when the language cannot be told).
  DWORD (*helpLangIndex)(DriverContext* ctx);
  DWORD (*helpValueLangIndex)(DriverContext* ctx);
  // The context's default face name.
  void (*defaultFontFace)(DriverContext* ctx, WCHAR* out, DWORD capacity);
  // Authentication charsets, driver id and charset key defaults.
  void (*setCharsetDefaults)(DriverContext* ctx);
};

// The process-wide table.
DevmodeSeams& DmSeams();
// The table as this build fills it.
DevmodeSeams DmDefaultSeams();
