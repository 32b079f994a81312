// "kelphost scan": plays the scanner's data source. It installs the scanner
// library with the stand-ins of its outside modules (the network transport
// with its simulated scanner, the profile module and the scan-control
// library) in the sandbox, scans one page through the sco exports and writes
// it as a bitmap file (and, when asked, as a PNG image too).

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/sandbox.h"
#include "scanner/object/sco_exports.h"
#include "standins/scan_profile/scan_profile_sim.h"
#include "tools/kelphost/arguments.h"
#include "tools/kelphost/commands.h"
#include "tools/kelphost/png_file.h"
#include "tools/kelphost/sandbox_files.h"
#include "tools/kelphost/scan_arguments.h"
#include "tools/stream/png_rows.h"

namespace fs = std::filesystem;

namespace kelphost {
namespace {

const char16_t kFolder[] = u"C:\\Program Files\\KELP Scan";
const char kFolderA[] = "C:\\Program Files\\KELP Scan";
constexpr DWORD kMaxCalls = 1000000;

// The file a path names, as the system resolves it when the file is
// written: links followed (a link to a file not yet there included), "." and
// ".." taken out.
fs::path Resolved(const fs::path& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  // A link that names no file yet still names where a write lands.
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
    const fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  const fs::path canonical = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : canonical;
}

// Two spellings of one file: the same file already (a hard link too), or the
// same once resolved.
bool NameOneFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec) && !ec) return true;
  return Resolved(a) == Resolved(b);
}

// The colour modes the profile module offers.
constexpr const char* kModes[] = {"Text", "Halftone", "Gray", "EightColour", "Colour"};

