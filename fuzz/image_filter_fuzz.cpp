// Images from outside through the filters and converters: every record of the
// input is one call with a descriptor whose words come from the input and a
// block that holds exactly the record's data bytes. Records follow one another
// on the same process-wide objects, so strips, kept lines and error rows carry
// over between calls. Every block a call hands back is freed, and after
// sipDiscard no block may be left.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/sandbox.h"
#include "scanner/filters/filter_params.h"
#include "scanner/filters/sip_exports.h"

namespace {

// One record: op, flags, type, first line (2), width (2), lines (2), bytes per
// line (2), size (2), parameters (12), data length (2), then the data.
constexpr size_t kRecordHead = 1 + 1 + 1 + 2 * 5 + 12 + 2;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int32_t I32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return static_cast<int32_t>(v);
}

HGLOBAL Block(const uint8_t* data, size_t n) {
  if (n == 0) return nullptr;
  HGLOBAL h = GlobalAlloc(GHND, n);
  if (!h) return nullptr;
  std::memcpy(GlobalLock(h), data, n);
  GlobalUnlock(h);
  return h;
}

void FreeResult(ScnImageInfo& img) {
  if (img.block) GlobalFree(img.block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sipDiscard();
  const size_t live = kelp::sandbox::LiveGlobalBlocks();
  size_t at = 0;
  while (size - at >= kRecordHead) {
    const uint8_t* r = data + at;
    const uint8_t op = r[0] % 11;
    ScnImageInfo img{};
    img.flags = r[1] % 5;  // 4 stands for flags outside the protocol
    img.type = r[2] % 9;
    img.first_line = U16(r + 3);
    img.width = U16(r + 5);
    img.lines = U16(r + 7);
    img.bytes_per_line = U16(r + 9);
    img.size = U16(r + 11);
    img.x_resolution = img.y_resolution = 300;
    const uint8_t* param = r + 13;
    size_t n = U16(r + 25);
    at += kRecordHead;
    if (n > size - at) n = size - at;
    const uint8_t* bytes = data + at;
    at += n;
    img.block = Block(bytes, n);

    switch (op) {
      case 0: {
        SipGrayParam p{{I32(param), I32(param + 4), I32(param + 8)}};
        if (sipConvGrayScale(&img, &p) == 0) FreeResult(img);
        break;
      }
      case 1: {
        SipGammaParam p{param[0] % 5u, I32(param + 4), I32(param + 8)};
        if (sipConvGamma(&img, &p) == 0) FreeResult(img);
        break;
      }
      case 2: {
        SipAverageParam p{param[0] % 14u};
        if (sipAverage(&img, &p) == 0) FreeResult(img);
        break;
      }
      case 3: {
        SipMtfParam p{param[0] % 12u, param[1] % 11u, I32(param + 4), I32(param + 8)};
        if (sipMTF(&img, &p) == 0) FreeResult(img);
        break;
      }
      case 4: {
        SipDiffusionParam p{param[0] % 2u};
        if (sipErrorDiffusion(&img, &p) == 0) FreeResult(img);
        break;
      }
      case 5: {
        SipDitherParam p{param[0] % 12u};
        if (sipDither(&img, &p) == 0) FreeResult(img);
        break;
      }
      case 6: {
        SipThresholdParam p{param[0]};
        if (sipThreshold(&img, &p) == 0) FreeResult(img);
        break;
      }
      case 7: {
        // The data are a DIB; the descriptor words are not read.
        ScnImageInfo out{};
        if (sipDIB2Line(img.block, &out) == 0) FreeResult(out);
        if (img.block) GlobalFree(img.block);
        break;
      }
      case 8: {
        HGLOBAL dib = nullptr;
        if (sipLine2DIB(&img, &dib) == 0 && dib) GlobalFree(dib);
        if (img.block) GlobalFree(img.block);
        break;
      }
      case 9: {
        if (img.block) {
          auto* p = static_cast<BYTE*>(GlobalLock(img.block));
          sipReverseImage(p, static_cast<DWORD>(n));
          GlobalUnlock(img.block);
          GlobalFree(img.block);
        }
        break;
      }
      default:
        if (img.block) GlobalFree(img.block);
        sipDiscard();
        break;
    }
  }
  sipDiscard();
  if (kelp::sandbox::LiveGlobalBlocks() != live) std::abort();  // a block was lost
  return 0;
}
