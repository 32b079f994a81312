// Stand-in of the maker's network transport module. SendCommand carries a
// request block to a simulated scanner on the same machine: it checks the
// block, carries out the SCSI-style command (standard and vendor command
// sets) against the simulated device and writes the request, adapter and
// target states, the sense data and the count of bytes moved back into the
// block. The scanner delivers a page of a known test pattern (test_pattern.h)
// for the window it was given; standins/scanner.md describes its data. A test can set
// the document and failure switches and queue answers that replace the
// scanner's own through the KtwSim... exports (network_transport_sim.h).
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "scanner/transport/request_block.h"
#include "standins/network_transport/network_transport_sim.h"
#include "standins/network_transport/test_pattern.h"

#define KTW_EXPORT extern "C" __attribute__((visibility("default")))

using namespace scnreq;

namespace {

// The window of the last SET WINDOW, decoded.
struct Window {
  DWORD xres = 0, yres = 0, left = 0, top = 0, width = 0, length = 0;
  BYTE composition = 0, bits = 0, byte37 = 0, byte50 = 0, byte60 = 0;
};

// The page being delivered. It is made as it is read, row by row straight
// into the reader's data area, so that the device holds no copy of a page
// however large: a row depends only on its line, its plane and the pattern's
// columns, which are found once per page.
struct Page {
  Window win;                   // the window the page was started with
  KtwSimDevice dev{};           // and the document on the glass
  std::vector<BYTE> bar;        // each column's bar (8: white, off the document)
  DWORD lines = 0;              // lines of the window the page fills
  DWORD planes = 1;             // planes of `lines` rows each, one after the other
  DWORD row_bytes = 0;          // bytes of one row of a plane
  unsigned long long rows = 0;  // rows delivered (fewer when the medium ends early)
  bool reverse = false, planar = false;
  std::vector<BYTE> part;  // a row that a read takes only part of
  unsigned long long part_row = ~0ull;
  std::vector<BYTE> last;  // the last row made, and what it was made of
  DWORD last_key = ~0u;
  unsigned long long size = 0, pos = 0;
  bool active = false;
  BYTE end_asc = 0, end_ascq = 5;  // how the page ends when data run out
};

constexpr KtwSimDevice kDefaultDevice = {0, 0, 2970, 4320, 0x84, 0, 0, 0, 0, 0, 0, FALSE, 0, {}, {}};

struct Sim {
  std::deque<KtwSimAnswer> queue;
  std::vector<std::vector<BYTE>> log;
  std::vector<KtwSimSend> sends;
  KtwSimDevice dev = kDefaultDevice;
  BYTE raw_window[328] = {};
  DWORD raw_window_length = 0;
  Window win;
  BYTE mode[64] = {};
  BYTE feeder_byte = 0;  // MODE SELECT page 0x26 byte 6: 0 flatbed
  char language[3] = {'e', 'n', 0};
  char identification[128] = "KELP network scanner";
  bool session = false;
  Page page;
  DWORD pages_started = 0;
};

Sim& S() {
  static Sim sim;
  return sim;
}

DWORD Be(const BYTE* p, int n) {
  DWORD v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

void PutBe(BYTE* p, int n, DWORD v) {
  for (int i = n - 1; i >= 0; --i, v >>= 8) p[i] = static_cast<BYTE>(v);
}

void SetSense(BYTE* b, BYTE asc, BYTE ascq, DWORD info) {
  BYTE* s = b + kOffSense;
  std::memset(s, 0, kSenseBytes);
  s[0] = 0x70;
  s[2] = 0x05;
  PutBe(s + 3, 4, info);
  s[7] = 6;
  s[12] = asc;
  s[13] = ascq;
  b[kOffSenseLength] = kSenseLength;
}

void Good(BYTE* b) {
  b[kOffRequestStatus] = kReqDone;
  b[kOffAdapterStatus] = kAdapterGood;
  b[kOffTargetStatus] = kTargetGood;
}

void Check(BYTE* b, BYTE asc, BYTE ascq, DWORD info = 0) {
  b[kOffRequestStatus] = kReqError;
  b[kOffAdapterStatus] = kAdapterGood;
  b[kOffTargetStatus] = kTargetCheck;
  SetSense(b, asc, ascq, info);
}

// Moves `n` bytes of `src` to the caller's data area (within what it asked).
DWORD Give(BYTE* b, const void* src, DWORD n) {
  const DWORD asked = GetU32(b, kOffDataLength);
  BYTE* data = GetAddress(b);
  if (n > asked) n = asked;
  if (data && n) std::memcpy(data, src, n);
  PutU32(b, kOffDataLength, n);
  return n;
}

DWORD Connection(const BYTE* open_block) {
  DWORD c = 0;
  if (open_block) std::memcpy(&c, open_block + 4, 4);
  return c;
}

bool Feeder() { return S().feeder_byte != 0; }

// ---- the page

// Width in pixels of the device's lines: whole 32-bit units of bits, gray and
// full colour rounded to 4 pixels.
DWORD LineWidth(const Window& w) {
  const DWORD unit = w.bits == 8 || w.bits == 24 ? 4 : 32;
  return (w.width + unit - 1) / unit * unit;
}

bool Reversed(const Window& w) {
  switch (w.composition) {
    case 0:
    case 1:
      return !(w.byte37 & 0x80);
    case 2:
      return !(w.byte50 & 0x80);
    case 3:
    case 4:
      return (w.byte37 & 0x80) != 0;
    default:
      return (w.byte50 & 0x80) != 0;
  }
}

// The colour of window pixel (x, y) of page `page`: the pattern on the sheet,
// white (the lid) around it.
// Lines of the window that the sheet fills (the feeder's sheet ends there).
DWORD SheetLines(const Window& w, const KtwSimDevice& d) {
  const unsigned long long end = (static_cast<unsigned long long>(d.doc_top) + d.doc_length) * w.yres / 254;
  return end > w.top ? static_cast<DWORD>(std::min<unsigned long long>(end - w.top, w.length)) : 0;
}

void BuildPage(Page* page) {
  Sim& sim = S();
  const Window& w = sim.win;
  const KtwSimDevice& d = sim.dev;
  const DWORD width = LineWidth(w);
  DWORD lines = w.length;
  page->win = w;
  page->dev = d;
  page->end_asc = 0;
  page->end_ascq = 5;  // end of data
  if (Feeder()) lines = SheetLines(w, d);
  if (d.short_lines && d.short_lines < lines) lines = d.short_lines;
  const DWORD index = Feeder() ? sim.pages_started : 0;
  page->reverse = Reversed(w);
  page->planar = w.bits == 3 || (w.bits == 24 && w.byte60);
  page->planes = page->planar ? 3 : 1;
  page->row_bytes = w.bits == 1 || w.bits == 3 ? width / 8 : w.bits == 8 || page->planar ? width : 3 * width;
  page->lines = lines;
  // The pattern changes across with the bar and down with the shade only:
  // each column's bar is found once, and each line's nine colours once; a
  // pixel is then a look-up.
  page->bar.resize(width);
  for (DWORD x = 0; x < width; ++x) {
    const DWORD u = KtwPixelToTenths(w.left + x, w.xres);
    page->bar[x] = u < d.doc_left || u >= d.doc_left + d.doc_width
                       ? 8
                       : static_cast<BYTE>(KtwPatternColour(u - d.doc_left, index));
  }
  page->rows = static_cast<unsigned long long>(lines) * page->planes;
  // A medium that ends early ends the page after its lines: of the first
  // plane only, when the page is sent plane by plane.
  if (d.medium_lines && d.medium_lines < lines) {
    page->rows = d.medium_lines;
    page->end_ascq = 2;  // end of medium
  }
  page->size = page->rows * page->row_bytes;
  page->part.assign(page->row_bytes, 0);
  page->part_row = ~0ull;
  page->last.assign(page->row_bytes, 0);
  page->last_key = ~0u;
  page->pos = 0;
  page->active = true;
}

// Row `r` of the page (plane r / lines, line r % lines) into `out`. A row
// depends on its plane and its line's shade only, and the shade stays for
// several lines: a row like the last one made is copied from it.
void MakeRow(Page& page, unsigned long long r, BYTE* out) {
  const Window& w = page.win;
  const KtwSimDevice& d = page.dev;
  const DWORD y = static_cast<DWORD>(r % page.lines), p = static_cast<DWORD>(r / page.lines);
  const DWORD width = static_cast<DWORD>(page.bar.size());
  const BYTE* bar = page.bar.data();
  const bool reverse = page.reverse;
  KtwRgb colours[9];
  const DWORD v = KtwPixelToTenths(w.top + y, w.yres);
  const bool on = v >= d.doc_top && v < d.doc_top + d.doc_length;
  const DWORD key = p << 9 | (on ? 256u : 0u) | (on ? KtwPatternShade(v - d.doc_top) : 0u);
  if (key == page.last_key) {
    std::memcpy(out, page.last.data(), page.row_bytes);
    return;
  }
  for (DWORD c = 0; c < 8; ++c)
    colours[c] = on ? KtwPatternRgb(c, KtwPatternShade(v - d.doc_top)) : KtwRgb{255, 255, 255};
  colours[8] = KtwRgb{255, 255, 255};
  if (w.bits == 1 || w.bits == 3) {
    BYTE bits[9];
    for (DWORD c = 0; c < 9; ++c) {
      bits[c] = w.bits == 1 ? KtwBit(colours[c]) : (KtwColourIndex(colours[c]) >> (2 - p)) & 1;
      if (reverse) bits[c] ^= 1;
    }
    for (DWORD i = 0; i < page.row_bytes; ++i) {
      BYTE byte = 0;
      for (DWORD k = 0; k < 8; ++k) byte = static_cast<BYTE>(byte << 1 | bits[bar[8 * i + k]]);
      out[i] = byte;
    }
  } else if (w.bits == 8) {
    BYTE grey[9];
    for (DWORD c = 0; c < 9; ++c) {
      const BYTE g = KtwGray(colours[c]);
      grey[c] = reverse ? static_cast<BYTE>(~g) : g;
    }
    for (DWORD x = 0; x < width; ++x) out[x] = grey[bar[x]];
  } else {
    BYTE value[9][3];
    for (DWORD c = 0; c < 9; ++c) {
      const BYTE rgb[3] = {colours[c].r, colours[c].g, colours[c].b};
      for (DWORD k = 0; k < 3; ++k) value[c][k] = reverse ? static_cast<BYTE>(~rgb[k]) : rgb[k];
    }
    if (page.planar) {
      // Planes: every red line of the page, then every green, then every blue.
      for (DWORD x = 0; x < width; ++x) out[x] = value[bar[x]][p];
    } else {
      for (DWORD x = 0; x < width; ++x) std::memcpy(out + 3 * x, value[bar[x]], 3);
    }
  }
  std::memcpy(page.last.data(), out, page.row_bytes);
  page.last_key = key;
}

// Bytes [from, from + n) of the page into `data`: whole rows are made where
// they go, a row cut by the read's ends is made aside once.
void CopyPage(Page& page, unsigned long long from, DWORD n, BYTE* data) {
  const unsigned long long rb = page.row_bytes, end = from + n;
  while (from < end) {
    const unsigned long long r = from / rb, off = from % rb;
    const unsigned long long take = std::min(rb - off, end - from);
    if (off == 0 && take == rb) {
      MakeRow(page, r, data);
    } else {
      if (page.part_row != r) {
        MakeRow(page, r, page.part.data());
        page.part_row = r;
      }
      std::memcpy(data, page.part.data() + off, take);
    }
    data += take;
    from += take;
  }
}

// READ of image data: the page from where it stands.
void ReadImage(BYTE* b, DWORD asked, BYTE* data, bool wait) {
  Sim& sim = S();
  if (sim.dev.pending && wait) {
    --sim.dev.pending;
    b[kOffRequestStatus] = kReqPending;
    PutU32(b, kOffDataLength, 0);
    return;
  }
  if (!sim.page.active) {
    if (Feeder() && sim.dev.sheets) {
      if (sim.pages_started >= sim.dev.sheets) {
        Check(b, 0x3A, 0);  // no paper
        PutU32(b, kOffDataLength, 0);
        return;
      }
    }
    BuildPage(&sim.page);
    ++sim.pages_started;
  }
  Page& page = sim.page;
  const unsigned long long left = page.size - page.pos;
  const DWORD n = static_cast<DWORD>(std::min<unsigned long long>(asked, left));
  if (data && n) CopyPage(page, page.pos, n, data);
  page.pos += n;
  PutU32(b, kOffDataLength, n);
  if (n < asked) {
    Check(b, page.end_asc, page.end_ascq, asked - n);
    PutU32(b, kOffDataLength, n);
    page.active = false;
  } else if (page.pos == page.size) {
    page.active = false;
  }
}

bool NotReadyAnswer(BYTE* b, DWORD connection, BYTE op) {
  Sim& sim = S();
  // Identification, sense and release still answer while the device warms up.
  if (op == 0x12 || op == 0x03 || op == 0x17 || op >= 0xF0) return false;
  if (sim.dev.becoming) {
    --sim.dev.becoming;
    Check(b, 0x04, 0x01);
    return true;
  }
  if (sim.dev.not_ready) {
    --sim.dev.not_ready;
    // The vendor command set says "not ready" as 04/00, the standard as 04/01.
    Check(b, 0x04, connection == 2 ? 0x00 : 0x01);
    return true;
  }
  return false;
}

void Send(BYTE* b, const BYTE* c, DWORD asked, const BYTE* data) {
  Sim& sim = S();
  KtwSimSend s{c[2], asked, {}};
  if (data) std::memcpy(s.data, data, std::min<DWORD>(asked, sizeof(s.data)));
  sim.sends.push_back(s);
  auto matches = [&](const char* want) {
    if (!want[0]) return true;
    const size_t n = std::strlen(want);
    return asked >= n && data && std::memcmp(data, want, n) == 0 && (asked == n || data[n] == 0);
  };
  if (c[2] == 0x87 && !matches(sim.dev.user)) Check(b, 0x8B, 0x00);      // unknown user
  if (c[2] == 0x88 && !matches(sim.dev.password)) Check(b, 0x8B, 0x01);  // wrong password
}

// The simulated scanner.
void Run(BYTE* b, const BYTE* open_block) {
  Sim& sim = S();
  const BYTE* c = b + kOffCommand;
  const BYTE clen = b[kOffCommandLength];
  const DWORD asked = GetU32(b, kOffDataLength);
  BYTE* data = GetAddress(b);
  const DWORD connection = Connection(open_block);
  Good(b);
  if (NotReadyAnswer(b, connection, c[0])) {
    PutU32(b, kOffDataLength, 0);
    return;
  }
  switch (c[0]) {
    case 0x00:  // test unit ready
    case 0x16:  // reserve unit
    case 0x17:  // release unit
    case 0x1B:  // scan
    case 0x1D:  // send diagnostic
      PutU32(b, kOffDataLength, c[0] == 0x1B || c[0] == 0x1D ? asked : 0);
      return;
    case 0x31:  // object position: a sheet fed or ejected
      sim.page.active = false;
      PutU32(b, kOffDataLength, 0);
      return;
    case 0x12: {  // inquiry: standard data, or pages C0 and F0
      if (c[1] & 1) {
        BYTE page[18] = {0x06, c[2], 0, 14};
        if (c[2] == 0xC0) {
          page[4] = 2;  // method
          page[5] = 1;  // feeder
          page[6] = 2;  // duplex unit present
          page[7] = 8;  // bits
          PutBe(page + 8, 2, 600);
          page[10] = 1, page[11] = 2, page[12] = 3;
          PutBe(page + 14, 2, 1200);
        } else {
          PutBe(page + 5, 2, 2970);
          PutBe(page + 7, 2, 4320);
          page[9] = 0x21;
          PutBe(page + 10, 2, 50);
          PutBe(page + 12, 2, 600);
          PutBe(page + 14, 2, 50);
          PutBe(page + 16, 2, 600);
        }
        Give(b, page, sizeof(page));
        return;
      }
      BYTE inq[36] = {0x06, 0, 2, 2, 31};
      std::memcpy(inq + 8, "KELP    ", 8);
      std::memcpy(inq + 16, "NetScan 4520    ", 16);
      std::memcpy(inq + 32, "1.00", 4);
      Give(b, inq, sizeof(inq));
      return;
    }
    case 0x03: {  // request sense
      BYTE sense[18] = {0x70};
      Give(b, sense, sizeof(sense));
      return;
    }
    case 0x15:  // mode select: the feeder and transfer-mode pages are kept
      if (data) {
        std::memcpy(sim.mode, data, asked < sizeof(sim.mode) ? asked : sizeof(sim.mode));
        if (asked >= 12 && data[4] == 0x26) sim.feeder_byte = data[6];
      }
      return;
    case 0x1A:  // mode sense
      Give(b, sim.mode, sizeof(sim.mode));
      return;
    case 0x1C: {  // receive diagnostic
      BYTE diag[16] = {0};
      Give(b, diag, sizeof(diag));
      return;
    }
    case 0x24: {  // set window: a new window ends any page in progress
      const DWORD n = Be(c + 6, 3);
      if (n > sizeof(sim.raw_window) || (n && !data)) {
        Check(b, 0x1A, 0);
        return;
      }
      sim.raw_window_length = n;
      if (n) std::memcpy(sim.raw_window, data, n);
      sim.page.active = false;
      sim.win = Window();
      if (n < 64) return;  // kept, but no window to scan
      Window& w = sim.win;
      w.xres = Be(data + 10, 2);
      w.yres = Be(data + 12, 2);
      w.left = Be(data + 14, 4);
      w.top = Be(data + 18, 4);
      w.width = Be(data + 22, 4);
      w.length = Be(data + 26, 4);
      w.composition = data[33];
      w.bits = data[34];
      w.byte37 = data[37];
      w.byte50 = data[50];
      w.byte60 = data[60];
      const bool known = w.bits == 1 || w.bits == 3 || w.bits == 8 || w.bits == 24;
      if (!known || w.xres == 0 || w.yres == 0 || w.width == 0 || w.width > 60000 || w.length > 60000) {
        sim.win = Window();
        Check(b, 0x26, 0);  // invalid field in the parameter list
      }
      return;
    }
    case 0x25:  // get window
      Give(b, sim.raw_window, sim.raw_window_length);
      return;
    case 0x28: {  // read
      const DWORD type = c[2];
      if (type == 0x00 && sim.win.xres) {
        ReadImage(b, asked, data, GetU32(b, kOffDirection) == kDirInWait);
        return;
      }
      const Window& w = sim.win;
      const KtwSimDevice& d = sim.dev;
      if (type == 0x81) {  // the document's size
        if (sim.dev.pending && GetU32(b, kOffDirection) == kDirInWait) {
          --sim.dev.pending;
          b[kOffRequestStatus] = kReqPending;
          PutU32(b, kOffDataLength, 0);
          return;
        }
        BYTE size[18] = {};
        const unsigned long long left = static_cast<unsigned long long>(d.doc_left) * w.xres / 254;
        PutBe(size, 4, left > w.left ? static_cast<DWORD>(left - w.left) : 0);
        PutBe(size + 4, 4, static_cast<DWORD>(static_cast<unsigned long long>(d.doc_width) * w.xres / 254));
        PutBe(size + 8, 4, static_cast<DWORD>(static_cast<unsigned long long>(d.doc_length) * w.yres / 254));
        if (connection == 2) {
          std::memset(size, 0, sizeof(size));
          size[8] = d.doc_code;
        }
        Give(b, size, connection == 2 ? 18 : 12);
        return;
      }
      if (type == 0x84) {  // lines of the page in the feeder
        BYTE lines[4];
        PutBe(lines, 4, SheetLines(w, d));
        Give(b, lines, 4);
        return;
      }
      if (type == 0x86) {  // switches: bit 0 no paper in the feeder
        const BYTE sw = d.sheets && sim.pages_started >= d.sheets ? 1 : 0;
        Give(b, &sw, 1);
        return;
      }
      if (type == 0x95) {  // data status: bit 0 ready, bit 1 the job ended
        BYTE st = sim.dev.job_ended ? 2 : 0;
        if (sim.dev.pending)
          --sim.dev.pending;
        else
          st |= 1;
        Give(b, &st, 1);
        return;
      }
      // Image data without a window, and any other data type: a ramp of bytes.
      const DWORD n = clen == 10 ? Be(c + 6, 3) : 0;
      const DWORD give = n < asked ? n : asked;
      if (data)
        for (DWORD i = 0; i < give; ++i) data[i] = static_cast<BYTE>(i);
      PutU32(b, kOffDataLength, give);
      return;
    }
    case 0x2A:  // send
      Send(b, c, asked, data);
      return;
    case 0x34: {  // get buffer status
      BYTE st[12] = {0, 10};
      Give(b, st, sizeof(st));
      return;
    }
    case 0xF0:
      sim.session = true;
      return;
    case 0xF1:
      sim.session = false;
      return;
    case 0xF2: {  // device information (F2) or device table (F2 00)
      BYTE info[192] = {};
      if (clen >= 2) {
        if (data) std::memcpy(info, data, asked < sizeof(info) ? asked : sizeof(info));
        for (int i = 0; i < 8; ++i) info[24 * i + 4] = 0x58, info[24 * i + 5] = 0x02;  // 600 dpi
      } else {
        std::memcpy(info, "KELP    NetScan 4520", 20);
        std::memcpy(info + 48, "1.00", 4);
        info[88] = sim.dev.flags;
        const DWORD limit = 9392128;  // the largest image in bytes
        std::memcpy(info + 128, &limit, 4);
      }
      Give(b, info, clen >= 2 ? 192 : 168);
      return;
    }
    case 0xF3: {
      BYTE word[2] = {0, static_cast<BYTE>(clen >= 2 ? c[1] : 0)};
      Give(b, word, 2);
      return;
    }
    case 0xF4: {  // panel status: state in sense byte 0
      BYTE st[4] = {1, 2, 3, 4};
      if (clen >= 2) Give(b, st, 4);
      b[kOffTargetStatus] = kTargetVendor;
      std::memset(b + kOffSense, 0, kSenseBytes);
      b[kOffSense] = 0;
      return;
    }
    case 0xF6:
      Give(b, sim.identification, sizeof(sim.identification));
      return;
    case 0xF7:
      Give(b, sim.language, 3);
      return;
    case 0xF9:
      return;
    default:
      Check(b, 0x20, 0);  // invalid operation code
      return;
  }
}

}  // namespace

KTW_EXPORT DWORD WINAPI SendCommand(BYTE* open_block, BYTE* request) {
  if (!request) return 1;
  Sim& sim = S();
  sim.log.emplace_back(request, request + kSize);
  if (!open_block || GetU32(request, kOffMagic) != kMagic || GetU32(request, kOffSize) != kSize ||
      request[kOffVersion] != kVersion || request[kOffCommandLength] == 0 ||
      request[kOffCommandLength] > kCommandBytes) {
    request[kOffRequestStatus] = 0xE0;  // refused: not a request block
    return 1;
  }
  if (sim.queue.empty()) {
    Run(request, open_block);
    return 0;
  }
  KtwSimAnswer& a = sim.queue.front();
  const DWORD asked = GetU32(request, kOffDataLength);
  if (a.run_command) Run(request, open_block);
  request[kOffRequestStatus] = a.request_status;
  request[kOffAdapterStatus] = a.adapter_status;
  request[kOffTargetStatus] = a.target_status;
  SetSense(request, a.asc, a.ascq, a.information);
  request[kOffSense] = a.sense0;
  request[kOffSenseLength] = a.sense_length;
  PutU32(
      request, kOffDataLength,
      a.moved < 0 ? (a.run_command ? GetU32(request, kOffDataLength) : asked) : static_cast<DWORD>(a.moved));
  if (a.repeat <= 1)
    sim.queue.pop_front();
  else
    --a.repeat;
  return 0;
}

KTW_EXPORT void WINAPI KtwSimReset() {
  Sim& sim = S();
  sim.queue.clear();
  sim.log.clear();
  sim.sends.clear();
  sim.dev = kDefaultDevice;
  sim.raw_window_length = 0;
  sim.win = Window();
  sim.feeder_byte = 0;
  sim.session = false;
  sim.page = Page();
  sim.pages_started = 0;
  std::memcpy(sim.language, "en", 3);
  std::strcpy(sim.identification, "KELP network scanner");
}

KTW_EXPORT void WINAPI KtwSimQueue(const KtwSimAnswer* answer) {
  if (answer) S().queue.push_back(*answer);
}

KTW_EXPORT DWORD WINAPI KtwSimCount() { return static_cast<DWORD>(S().log.size()); }

KTW_EXPORT BOOL WINAPI KtwSimRequest(DWORD index, BYTE* block) {
  if (!block || index >= S().log.size()) return FALSE;
  std::memcpy(block, S().log[index].data(), kSize);
  return TRUE;
}

KTW_EXPORT void WINAPI KtwSimSetLanguage(const char* code) {
  if (code) std::memcpy(S().language, code, 3);
}

KTW_EXPORT void WINAPI KtwSimSetIdentification(const char* text) {
  if (!text) return;
  std::strncpy(S().identification, text, sizeof(S().identification) - 1);
}

KTW_EXPORT void WINAPI KtwSimGetDevice(KtwSimDevice* device) {
  if (device) *device = S().dev;
}

KTW_EXPORT void WINAPI KtwSimSetDevice(KtwSimDevice* device) {
  if (device) S().dev = *device;
}

KTW_EXPORT BOOL WINAPI KtwSimGetSend(DWORD index, KtwSimSend* send) {
  if (!send || index >= S().sends.size()) return FALSE;
  *send = S().sends[index];
  return TRUE;
}

KTW_EXPORT DWORD WINAPI KtwSimPagesStarted() { return S().pages_started; }
