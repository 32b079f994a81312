// DmCopyIncoming: the public part of an incoming device mode, and its private
// part when it has this driver's size and driver version.
#include "common/devmode/devmode_convert.h"
#include "common/devmode/devmode_identity.h"
#include "common/devmode/devmode_layout.h"
#include "common/devmode/devmode_merge.h"

#include <algorithm>
#include <cstring>

using namespace dm;

namespace {

constexpr DWORD kHeaderFieldsEnd = kOffFields;  // dmSize and dmDriverExtra are readable
constexpr WORD kSpecVersion351 = 0x320;

}  // namespace

int DmCopyIncomingFrom(const BYTE* src, SIZE_T srcSize, BYTE* dst, SIZE_T dstSize) {
  if (!src || !dst || srcSize < kHeaderFieldsEnd || dstSize < kHeaderFieldsEnd) return -1;
  const DWORD srcPublic = Get16(src, kOffSize), srcExtra = Get16(src, kOffDriverExtra);
  // A record that claims more than its buffer holds, or whose public part
  // ends before its own size fields, is damaged: nothing of it is taken.
  if (srcPublic > srcSize || srcPublic < kHeaderFieldsEnd) return -1;

  if (SpecVersionBySize(src) == kSpecVersion351) {
    // As for the current shape, a private part is taken only whole: one cut
    // short would put its own header (the section offsets among it) over the
    // receiving one's. Otherwise the public part alone is copied.
    if (srcExtra == kPrivateSize && srcSize - srcPublic >= srcExtra)
      return DmCopyConvertedIn(src, srcSize, dst, dstSize);
    DmCopyConvertedIn(src, srcPublic, dst, dstSize);
    return -1;
  }

  const WORD keepSpec = SpecVersionBySize(dst);
  const WORD keepDriverVersion = Get16(dst, kOffDriverVersion);
  const WORD keepSize = Get16(dst, kOffSize);
  const WORD keepExtra = Get16(dst, kOffDriverExtra);
  const SIZE_T publicCount = std::min<SIZE_T>({srcPublic, keepSize, dstSize});
  std::memmove(dst, src, publicCount);
  Put16(dst, kOffSpecVersion, keepSpec);
  Put16(dst, kOffDriverVersion, keepDriverVersion);
  Put16(dst, kOffSize, keepSize);
  Put16(dst, kOffDriverExtra, keepExtra);

  if (srcExtra != kPrivateSize || Get16(src, kOffDriverVersion) != keepDriverVersion) return -1;
  // The private part must lie whole inside the incoming buffer and the copy
  // whole inside the receiving one.
  if (srcSize - srcPublic < srcExtra) return -1;
  const SIZE_T count = std::min<SIZE_T>(srcExtra, keepExtra);
  if (keepSize > dstSize || dstSize - keepSize < count) return -1;
  std::memmove(dst + keepSize, src + srcPublic, count);
  if (count == kPrivateSize) DmWritePrivateSizes(dst);
  return static_cast<int>(count);
}

int DmCopyIncoming(const DEVMODEW* src, DEVMODEW* dst) {
  if (!src || !dst) return -1;
  return DmCopyIncomingFrom(Bytes(src), ClaimedExtent(Bytes(src)), Bytes(dst), ClaimedExtent(Bytes(dst)));
}
