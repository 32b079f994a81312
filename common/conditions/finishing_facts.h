// What every finishing rule reads first: the model, the output paper, the
// sheet orientation and the feed directions in which the selected source
// holds the paper.
#pragma once

#include "platform/win32.h"

struct DriverContext;

struct FinFacts {
  DWORD model;
  WORD p;      // output paper
  bool L;      // landscape sheet
  bool P;      // portrait sheet
  WORD flags;  // feed-flag set of the selected source for p
  bool S;      // held short-edge fed
  bool E;      // held long-edge fed
  bool A() const { return (S && P) || (E && L); }
  bool B() const { return (S && L) || (E && P); }
};

FinFacts CondFinFacts(DriverContext* ctx);
