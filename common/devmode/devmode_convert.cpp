/*
 * Copies device modes between different public sizes by keeping the destination's header fields
 * and moving the public and private parts separately. DmCopyConvertedIn does this bounded copy,
 * and the other functions lead to it, apart from the unchanged copy DmCopyShaped makes without a
 * reference. The shape that the destination's header holds when the copy starts is the shape of
 * the result. DmCopyShaped and the NT 3.51 request therefore write the wanted shape there first.
 */
#include "common/devmode/devmode_convert.h"

#include <algorithm>
#include <cstring>

#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/optionkeys/option_keys.h"
#include "common/tables/option_ids.h"

using namespace dm;

namespace {

constexpr SIZE_T kHeaderFieldsEnd = kOffFields;  // dmSize and dmDriverExtra are readable
constexpr WORD kSpecVersion351 = 0x320;
constexpr WORD kDriverVersion351 = 0x350;
constexpr WORD kPublicSize351 = 188;

}  // namespace

WORD DmGetSpecVersion(const DEVMODEW* devmode) { return devmode ? SpecVersionBySize(Bytes(devmode)) : 0; }

int DmCopyConvertedIn(const BYTE* src, SIZE_T srcSize, BYTE* dst, SIZE_T dstSize) {
  if (!src || !dst || srcSize < kHeaderFieldsEnd || dstSize < kHeaderFieldsEnd) return -1;
  // A public part that ends before its own size fields has no shape: its
  // private part would lie on the header.
  if (Get16(src, kOffSize) < kHeaderFieldsEnd || Get16(dst, kOffSize) < kHeaderFieldsEnd) return -1;
  const WORD srcVersion = SpecVersionBySize(src);
  const WORD dstVersion = SpecVersionBySize(dst);
  if (srcVersion == 0 || dstVersion == 0) return -1;
  // A source needs the current public size or one that implies the NT 3.51 version, while the
  // destination may have any size with a known version.
  if (Get16(src, kOffSize) != kPublicSize && srcVersion != kSpecVersion351) return -1;

  const WORD srcPublic = Get16(src, kOffSize), srcExtra = Get16(src, kOffDriverExtra);
  // Copying the public part overwrites the header, so the destination's own fields are saved first
  // and put back afterwards.
  const WORD keepDriverVersion = Get16(dst, kOffDriverVersion);
  const WORD keepSize = Get16(dst, kOffSize);
  const WORD keepExtra = Get16(dst, kOffDriverExtra);
  // Neither record may claim more than its buffer holds.
  if (srcPublic > srcSize || keepSize > dstSize) return -1;

  const SIZE_T publicCount = std::min<SIZE_T>(srcPublic, keepSize);
  std::memmove(dst, src, publicCount);
  Put16(dst, kOffSpecVersion, dstVersion);
  Put16(dst, kOffDriverVersion, keepDriverVersion);
  Put16(dst, kOffSize, keepSize);
  Put16(dst, kOffDriverExtra, keepExtra);

  SIZE_T privateCount = std::min<SIZE_T>(srcExtra, keepExtra);
  // Neither subtraction can wrap, as larger public sizes were refused above. A whole NT 3.51
  // source copied into a whole current record moves 188 public bytes, then 1016 private bytes from
  // offset 188 to offset 220, and the answer is 1204.
  privateCount = std::min({privateCount, srcSize - srcPublic, dstSize - keepSize});
  std::memmove(dst + keepSize, src + srcPublic, privateCount);
  if (privateCount == kPrivateSize) DmWritePrivateSizes(dst);
  return static_cast<int>(publicCount + privateCount);
}

int DmCopyConverted(const DEVMODEW* src, DEVMODEW* dst) {
  if (!src || !dst) return -1;
  return DmCopyConvertedIn(Bytes(src), ClaimedExtent(Bytes(src)), Bytes(dst), ClaimedExtent(Bytes(dst)));
}

