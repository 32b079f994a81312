// The driver's data folders: the machine data folder "_kelp" shared by all
// users, and in terminal-server mode a "_kelp" folder in each user's profile.
// Each lookup fills a caller buffer of `size` characters and answers the
// length of the path, 0 on failure (the buffer is then empty).
#pragma once

#include "platform/win32.h"

struct DriverContext;

// The machine data folder, first rule that applies: for a connection to a
// server printer, the folder its printer data "_KELPDirectoryClient" names;
// the registry value "_KELPDirectory" when not empty; the system drive's root
// + "_kelp". The three forms differ in how the printer is known.
UINT SysGetDataFolderForCtx(WCHAR* buffer, DWORD size, DriverContext* ctx);
UINT SysGetDataFolderForPrinter(WCHAR* buffer, DWORD size, HANDLE printer);
UINT SysGetDataFolderForInfo(WCHAR* buffer, DWORD size, HANDLE printer, const PRINTER_INFO_2W* info);
// The same on Windows 2000 and later; the system folder on older systems.
UINT SysGetDataFolder(WCHAR* buffer, DWORD size, DriverContext* ctx);
UINT SysGetDataFolderOfPrinter(WCHAR* buffer, DWORD size, HANDLE printer);
UINT SysGetDataFolderOfInfo(WCHAR* buffer, DWORD size, HANDLE printer, const PRINTER_INFO_2W* info);
// The system drive's root + "_kelp" alone.
UINT SysGetDefaultDataFolder(WCHAR* buffer, DWORD size);

// The user's data folder: the profile folder + "\_kelp" (older systems: the
// system folder + "\orlix\_kelp\" + the profile's last component).
UINT SysGetUserDataFolder(WCHAR* buffer, DWORD size, HANDLE printer);
// The folder of the context's cached model-INI path when that is absolute,
// else the user's data folder of the context's printer.
UINT SysGetUserDataFolderOfCtx(WCHAR* buffer, DWORD size, DriverContext* ctx);
// The calling thread's (or the process's) profile folder; when it cannot be
// had, the printer's machine data folder (the strict form fails instead).
UINT SysGetUserProfileDir(WCHAR* buffer, DWORD size, HANDLE printer);
UINT SysGetUserProfileDirStrict(WCHAR* buffer, DWORD size, HANDLE printer);
// The known folder LocalAppDataLow; 1 when it fits and was copied, else 0.
int SysGetLocalAppDataLow(WCHAR* buffer, DWORD size);

// Creates the machine data folder (an existing one counts), hidden, owned by
// the administrators with the data-folder access list on the folder alone.
// 1 when the folder exists afterwards with that owner and access list; 0 when
// either could not be set (a caller who is no administrator cannot name them
// the owner). A link or junction in its place is neither secured nor used: 0.
int SysCreateDataFolder(HANDLE printer);
int CtxCreateDataFolder(DriverContext* ctx);
// Owner and access list on the machine data folder and each file directly in
// it (older systems: the client-state INI is created or secured instead).
void SysSecureDataFolder(DriverContext* ctx);
// The same for a given folder.
void SysSecureDataFolderAt(const WCHAR* folder);
// Removes the default data folder and everything in it; 1 when it is gone.
int SysRemoveDefaultDataFolder();