// A library put into the sandbox; a scan running on the same sandbox keeps
// the copy it has loaded.
bool Copy(const fs::path& from, const std::u16string& to) {
  const fs::path host = kelp::sandbox::HostPath(to);
  std::error_code ec;
  fs::create_directories(host.parent_path(), ec);
  if (!PutSandboxFile(from, host, ec)) {
    std::fprintf(stderr, "kelphost: cannot install %s (%s)\n", from.c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

HMODULE Load(const std::u16string& path) {
  HMODULE m = LoadLibraryW(reinterpret_cast<LPCWSTR>(path.c_str()));
  if (!m) std::fprintf(stderr, "kelphost: cannot load %s\n", std::string(path.begin(), path.end()).c_str());
  return m;
}

template <typename Fn>
Fn Proc(HMODULE m, const char* name) {
  return GetProcAddressAs<Fn>(m, name);
}

// The layout of a DIB the picture is made from: its size and resolution go
// to `pic` (its pixels stay empty). False when the DIB is not one this reads.
struct DibLayout {
  DWORD bits = 0, colours = 0;
  size_t row = 0;
  const BYTE* palette = nullptr;
  const BYTE* rows = nullptr;
};

bool ReadDibLayout(const BYTE* p, size_t size, Picture* pic, DibLayout* dib) {
  auto u32 = [&](size_t at) {
    return DWORD{p[at]} | DWORD{p[at + 1]} << 8 | DWORD{p[at + 2]} << 16 | DWORD{p[at + 3]} << 24;
  };
  if (size < 40 || u32(0) != 40) return false;
  const auto width = static_cast<LONG>(u32(4)), height = static_cast<LONG>(u32(8));
  const DWORD bits = p[14] | p[15] << 8, colours = u32(32);
  if (width <= 0 || height <= 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24) || colours > 256)
    return false;
  const size_t row = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  if (40 + 4ull * colours + row * height > size) return false;
  pic->width = static_cast<DWORD>(width);
  pic->height = static_cast<DWORD>(height);
  pic->dpi = static_cast<DWORD>((u32(24) * 254 + 5000) / 10000);
  *dib = DibLayout{bits, colours, row, p + 40, p + 40 + 4 * colours};
  return true;
}

bool ReadDibShape(const BYTE* p, size_t size, Picture* pic) {
  DibLayout dib;
  return ReadDibLayout(p, size, pic, &dib);
}

// A DIB written as a PNG file row by row, top line first: the picture takes
// the memory of one row beside the DIB, however large the scan. It is
// compressed for speed (a scan's picture is looked at, not kept small).
// False when the DIB is not one this reads or the file cannot be written.
bool WriteDibPng(const BYTE* p, size_t size, const std::string& path, Picture* pic) {
  DibLayout dib;
  if (!ReadDibLayout(p, size, pic, &dib)) return false;
  const DWORD bits = dib.bits, colours = dib.colours;
  const size_t row = dib.row;
  const BYTE* palette = dib.palette;
  const BYTE* rows = dib.rows;
  const auto width = static_cast<LONG>(pic->width), height = static_cast<LONG>(pic->height);
  kelpstream::PngRows png;
  png.PreferSpeed();
  if (bits != 24) {
    // A palette picture stays one: its rows go as they are, each index
    // past the DIB's colours showing the first colour.
    uint8_t entries[3 * 256];
    const int all = 1 << bits;
    for (int i = 0; i < all; ++i) {
      const DWORD c = static_cast<DWORD>(i) < colours ? static_cast<DWORD>(i) : 0;
      entries[3 * i] = colours ? palette[4 * c + 2] : 0;
      entries[3 * i + 1] = colours ? palette[4 * c + 1] : 0;
      entries[3 * i + 2] = colours ? palette[4 * c] : 0;
    }
    if (!png.OpenIndexed(path, pic->width, pic->height, pic->dpi, static_cast<int>(bits), entries, all,
                         nullptr))
      return false;
    // The bits past the last pixel of a row are left as they are: no pixel.
    for (LONG y = 0; y < height; ++y)
      if (!png.Row(rows + row * static_cast<size_t>(height - 1 - y))) return false;
    return png.Finish(nullptr);
  }
  if (!png.Open(path, pic->width, pic->height, pic->dpi, nullptr)) return false;
  std::vector<BYTE> line(3ull * width);
  for (LONG y = 0; y < height; ++y) {
    const BYTE* r = rows + row * static_cast<size_t>(height - 1 - y);
    BYTE* out = line.data();
    for (LONG x = 0; x < width; ++x) {
      out[3 * x] = r[3 * x + 2];
      out[3 * x + 1] = r[3 * x + 1];
      out[3 * x + 2] = r[3 * x];
    }
    if (!png.Row(line.data())) return false;
  }
  return png.Finish(nullptr);
}

// The bitmap file: its 14-byte head and the DIB as it stands (no copy of
// the DIB), written a mebibyte at a time. The kernel sizes the blocks of the
// file's cache by the write: writes of 2 MiB and more took blocks of 2 MiB,
// which on the machine measured came from memory its host had taken back
// and made the write ten times slower than a `cp` of the same file; pieces
// of 1 MiB write at the speed of `cp` (docs/speed.md).
constexpr size_t kWritePiece = size_t{1} << 20;

bool WriteBitmap(const std::string& path, const BYTE* dib, size_t size) {
  DWORD colours = 0;
  std::memcpy(&colours, dib + 32, 4);
  BYTE head[14] = {'B', 'M'};
  const DWORD total = static_cast<DWORD>(14 + size), offset = 14 + 40 + 4 * colours;
  std::memcpy(head + 2, &total, 4);
  std::memcpy(head + 10, &offset, 4);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // `done` bytes of the file, head and DIB one after the other, are written.
  const size_t all = sizeof(head) + size;
  size_t done = 0;
  bool ok = true;
  while (ok && done < all) {
    iovec parts[2];
    int n = 0;
    size_t want = std::min(kWritePiece, all - done);
    if (done < sizeof(head)) {
      const size_t h = std::min(sizeof(head) - done, want);
      parts[n++] = {head + done, h};
      want -= h;
      if (want) parts[n++] = {const_cast<BYTE*>(dib), want};
    } else {
      parts[n++] = {const_cast<BYTE*>(dib) + (done - sizeof(head)), want};
    }
    const ssize_t wrote = ::writev(fd, parts, n);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(wrote);
  }
  return ::close(fd) == 0 && ok;
}

// Calls an image export until it stops answering continue codes.
template <typename Call>
DWORD Drive(Call call, DWORD* last_progress) {
  for (DWORD n = 0; n < kMaxCalls; ++n) {
    DWORD progress = 0;
    const DWORD rc = call(&progress);
    *last_progress = progress;
    const auto v = static_cast<INT>(rc);
    if (v >= 0 || v < -5) return rc;
  }
  return 0xFFFFFFFF;
}

}  // namespace

int RunScan(const Options& opt) {
  // MODE: one of kModes; AREA: A3, A4, A5, Letter, or WIDTHxLENGTH[+LEFT+TOP]
  // in millimetres; --vendor: the scanner's vendor command set. Writes
  // FILE.bmp and, with --png, the picture of the scan as a PNG file.
  Arguments args;
  if (!ParseArguments("scan", opt.args,
                      {{"--mode", "--area", "--dpi", "--out", "--png"},
                       {"--vendor"},
                       0,
                       0,
                       "[--mode MODE] [--area AREA] [--dpi DPI] [--vendor] --out FILE.bmp [--png FILE.png]"},
                      &args))
    return kBadArguments;
  const std::string out = args.Flag("--out", "");
  const std::string png = args.Flag("--png", "");
  const std::string mode = args.Flag("--mode", "Colour");
  const std::string area_text = args.Flag("--area", "A4");
  DWORD dpi = 0;
  KtwScanArea area{};
  std::string why;
  if (out.empty()) return BadArgument("scan: --out FILE.bmp is missing");
  std::error_code ec;
  if (fs::is_directory(out, ec)) return BadArgument("scan: --out takes a file name, not the folder " + out);
  if (args.Has("--png") && (png.empty() || fs::is_directory(png, ec)))
    return BadArgument("scan: --png takes a file name, not " + (png.empty() ? std::string("nothing") : png));
  if (!png.empty() && NameOneFile(png, out))
    return BadArgument("scan: --png and --out name the same file " + out);
  if (std::find(std::begin(kModes), std::end(kModes), mode) == std::end(kModes))
    return BadArgument("scan: no mode " + mode + " (Text, Halftone, Gray, EightColour or Colour)");
  if (!ParseScanArea(area_text, &area, &why)) return BadArgument(why);
  if (args.Has("--dpi") && !ParseScanDpi(args.Flag("--dpi", ""), &dpi, &why)) return BadArgument(why);
  if (!kelp::sandbox::SetRoot(opt.sandbox)) {
    std::fprintf(stderr, "kelphost: cannot use %s as the sandbox\n", opt.sandbox.c_str());
    return 1;
  }
  const fs::path bin(opt.bin_dir), standins = bin / ".." / "standins";
  const std::u16string folder(kFolder);
  if (!Copy(bin / "LyraScan.so", folder + u"\\LyraScan.dll") ||
      !Copy(standins / "KTWnetwork.so", folder + u"\\KTWnetwork.dll") ||
      !Copy(standins / "KTWprofile.so", folder + u"\\KTWprofile.dll") ||
      !Copy(standins / "KTWlibc.so", folder + u"\\ScanCtrl\\KTWlibc.dll"))
    return 1;
  HMODULE lyra = Load(folder + u"\\LyraScan.dll");
  HMODULE transport = Load(folder + u"\\KTWnetwork.dll");
  HMODULE profile = Load(folder + u"\\KTWprofile.dll");
  if (!lyra || !transport || !profile) return 1;

  auto init = Proc<decltype(&scoInitScannerObject)>(lyra, "scoInitScannerObject");
  auto open = Proc<decltype(&scoOpen)>(lyra, "scoOpen");
  auto select = Proc<decltype(&scoSelectMode)>(lyra, "scoSelectMode");
  auto set_area = Proc<decltype(&scoSetScanArea)>(lyra, "scoSetScanArea");
  auto start = Proc<decltype(&scoStartJob)>(lyra, "scoStartJob");
  auto size = Proc<decltype(&scoGetImageSize)>(lyra, "scoGetImageSize");
  auto dib = Proc<decltype(&scoGetImageDIB)>(lyra, "scoGetImageDIB");
  auto end = Proc<decltype(&scoEndJob)>(lyra, "scoEndJob");
  auto close = Proc<decltype(&scoClose)>(lyra, "scoClose");
  auto discard = Proc<decltype(&scoDiscardScannerObject)>(lyra, "scoDiscardScannerObject");
  auto get_settings = Proc<KtwProfileSettingsFn>(profile, "KtwProfileGetSettings");
  auto set_settings = Proc<KtwProfileSettingsFn>(profile, "KtwProfileSetSettings");
  if (!init || !open || !select || !set_area || !start || !size || !dib || !end || !close || !discard ||
      !get_settings || !set_settings) {
    std::fputs("kelphost: the scanner library or a stand-in lacks an entry point\n", stderr);
    return 1;
  }

  int rc = 1;
  HGLOBAL image = nullptr;
  DWORD status = init(kFolderA, profile, transport, transport, transport);
  BYTE open_block[608] = {};
  const DWORD connection = args.Has("--vendor") ? 2 : 0;
  std::memcpy(open_block + 4, &connection, 4);
  std::strcpy(reinterpret_cast<char*>(open_block + 24), "kelphost");
  if (status == 0) status = open(open_block, 1);
  if (status == 0) status = select(reinterpret_cast<ULONG_PTR>(mode.c_str()));
  if (status == 0)
    status = set_area(reinterpret_cast<ULONG_PTR>(area_text.c_str()), reinterpret_cast<ULONG_PTR>(&area));
  // The area holds a pixel at the resolution in force (the mode's, or the
  // one asked for), or the scan is refused as the arguments' fault.
  bool pixel = true;
  if (status == 0) {
    KtwScanSettings s{};
    get_settings(&s);
    if (dpi) {
      s.x_dpi = s.y_dpi = dpi;
      set_settings(&s);
    }
    pixel = ScanAreaHoldsAPixel(area, s.x_dpi, s.y_dpi, &why);
  }
  ScnImageFrame frame{};
  DWORD progress = 0;
  if (!pixel) rc = BadArgument(why);
  if (status == 0 && pixel) status = start();
  if (status == 0 && pixel) status = Drive([&](DWORD* p) { return size(&frame, p); }, &progress);
  if (status == 0 && pixel) status = Drive([&](DWORD* p) { return dib(&image, 0, p); }, &progress);
  if (status != 0) {
    std::fprintf(stderr, "kelphost: scan: the scan failed with status 0x%X\n", status);
  } else if (image) {
    const SIZE_T bytes = GlobalSize(image);
    const auto* p = static_cast<const BYTE*>(GlobalLock(image));
    Picture pic;
    // The bitmap file is written while the picture is compressed: both only
    // read the DIB.
    bool bitmap = false;
    std::thread writer;
    if (p && !png.empty()) writer = std::thread([&] { bitmap = WriteBitmap(out, p, bytes); });
    const bool picture = p && (png.empty() ? ReadDibShape(p, bytes, &pic) : WriteDibPng(p, bytes, png, &pic));
    if (writer.joinable())
      writer.join();
    else if (p)
      bitmap = WriteBitmap(out, p, bytes);
    if (p && !bitmap && picture && !png.empty()) fs::remove(png, ec);  // no picture without its bitmap
    if (!p) {
      std::fputs("kelphost: scan: the scanner library delivered no image\n", stderr);
    } else if (!bitmap) {
      std::fprintf(stderr, "kelphost: scan: cannot write %s\n", out.c_str());
    } else if (!picture) {
      std::fprintf(stderr, "kelphost: scan: the image is no DIB this reads%s\n",
                   png.empty() ? "" : (", or " + png + " cannot be written").c_str());
    } else {
      std::printf("scanned %s, %s at %u dpi: %u x %u pixels (%u bits per pixel), %s connection\n",
                  area_text.c_str(), mode.c_str(), pic.dpi, pic.width, pic.height, p[14] | p[15] << 8,
                  connection == 2 ? "vendor" : "standard");
      if (png.empty())
        std::printf("wrote %s\n", out.c_str());
      else
        std::printf("wrote %s and %s\n", out.c_str(), png.c_str());
      rc = 0;
    }
    GlobalUnlock(image);
    GlobalFree(image);
  }
  end();
  close();
  discard();
  FreeLibrary(profile);
  FreeLibrary(transport);
  FreeLibrary(lyra);
  return rc;
}

}  // namespace kelphost
