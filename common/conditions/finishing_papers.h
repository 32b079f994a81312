// The paper lists of the finishing conditions and the size tests of each
// finisher family built on them.
#pragma once

#include "platform/win32.h"

struct DriverContext;

enum class FinFamily {
  Fin2250,
  Fin1Dom,
  Fin500,
  Fin1000,
  Fin50,
  FinRook,
  Tavelund,
  Fin100,
  FIN1,
  FIN2,
  FinBF11
};

// The static paper lists, each ended by 0.
enum class FinList {
  L1,  // base sizes of Fin2250, Fin1000, Fin50, Fin100, FIN1, FIN2
  L2,  // FinBF11 sizes
  L3,  // Fin500 sizes
  L4,  // FinRook sizes
  L5,  // Tavelund base sizes
  L6,  // Fin1Dom base sizes
  R,   // never accepted long-edge fed in a LEF set; the FinBF11 SEF sizes
  X1,  // 3/4-hole exclusions of Fin2250, Fin50, Fin100, FIN1, FIN2
  X2,  // 3/4-hole exclusions of Tavelund
  X3,  // 3/4-hole exclusions of Fin1Dom
  Count
};
const WORD* CondFinPaperList(FinList list);
bool CondFinInList(FinList list, WORD paper);

// Whether the family's finisher is installed.
bool CondFinFamilyInstalled(DriverContext* ctx, FinFamily family);

// The family's size test T(p) and its extended form T+(p) (T itself for the
// families without one), and X(p): p is not in the family's 3/4-hole
// exclusion list.
bool CondFinSizeT(DriverContext* ctx, FinFamily family, WORD paper);
bool CondFinSizeTPlus(DriverContext* ctx, FinFamily family, WORD paper);
bool CondFinHoleSizeX(FinFamily family, WORD paper);
