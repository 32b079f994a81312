// Installing companion files from the driver directory into the system
// folder or to absolute targets. Mode 1 copies only when the target is
// missing; other modes copy when the source exists and the target is missing
// or its last-write time says so, deleting the old target first. A source and
// target that name the same file count as installed.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// Source: driver directory + (source name or name); target: system folder +
// name. Other modes copy when the target is missing or older than the source.
int SysInstallToSystemDir(DriverContext* ctx, const WCHAR* name, const WCHAR* sourceName, int mode);
// A target without a drive goes to SysInstallToSystemDir; an absolute target
// takes its source from the driver directory (the source name, else the
// target's file part) and is replaced unless SysCompareFileTimes(source,
// target, timeMode) holds.
int SysInstallFileEx(DriverContext* ctx, const WCHAR* target, const WCHAR* sourceName, int mode,
                     int timeMode);
int SysInstallFile(DriverContext* ctx, const WCHAR* target, const WCHAR* sourceName, int mode);
// Both paths absolute (else 0); other modes copy when the last-write times differ.
int SysCopyBetweenPaths(const WCHAR* target, const WCHAR* source, int mode);
