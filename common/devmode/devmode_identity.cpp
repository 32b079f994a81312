/*
 * Stamps the private header into a device mode and decides whether a given one belongs to this
 * driver. Each public test picks a set of check bits and hands it to Passes, which stops at the
 * first mismatch. The bare-pointer forms use the record's own claimed extent as the buffer size;
 * the In forms use the caller's.
 */
#include "common/devmode/devmode_identity.h"

#include "common/devmode/devmode_constants.h"
#include "common/devmode/devmode_layout.h"

#include <cstring>

using namespace dm;

namespace {

constexpr BYTE kSignatureText[4] = {'K', 'E', 'L', 'P'};

// Which checks a test makes, in the order they are made.
enum Check : unsigned { kSignature = 1, kSize = 2, kVersion = 4, kModel = 8 };

// The driver type counts only when the expected constant is 0 or 1; with another constant, a
// matching machine id is enough.
bool ModelMatches(const BYTE* d) {
  if (d[kOffMachineId] != StaticConstant(kDcMachineId)) return false;
  const DWORD driverType = StaticConstant(kDcDriverType);
  if (driverType == 0 || driverType == 1) return d[kOffDriverType] == driverType;
  return true;
}

// The buffer must hold the check words by its own claim and by what the
// caller knows of it.
int Passes(const BYTE* d, SIZE_T size, unsigned checks) {
  // ClaimedExtent reads two adjacent words at kOffSize, so these four bytes must be readable
  // first.
  if (!d || size < kOffSize + 4) return 0;
  if (ClaimedExtent(d) < kIdentityExtent || size < kIdentityExtent) return 0;
  if ((checks & kSignature) && Get32(d, kOffPrivateSignature) != StaticConstant(kDcPrivateSignature))
    return 0;
  if ((checks & kSize) && Get32(d, kOffPrivateSize) != kPrivateSize) return 0;
  if ((checks & kVersion) && Get32(d, kOffPrivateVersion) != StaticConstant(kDcPrivateVersion)) return 0;
  if ((checks & kModel) && !ModelMatches(d)) return 0;
  return 1;
}

constexpr unsigned kValid = kSignature | kSize | kVersion | kModel;
// Leaves out the version, so DmBuildDefaultWith can accept a printer default of another private
// version.
constexpr unsigned kSameSize = kSignature | kSize | kModel;
constexpr unsigned kSameModel = kSignature | kModel;

SIZE_T Claimed(const DEVMODEW* d) { return d ? ClaimedExtent(Bytes(d)) : 0; }

}  // namespace

void DmWritePrivateSizes(BYTE* d) {
  Put16(d, kSectionStartWord1, kDevmodeSectionStart);
  Put16(d, kSectionStartWord2, kPrinterSectionStart);
  Put16(d, kSectionStartWord3, kWorkSectionStart);
}

// The machine id and driver type that ModelMatches reads are not written here; the option defaults
// have to supply them.
void DmWritePrivateHeader(BYTE* d, DriverContext* ctx) {
  std::memcpy(d + kOffSignatureText, kSignatureText, sizeof(kSignatureText));
  Put32(d, kOffJobWeaver, 0);
  Put32(d, kOffPrivateSignature, Constant(ctx, kDcPrivateSignature));
  Put32(d, kOffPrivateSize, kPrivateSize);
  Put32(d, kOffPrivateVersion, Constant(ctx, kDcPrivateVersion));
  DmWritePrivateSizes(d);
}

int DmIsPrivateValid(const DEVMODEW* d) { return Passes(Bytes(d), Claimed(d), kValid); }
int DmIsPrivateSameModel(const DEVMODEW* d) { return Passes(Bytes(d), Claimed(d), kSameModel); }
int DmIsPrivateSameSize(const DEVMODEW* d) { return Passes(Bytes(d), Claimed(d), kSameSize); }

int DmIsPrivateValidIn(const BYTE* d, SIZE_T size) { return Passes(d, size, kValid); }
int DmIsPrivateSameModelIn(const BYTE* d, SIZE_T size) { return Passes(d, size, kSameModel); }
int DmIsPrivateSameSizeIn(const BYTE* d, SIZE_T size) { return Passes(d, size, kSameSize); }
