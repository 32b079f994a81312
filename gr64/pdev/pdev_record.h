// The rendering library's PDEV: one per device context of the printer, the
// first block of its own memory pool, with a magic word at both ends that
// every hook tests before it trusts the record.
#pragma once

#include "gr64/draw/draw_state.h"
#include "gr64/output/filter_chain.h"
#include "gr64/stream/out_stream.h"
#include "platform/win32.h"

struct DriverContext;
struct MemPool;
struct PluginList;

inline constexpr DWORD kPdevMagic = 0x19651013;

// State flags.
enum PdevState : DWORD {
  kPdevDocStarted = 0x4,
  kPdevWriteFailed = 0x8,
  kPdevPageOpen = 0x8000,
  kPdevCarriedOver = 0x100000,
};

inline constexpr int kGlyphBuckets = 1024;
struct GlyphCacheEntry;

struct PdevRecord {
  DWORD headMagic;
  DriverContext* ctx;
  MemPool* pool;
  HANDLE printer;
  HDEV engineDevice;
  HSURF surface;
  HPALETTE defaultPalette;
  DWORD state;
  LONG paperExtent[2];     // width, height as the description gives them
  LONG paperDots[2];       // kdmSrcPaperWidthDot, kdmSrcPaperLengthDot
  LONG printableDots[2];   // kdmSrcPaperPrnWidthDot, kdmSrcPaperPrnLengthDot
  LONG printableTenth[2];  // the same in 0.1 mm
  DWORD paperSizeCode;     // dmPaperSize
  LONG printableOffset[2];
  LONG pageCount;
  HMODULE module;
  SHORT copies;
  SHORT rasterMode;
  SHORT colorProcess;
  SHORT orientation;
  WORD resolution;
  SHORT language;
  SHORT passThrough;
  DWORD colorMachine;
  DWORD emfSpool;
  DWORD color;  // dmColor: 1 monochrome, 2 colour
  SHORT extPrintArea;
  DWORD defaultDeviceFont;
  DWORD frontFunc80;
  DWORD noOutput;
  SHORT oneBitSurface;
  SHORT noStretchBltRop;
  DWORD hidden2Func11;
  char* jobName;
  SHORT jobNameLength;
  void* deviceFonts;
  DrawClipCache* clipCache;
  RealBrush pattern;
  OutStream out;
  DrawStateMemo drawState;
  FontStateMemo fontState;
  LONG bandOrigin[2];
  LONG bandCounter;
  LONG surfaceSize[2];
  const WCHAR* outputLibraryName;
  HANDLE colorTransform;
  HANDLE colorProfile;
  BYTE colorMatching;
  BYTE icmType;
  DWORD textAsBitmap;
  GlyphCacheEntry* glyphBuckets[kGlyphBuckets];
  WORD glyphGeneration;
  SHORT downloadFontCounter;
  DWORD printMethod;
  BYTE* devmodeCopy;
  DWORD devmodeCopySize;
  DWORD jobId;
  LONG pageStarted;
  DWORD takeOver;
  DWORD apiUse;
  DWORD coreHook;
  DWORD printMethod7;
  OSVERSIONINFOW systemVersion;
  DWORD noEnlargement;
  LONG filtersPresent;
  PluginList* plugins;
  FilterChain* filterChain;
  LONG forceRaw;
  FilterOps* filterOps;
  FilterGetInterfaceFn filterGetInterface;
  FilterDisposeFn filterDispose;
  DWORD tailMagic;
};

// True for a PDEV with both magics; the hooks refuse anything else with
// ERROR_INVALID_PARAMETER.
BOOL PdevIsValid(const PdevRecord* pdev);
// The PDEV of a surface object, or null (last error set) when it is not one.
PdevRecord* PdevOfSurface(SURFOBJ* pso);
PdevRecord* PdevOfHandle(DHPDEV dhpdev);
// The module handle of the library (kept at process attach).
HMODULE GrModule();
void GrSetModule(HMODULE module);
