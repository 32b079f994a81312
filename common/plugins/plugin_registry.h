// The registry of the maker's plug-ins: per category, the plug-ins listed
// under the machine's registry key and in the plug-in list file DUZIRIVO.ini
// of the driver directory, merged into one list; and the per-printer choice
// of plug-ins in printer data. The user-interface library hosts the page and
// control plug-ins (plugin_ui.h); the rendering library takes its render
// filters from the same list.
#pragma once

#include "platform/win32.h"

struct DriverContext;

// One plug-in of a category; every string is the entry's own (8-bit text).
struct PluginEntry {
  char* id;
  char* name;         // or null
  char* installPath;  // or null: the file to load
  LONG forceRaw;
  LONG perPrinter;
};

// {count, array of count entries}; every block zero-filled, freed together.
struct PluginList {
  DWORD count;
  PluginEntry** entries;
};

// The same shape with bare strings.
struct PluginIdList {
  DWORD count;
  char** ids;
};

inline constexpr DWORD kPluginTextLimit = 250;  // longer ids are skipped, longer names dropped
inline constexpr char kPluginIniName[] = "DUZIRIVO.ini";
inline constexpr char kPluginRegistryKey[] = "Software\\ORLIX\\DuziRivoins";

// The merged list of a category (registry entries first, then the list
// file's, an id in both only once with the registry's values); null when
// neither source has an entry or memory runs out. `driverDir` is the driver
// directory, with or without its trailing backslash.
PluginList* PlugListCategory(const char* category, const char* driverDir);
void PlugFreeList(PluginList* list);
void PlugFreeIdList(PluginIdList* list);

// The property-page plug-in's identifier.
inline constexpr char kPagePluginId[] = "net.kelp-printing.driver.tovikUI";
inline constexpr WCHAR kPagePluginIdW[] = TEXT("net.kelp-printing.driver.tovikUI");

// 1 when the printer's own plug-in ids (printer data "PluginIDCount",
// "PluginID%d") hold the property-page plug-in.
int PlugHasPagePlugin(DriverContext* ctx);
// 1 when the "TovikUI" list has the property-page plug-in with an install
// path, copied into `path` (260 bytes; at most 259 characters) when given.
int PlugFindPagePlugin(DriverContext* ctx, char* path);
// Writes "KCapability" (REG_DWORD) into the printer's data.
void PlugWriteCapability(HANDLE printer, DWORD value);
