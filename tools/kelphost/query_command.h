// "kelphost query NAME WHAT [--level N] [ARGS]": plays an outside program of
// the driver-query interface. Opens a session on the printer (KELPDrvEnable,
// then KELPDrvInit with the level when --level is given), asks one question
// and closes the session. Each question is one row of the table in
// query_command.cpp: its word, its own argument rules and its function.
#pragma once

#include <string>

#include "tools/kelphost/arguments.h"

namespace kelphost {

struct QueryQuestion {
  const char* what;
  ArgumentRules rules;  // the question's own flags and words (after WHAT)
  // Runs on the open session; the exit code.
  int (*run)(int handle, const std::string& printer, const Arguments& args);
  // Checks the question's arguments before a session is opened: 0, or the
  // exit code after one line on the error stream. Null: nothing to check.
  int (*check)(const Arguments& args) = nullptr;
};

// devmode [--mode M] [--in FILE] [--out FILE]: KELPDrvGetDevmode with the mode
// (default 2, the printer's stored settings), or KELPDrvGetDevmodeEx mode 8
// with the file's device mode; the device mode and the session's options.
int QueryDevmode(int handle, const std::string& printer, const Arguments& args);
// status [ID [VALUE]]: every supported status item read, one item's record
// word by word, or the item set to VALUE with the items the set moved.
int QueryStatus(int handle, const std::string& printer, const Arguments& args);
int CheckStatusArguments(const Arguments& args);
// A last error of a driver-query session in words, with its number.
std::string QueryErrorText(int code);
// caps: the status support bitmap, every capability the level supports (lists
// with their elements, as the two-call protocol gives them) and how many
// entries of the all-capabilities record are filled.
int QueryCaps(int handle, const std::string& printer, const Arguments& args);

}  // namespace kelphost
