// PJL query texts: the device-ID request and the INFO and INQUIRE lines the
// request flags ask for, between two universal-exit sequences.
#include <string>

#include "statusdata/pjl_reply.h"
#include "statusdata/status_errors.h"

namespace quodat {
namespace {

// Builds query texts and links them as nodes under the caller's root. A text opens with the exit
// sequence and a bare @PJL line, gathers its request lines and closes with the exit sequence
// again. The device ID is asked for by a node of its own, without text.
constexpr char kUel[] = "\x1b%-12345X";
constexpr char kHead[] = "\x1b%-12345X@PJL\r\n";

// The empty part asks for the bare name, whose answer TrayLock reads as the lock state. Tray 1 has
// its own names and no QUANT line. An unknown tray yields an empty block.
std::string TrayBlock(uint16_t tray) {
  const char* name = nullptr;
  switch (tray) {
    case 3:
      name = "INTRAY1";
      break;
    case 4:
      name = "INTRAY2";
      break;
    case 5:
      name = "INTRAY3";
      break;
    case 6:
      name = "INTRAY4";
      break;
    case 11:
      name = "INTRAYLCT";
      break;
    case 1:
      return "@PJL INQUIRE INTRAYMSIZE\r\n@PJL INQUIRE INTRAYMMEDIA\r\n@PJL INQUIRE INTRAYMULTI\r\n";
    default:
      return {};
  }
  std::string n = name, b;
  for (const char* part : {"SIZE", "QUANT", "MEDIA", ""}) b += "@PJL INQUIRE " + n + part + "\r\n";
  return b;
}

DWORD AddText(PatQueryNode* root, const std::string& text) {
  PatQueryNode* node = NodeCreate(kTagPjlText, text.c_str(), static_cast<uint32_t>(text.size() + 1));
  if (!node) return kErrMemory;
  NodeLink(root, node);
  return kOk;
}

}  // namespace

DWORD ResBuildQueryText(uint32_t flags, const PrnInfoEx* info, PatQueryNode* root) {
  if (!info || !root || info->version < kMinRecordVersion) return kErrParam;
  if (flags & (2 | 0x80000 | 0x400)) {
    PatQueryNode* id = NodeCreate(kTagDeviceId, nullptr, 0);
    if (!id) return kErrMemory;
    NodeLink(root, id);
  }
  std::string text = kHead;
  bool lines = false;
  if (flags & (4 | 0x100 | 0x20000)) text += "@PJL INFO CONFIG\r\n", lines = true;
  // Room kept for the bin line and the closing sequence.
  const size_t tail = sizeof("@PJL INFO OUTBINSTATUS\r\n") - 1 + sizeof(kUel) - 1;
  if (flags & 8) {
    text +=
        "@PJL INQUIRE FRONTCOVERPRINTTRAY\r\n@PJL INQUIRE SLIPSHEETPRINTTRAY\r\n"
        "@PJL INQUIRE BACKCOVERPRINTTRAY\r\n";
    lines = true;
    auto add = [&](uint16_t tray) {
      std::string b = TrayBlock(tray);
      // A block goes in whole or not at all. The 1 is for the NUL, and tail keeps room so that the
      // lines added later still fit the limit.
      if (text.size() + b.size() + tail + 1 > kMaxQueryText) return false;  // the rest would not fit
      text += b;
      return true;
    };
    if (!info->pTrayInfo) {
      // Without a tray list the first two trays are asked for; tray 4 is tried only if tray 3
      // fitted.
      add(3) && add(4);
    } else {
      int n = 0;
      // The limit of 256 items also ends the walk on a list that loops.
      for (auto* t = static_cast<const TrayItem*>(info->pTrayInfo); t && n < 256;
           t = reinterpret_cast<const TrayItem*>(t->next), ++n)
        if (!add(t->tray)) break;
    }
  }
  if (flags & 0x10) text += "@PJL INFO OUTBINSTATUS\r\n", lines = true;
  // Flags that ask only for the device ID end here, with no text node added.
  if (!lines) return kOk;
  text += kUel;
  return AddText(root, text);
}

DWORD ResBuildEmulUniqQuery(PatQueryNode* root) {
  return AddText(root, std::string(kHead) + "@PJL INFO KELP\r\n" + kUel);
}

}  // namespace quodat
