// Which values of the options of the PJL vocabulary may be chosen under the
// current settings: each value's condition list over the stored values, the
// setting locks that pin an option to its locked value, the N-up lock, and
// for variables that ask for it a trial that applies the value, resolves the
// rules and checks that the value stayed.
#pragma once

#include "common/tables/pjl_variables.h"
#include "platform/win32.h"

struct DriverContext;

// The values of the option selectable now, as driver values in list order
// (hidden values included). 0: all copied, or none selectable (count 0);
// 1: no buffer or capacity below the count (the count is still reported);
// -1: no memory (count 0).
int ValGetSelectableValues(DriverContext* ctx, WORD optionId, UINT capacity, DWORD* buffer, UINT* count);
// 1 when a value that is not hidden is selectable now, else 0.
int ValHasSelectableValue(DriverContext* ctx, WORD optionId);
// The core of both: with skipHidden the hidden values (flag bit 0) are left out.
int ValCollectSelectableValues(DriverContext* ctx, WORD optionId, UINT capacity, DWORD* buffer, UINT* count,
                               BOOL skipHidden);
// The option's variable when its access mask shares a bit with `mask` and,
// when the variable's mask has bit 1 and it carries a condition list, that
// list holds (mapped ids); else null.
const PjlVariable* ValFindSelectListEntry(DriverContext* ctx, WORD optionId, UINT64 mask);
// Whether the model's description offers the value for the variable's
// option: the option's node lists it (through the key's value map, either
// list of a key with landscape choices). A default record (the switch off),
// a session-only option, an option the description does not describe and
// one it describes without a value list (a switch, a number) offer every
// value. So no value the model lacks is offered, whatever the vocabulary's
// conditions say.
bool ValIsValueDescribed(DriverContext* ctx, const PjlVariable* variable, const PjlValue* value);
// 1 when the value of the variable is selectable now (its condition holds,
// the description offers it and no lock refuses it), else 0.
int ValTrySelectValue(DriverContext* ctx, const PjlVariable* variable, const PjlValue* value);
// The N-up lock: 0 refuses an N-up type while the N-up kind is locked and the
// type is not of the locked kind (type 0 always); else 1.
int ValCheckNupLock(DriverContext* ctx, const PjlVariable* variable, const PjlValue* value);

// Value flags the engine reads.
inline constexpr UINT64 kValHidden = 0x1;  // hidden; in a trial: the variable's own option is not set
