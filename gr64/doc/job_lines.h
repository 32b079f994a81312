// The job lines of the first page: the document's name and the notification
// the printer sends when the job ends or fails.
#pragma once

#include <string>

#include "platform/win32.h"

struct DriverContext;

// "@PJL SET JOBNAME = "<name>"\r\n": at most 232 bytes of the name, a
// double-byte character whole or not at all, double quotes as apostrophes,
// control characters as blanks (the name cannot end the line or add one).
std::string JobNameLine(const char* name, int length);
// "@PJL COMMENT NOTIFICATION = "0x<value>" \r\n".
std::string NotificationLine(DWORD value);
// The notification value: the supported and the selected bits (bit 0 job
// complete, bit 1 job error) in common.
DWORD NotificationValue(DriverContext* ctx);
// 1 when the option is in the description (not of the fixed kind), its node
// is found and its disable judge does not disable the value.
int JobCmdOptionEnabled(DriverContext* ctx, WORD optionId, WORD value);
