// Check boxes (kind 22) and radio buttons (kind 41) bound to an option: a
// check box shows a 0/1 value, the buttons of a radio group one option whose
// value is the control id of the button that is set. A change goes through
// the value-change pipeline.
#pragma once

#include "platform/win32.h"

struct DriverContext;
struct DialogDesc;
struct DialogItem;

// Check box: checked exactly when the option is non-zero.
void CtlCheckRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
// When the box and the option disagree, the negated value is stored through
// the pipeline (1); else 0.
int CtlCheckCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp);
// A click on a linked picture: the negated value through the pipeline (1).
int CtlCheckActivate(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                     LPARAM lp);

// Radio button: set exactly when the option's value is its control id.
void CtlRadioRefresh(DriverContext* ctx, DialogDesc* dialog, DialogItem* item);
// When the button and the option disagree, the button's control id is
// stored through the pipeline (1); else 0.
int CtlRadioCommand(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, WPARAM wp, LPARAM lp);
int CtlRadioActivate(DriverContext* ctx, DialogDesc* dialog, DialogItem* item, UINT msg, WPARAM wp,
                     LPARAM lp);
