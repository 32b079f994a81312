// Which finisher is installed: one test per finisher family, true when any of
// the family's printer-configuration keys is set. The families overlap (the
// FIN2 keys belong to the Fin50 and, by model, the FIN2 family; the FIN4 keys
// to the Tavelund and Fin1Dom families; the Fin3000 keys to the Fin2250
// family and, on model 162, the FIN2 family).
#pragma once

struct DriverContext;

bool CondIsFin2000Family(DriverContext* ctx);
bool CondIsFin3000Family(DriverContext* ctx);
bool CondIsFin2250Family(DriverContext* ctx);  // Fin2000 or Fin3000
bool CondIsFin1000Family(DriverContext* ctx);
bool CondIsFinBF11Family(DriverContext* ctx);
bool CondIsFin500Family(DriverContext* ctx);
bool CondIsFinRookFamily(DriverContext* ctx);
bool CondIsFIN1Family(DriverContext* ctx);
bool CondIsFIN2Family(DriverContext* ctx);
bool CondIsFin50Family(DriverContext* ctx);
bool CondIsFin100Family(DriverContext* ctx);
bool CondIsTavelundFamily(DriverContext* ctx);
bool CondIsFin1DomFamily(DriverContext* ctx);
