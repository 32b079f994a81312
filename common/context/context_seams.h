// What the context factory needs of subsystems that plug into it: the
// compiled description and the rule evaluator, the default settings block,
// the stored settings, the install markers, the feature modules and the
// property-sheet framework. Each is one table of functions owned by its
// subsystem. The assembly fills the tables (common/assembly/default_seams.cpp);
// tests may swap entries and put them back.
//
// Each entry says what a null entry means; where a step of the factory is
// left out, the factory records it in ContextWorkArea::missingSteps
// (CtxMissingStep).
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct CompiledDescription;
struct UcfModule;

// The compiled model description (shared, never freed by a context) and the
// rule evaluator's stack. Tests leave them null to build a context on its
// own, and fail them to see a half-built context taken down.
struct DescriptionSeam {
  // The printer's compiled description, or null when there is none: the
  // context is then not built. Null: the context has no description
  // (kCtxMissingDescription).
  const CompiledDescription* (*load)(DriverContext* ctx);
  // 0, or -1 when the stack cannot be allocated. Null: no stack.
  int (*initEvalStack)(DriverContext* ctx);
  // Null: there is no stack to free.
  void (*freeEvalStack)(DriverContext* ctx);
  // Frees every compiled description of the process (library end). Null:
  // nothing to free.
  void (*freeAll)();
};

// The settings block of a context: its defaults (device mode, above), the
// stored settings and the font lists (storage, above).
struct SettingsSeam {
  // A new default SettingsBlock for the settings mode (the caller installs it),
  // or null without memory. Null: a bare block, zero-filled with the three
  // section starts set (kCtxMissingDefaults).
  BYTE* (*buildDefault)(DriverContext* ctx, UINT mode);
  // Loads the stored settings into the current block. Null: the defaults stand
  // (kCtxMissingStoredSettings).
  int (*loadStored)(DriverContext* ctx);
  // The three font lists a settings block refers to (device fonts, option
  // fonts, font substitution). Frees those of `block` and clears its
  // references. Null: the block refers to none.
  void (*freeFontLists)(DriverContext* ctx, BYTE* block);
  // Gives `to`, a copy of `from`, its own copies of the lists; a list that
  // cannot be copied is left as count 0 and no list. Null: the copy refers to
  // no list (its references are cleared).
  void (*copyFontLists)(DriverContext* ctx, const BYTE* from, BYTE* to);
  // The font-substitution step of a snapshot pop: with `restore`, frees the
  // replacement table when `s0` still holds the saved one; without, frees the
  // saved table. Either way the saved mark is cleared. Null: no step.
  void (*settleSavedFontTable)(DriverContext* ctx, const BYTE* s0, BOOL restore);
  // Frees whatever font lists the context still holds; the last step of
  // destruction, after every settings block is gone. Null: none are held.
  void (*releaseFontLists)(DriverContext* ctx);
};

// The install-marker step of a full context (the install's), and the step
// before any stored settings are read.
struct InstallSeam {
  // Null: the step is left out (kCtxMissingInstallMarkers).
  void (*markerStep)(DriverContext* ctx);
  // Puts the printer's stored sections under its name (`info`: its printer
  // information); FALSE when what is under its name is another printer's
  // and could not be set aside, so that no context may read it. Null: the
  // sections are read where they stand.
  BOOL (*settleSections)(DriverContext* ctx, const PRINTER_INFO_2W* info);
};

// The feature modules (the libraries' own tables).
struct FeatureModuleSeam {
  // The static table of module records and its count. Null: no modules.
  const UcfModule* (*table)(int* count);
  // Whether a feature switch is on (filled: switches 0-5). Null: every switch
  // is off.
  BOOL (*featureEnabled)(const DriverContext* ctx, WORD number, ULONG_PTR ignored);
  // The preset snapshots: operation 0 forgets, 3 frees them. Null: there are
  // none.
  int (*presetSnapshot)(DriverContext* ctx, const WCHAR* key, int operation);
  // The custom paper module's size range for a tray kind and orientation
  // (dimension 0 width, 1 length) in 1/1200 inch. Null: no range rows.
  BOOL(*paperTableLookup)
  (DriverContext* ctx, LONG tray, LONG orientation, LONG* largest, LONG* smallest, int dimension);
};

struct DialogDesc;
struct DialogItem;

// The property-sheet framework.
struct SheetSeam {
  // Frees the two user-interface resource libraries and clears the handles.
  // Null: they stay loaded.
  void (*uiResFree)(DriverContext* ctx);
  // The common hook before the modules' window-message handlers; 0 lets them
  // run. Null: they run.
  INT_PTR (*commonInitHook)(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT message);
  // Deletes the two drawing objects of the work area. Null: there are none.
  void (*deleteDrawingObjects)(DriverContext* ctx);
  // The context's copy of the dialog records (each dialog with its own item
  // array) into ctx->dialogs; FALSE without memory, leaving what it made for
  // freeDialogs. Null: the build has no dialog records.
  BOOL (*cloneDialogs)(DriverContext* ctx);
  // Null: there is no copy to free.
  void (*freeDialogs)(DriverContext* ctx);
  // A user-interface string into the buffer (empty when there is none).
  // Null: every string is empty.
  void (*loadString)(DriverContext* ctx, UINT id, WCHAR* buffer, DWORD capacity, BOOL decorate);
};

// Names the context keeps.
struct NamesSeam {
  // Puts the help file's language code into the work area's language field.
  // Null: the field stays empty.
  void (*helpLangCode)(DriverContext* ctx);
};

struct ContextSeams {
  NamesSeam names;
  DescriptionSeam description;
  SettingsSeam settings;
  InstallSeam install;
  FeatureModuleSeam modules;
  SheetSeam sheets;
};

// The process-wide seams.
ContextSeams& CtxSeams();
// The seams as this build fills them (tests put them back with it).
ContextSeams CtxDefaultSeams();

// Shorthands used by the context code.
BOOL UcfFeatureEnabled(const DriverContext* ctx, WORD number, ULONG_PTR ignored);
BOOL UcfPaperTableLookup(DriverContext* ctx, LONG tray, LONG orientation, LONG* largest, LONG* smallest,
                         int dimension);
void UiResFree(DriverContext* ctx);
void UiResLoadString(DriverContext* ctx, UINT id, WCHAR* buffer, DWORD capacity, BOOL decorate);
