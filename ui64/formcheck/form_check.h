// The print-time form check: the job's device mode merges into a context of
// the printer, and its paper is matched against the spooler's forms, the
// matched form written into the job's device mode (name, index and size).
// Every job that merges is accepted.
#pragma once

#include "platform/win32.h"

// A matched form: the spooler's record with its name in a buffer of its own.
struct FormMatch {
  FORM_INFO_1W form;
  WCHAR name[36];
};

// FALSE for no query record, or a job device mode that cannot be merged; TRUE
// otherwise (also without a device mode, or when the install check fails).
// The error text of the record is never written.
BOOL UiDevQueryPrintEx(DEVQUERYPRINT_INFO* query);

// All forms of level 1 as one global-heap block (SysFree), or null; `count`
// receives their number.
BYTE* FormEnumAll(HANDLE printer, DWORD* count);

// 0 a form matched and the job's device mode was updated; 1 the job asks for
// a custom size that no form matches (`out` describes that size); 2 no form
// list, a device mode too short for the form fields, or nothing matched.
int FormMatchDevmode(HANDLE printer, DEVMODEW* devmode, FormMatch* out);
// The same over a given form list.
int FormMatchList(const FORM_INFO_1W* forms, DWORD count, DEVMODEW* devmode, FormMatch* out);
