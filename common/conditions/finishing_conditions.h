// The finishing conditions: for the installed finisher family, whether the
// output paper can be stapled or punched, in which feed direction the selected
// tray must deliver it for the chosen staple or punch position, and which
// feed direction the chosen finishing needs.
//
// Each condition is a function of the context alone; the family argument
// selects the family's rules. Notation of the rules: p the output paper,
// P / L a portrait / landscape sheet, S / E the selected source holds p fed
// short / long edge first, rule A = (S and P) or (E and L), rule B = (S and L)
// or (E and P).
#pragma once

#include "common/conditions/finishing_papers.h"

struct DriverContext;

// The family installed, p within its sizes and held short-edge fed (SEF set)
// or long-edge fed and not among the sizes never fed so (LEF set).
bool CondFinSefSet(DriverContext* ctx, FinFamily family);
bool CondFinLefSet(DriverContext* ctx, FinFamily family);
// p is within the family's sizes / punch sizes / 3/4-hole sizes (no family test).
bool CondFinSizes(DriverContext* ctx, FinFamily family);
bool CondFinPunchSizes(DriverContext* ctx, FinFamily family);
bool CondFinHoleSizes(DriverContext* ctx, FinFamily family);
// The staple position (kdmStapleType) / punch position (kdmPunchType) can be
// produced.
bool CondFinStapleTypeSupport(DriverContext* ctx, FinFamily family);
bool CondFinPunchTypeSupport(DriverContext* ctx, FinFamily family);

// The FinBF11 family's own sets.
bool CondFinBF11SefSet(DriverContext* ctx);
bool CondFinBF11LefSet(DriverContext* ctx);
bool CondFinBF11A4LetterSet(DriverContext* ctx);
bool CondFinBF11MiddleSet(DriverContext* ctx);
bool CondFinBF11Sizes(DriverContext* ctx);
bool CondFinBF11StapleTypeSupport(DriverContext* ctx);

// The feed direction the finishing needs: 1 short edge first, 2 long edge
// first, 3 either, 0 no finisher family or a paper outside its sizes.
int CondGetFinishingFeed(DriverContext* ctx);
