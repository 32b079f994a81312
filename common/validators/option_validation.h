// Whether a stored or incoming option value is valid for the model: checked
// against the option's description node (its kind, its value list or range)
// and the rules on its values, and repaired when it is not.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DescOptionNode;
struct OptionKey;

// Answers of the option checks.
enum ValResult : int {
  kValInvalid = 0,    // not a value of the option
  kValValid = 1,      // valid, or repaired
  kValNoSymbol = 2,   // no key, or a key without a description symbol
  kValNoNode = 3,     // the description does not describe the option
  kValRefused = 4,    // listed, but its disable judge holds
  kValDisplayed = 5,  // listed, and its display-state judge holds
};

// Bits of the merge-flags word that change how a value is repaired.
inline constexpr DWORD kValMergeKeepRefused = 0x80000;    // keep a value refused only by its rule
inline constexpr DWORD kValMergeClampScale = 0x40000000;  // clamp the scale keys into range

// The rule-aware check of a value against an option's node: 0, 1, 4 or 5.
// While the N-up function is on, a kdmNUPType value brings kdmNUPPOSTKind
// (and a refused page order) into line with it.
int ValCheckOptionValue(OptionKey* key, WORD optionId, DWORD value, DriverContext* ctx,
                        const DescOptionNode* node);
// The same check; with `reconcile` false it changes nothing (a listed N-up
// page order is then valid as it stands).
int ValCheckOptionValueAs(OptionKey* key, WORD optionId, DWORD value, DriverContext* ctx,
                          const DescOptionNode* node, bool reconcile);
// The option's key and its description node (the variant the rules allow):
// 1 with both found, 2 without a key or its description symbol, 3 without a
// node.
int ValFindKeyAndNode(WORD optionId, DriverContext* ctx, OptionKey** key, const DescOptionNode** node);
// Checks the value and repairs the option when it is invalid: 1, 2 or 3.
// Values the library's build holds valid whatever the description lists
// (ValLibraryValues().alwaysValid) are valid before any check.
int ValValidateOption(WORD optionId, DWORD value, DriverContext* ctx);
// The check without repair or any other change of the settings: 2, 3, 1 when
// the value may be chosen, else 0.
int ValIsValueAllowed(WORD optionId, DWORD value, DriverContext* ctx);
// kdmScaleH and kdmScaleV with a Numeric node: a value outside the range
// becomes its nearer bound; every other case resets the option to its
// description default.
void ValClampScaleOrReset(DriverContext* ctx, OptionKey* key, WORD optionId, DWORD value);
// The repair of kdmPresetNo: choices 119-134 stand for presets 0-15 and 118
// for none (255); anything that is then neither 0-127 nor ends in 255 sets
// choice 0.
void ValRepairPresetNo(DriverContext* ctx, DWORD value);

// The library's own forms of the validation, filled by the library's attach
// code. Null: the common checks alone.
struct ValLibraryForms {
  bool (*alwaysValid)(WORD optionId, DWORD value);
};
ValLibraryForms& ValLibraryValues();