int DmCopyShaped(const DEVMODEW* src, const DEVMODEW* reference, DEVMODEW* dst, SIZE_T dstSize,
                 DriverContext* ctx) {
  if (!dst) return -1;
  if (!src || dstSize < kHeaderFieldsEnd) return 0;
  const BYTE* s = Bytes(src);
  BYTE* d = Bytes(dst);
  if (!reference) {
    const DWORD whole = ClaimedExtent(s);
    if (whole > dstSize) return 0;
    std::memmove(d, s, whole);
    return 1;
  }
  const BYTE* r = Bytes(reference);
  // A shape whose public part ends before its size fields is none: nothing is written.
  if (Get16(s, kOffSize) < kHeaderFieldsEnd || Get16(r, kOffSize) < kHeaderFieldsEnd) return 0;
  const bool referenceSmaller = Get16(r, kOffSize) < Get16(s, kOffSize);
  const BYTE* sizeFrom = referenceSmaller ? r : s;
  const WORD extraRef = Get16(r, kOffDriverExtra);
  // A reference without a private part normally gets none, but a non-zero kdmHidden3Func0 lets the
  // source's through. With a 220 + 1016 source and a 188 + 0 reference the shape is 188 + 0, or
  // 188 + 1016 = 1204 bytes with the option set.
  const bool hidden = extraRef == 0 && ctx && OptGetRaw(ctx, opt::kdmHidden3Func0) != 0;
  const BYTE* extraFrom = (extraRef >= Get16(s, kOffDriverExtra) || hidden) ? s : r;
  // The shape chosen must fit the caller's buffer before anything is written.
  if (static_cast<SIZE_T>(Get16(sizeFrom, kOffSize)) + Get16(extraFrom, kOffDriverExtra) > dstSize) return 0;
  // The driver version goes with the private size, since it describes the private part, and the
  // spec version goes with the public size.
  Put16(d, kOffSpecVersion, Get16(sizeFrom, kOffSpecVersion));
  Put16(d, kOffSize, Get16(sizeFrom, kOffSize));
  Put16(d, kOffDriverVersion, Get16(extraFrom, kOffDriverVersion));
  Put16(d, kOffDriverExtra, Get16(extraFrom, kOffDriverExtra));
  return DmCopyConvertedIn(s, ClaimedExtent(s), d, dstSize) > 0 ? 1 : 0;
}

int DmConvert(const WCHAR*, const DEVMODEW* input, DEVMODEW* output, LONG* needed, DWORD mode) {
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  switch (mode) {
    case kCdmConvert: {
      if (output && *needed >= 0) {
        // The output's own header says how large the answer is. `needed` must cover that size, and
        // it keeps its value when the request fails.
        const LONG whole = static_cast<LONG>(ClaimedExtent(Bytes(output)));
        if (*needed >= whole && input &&
            DmCopyConvertedIn(Bytes(input), ClaimedExtent(Bytes(input)), Bytes(output),
                              static_cast<SIZE_T>(whole)) > 0) {
          *needed = whole;
          return 1;
        }
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    case kCdmConvert351: {
      if (!output || *needed < kCdm351Size) {
        *needed = kCdm351Size;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      BYTE* o = Bytes(output);
      // The header is stamped before the copy, which then keeps this shape. It is written even
      // when the input is null and the request fails.
      Put16(o, kOffSpecVersion, kSpecVersion351);
      Put16(o, kOffSize, kPublicSize351);
      Put16(o, kOffDriverVersion, kDriverVersion351);
      Put16(o, kOffDriverExtra, kPrivateSize);
      if (input && DmCopyConvertedIn(Bytes(input), ClaimedExtent(Bytes(input)), o, kCdm351Size) > 0) {
        *needed = kCdm351Size;
        return 1;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    case kCdmDriverDefault:
      if (!output || *needed < kCdmDefaultSize) {
        *needed = kCdmDefaultSize;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      *needed = kCdmDefaultSize;
      // Only the room is checked and reported here; filling in the settings is left to the caller.
      return 2;
    default:
      return 2;
  }
}
