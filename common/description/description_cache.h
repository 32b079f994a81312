// How a context gets its compiled description: once per process it is kept in
// a process-wide list keyed by the full path of the data file; across processes
// it is kept in a cache file beside the data file (the data file's extension
// replaced by "BCS"), which holds the block exactly as it is before relocation.
// A cache file is used when it is not older than the data file, its size is
// that of its header's size field, its version text is the data file's
// FileVersion, that version is the driver's, its fingerprint is that of the
// data file beside it, of the driver's tables and of its own bytes, and every
// reference in it checks out; otherwise the description is compiled again.
//
// The fingerprint lives in the header's 4 bytes at offset 36, which the
// layout leaves unused: a cache file built from another description (with the
// same version text), by a driver with other tables, or damaged in place is
// stale.
#pragma once

#include <cstdint>

#include "common/description/compiled_image.h"
#include "platform/win32.h"

// Characters of a cache-file path buffer (a 259-character data-file path and
// its new extension fit).
constexpr int kDescCachePathChars = 264;

struct DriverContext;

// The compiled description of the context's printer: its data file (read with
// the context's handle for driver queries) through DescLoadFile, under the
// global mutex unless the context waives it. Null when the printer names no
// data file, the mutex cannot be taken, or the description cannot be compiled.
// The block belongs to the process-wide list; the context only refers to it.
const CompiledDescription* DescLoad(DriverContext* ctx);

// The compiled description of a data file, from the process-wide list, the
// cache file or a fresh compile; null when the file cannot be parsed. The block
// belongs to the process-wide list. The list has a lock of its own (taken
// whatever the caller's mutex flag), held for the whole load: threads asking
// for one data file get one block. The cache file is shared across processes
// under the global mutex, which DescLoad takes. `driverVersion` is the driver
// version string that a cached FileVersion must match.
const CompiledDescription* DescLoadFile(LPCWSTR dataFile, const WCHAR* driverVersion);

// Parses a data file as a whole description (DescParseWhole), builds its
// block and stamps it with its fingerprint, writes the cache file when
// `writeCache` is set and the block's version text equals `driverVersion`
// (compared ignoring case), relocates the block and returns it; null when the
// file cannot be read or parsed or memory runs out.
CompiledDescription* DescCompile(LPCWSTR dataFile, BOOL writeCache, const WCHAR* driverVersion);

// The fingerprint of a block (not yet relocated) compiled from a data file of
// these bytes and this last-write time: a digest of the data file's size, time
// and bytes, of the static tables (TblBuildStamp) and of the block itself, its
// fingerprint field taken as 0.
uint32_t DescFingerprint(const CompiledDescription* block, const void* data, uint32_t dataSize,
                         const FILETIME& dataTime);

// The cache-file path of a data file: the text after the last `.` of the file
// name replaced by "BCS", or ".BCS" appended to a name without one. False (and
// an empty path) when it does not fit.
bool DescCachePath(LPCWSTR dataFile, WCHAR (&cachePath)[kDescCachePathChars]);
// A new, not yet relocated copy of the cache file when it is not older than the
// data file and its length equals its size field (and exceeds the header);
// null otherwise. The caller frees it with DescFreeBlock.
CompiledDescription* DescReadCacheFile(LPCWSTR dataFile);
// Writes a not yet relocated block over the cache file (through a new file that
// then replaces the old one). Failures are not reported.
void DescWriteCacheFile(const CompiledDescription* block, LPCWSTR dataFile);
void DescDeleteCacheFile(LPCWSTR dataFile);

// The process-wide list. A lookup answers the block listed for the data
// file while the file's last-write time and size are those it had when the
// block was made; a file replaced since (a driver update) makes the block
// stale: null, and the next add lists the new block. A stale block is kept
// (contexts built before still use it) until the list is freed.
const CompiledDescription* DescCacheFind(LPCWSTR dataFile);
// Adds a relocated block under the data file's path; the list owns it from
// then on. False without memory for the entry: the block then stays unlisted.
bool DescCacheAdd(CompiledDescription* block, LPCWSTR dataFile);
// Frees every block and entry of the list, stale ones included (at process
// detach).
void DescCacheFreeAll();

// Version texts compare without regard to case.
bool DescSameVersion(const WCHAR* a, const WCHAR* b);
