// PJL query texts and the containers they travel in.
#include <gtest/gtest.h>

#include "statusdata/pjl_reply.h"
#include "statusdata/status_errors.h"
#include "tests/statusdata/status_library.h"

using namespace quodat;
using statustest::StatusLibraryTest;

// Creates query containers from a record and request flags, then reads back the PJL text and
// device-ID nodes linked under the root. The expected texts are put together from the same head,
// inquiry blocks and tail, so a case shows only what its flags add. The later tests cover the size
// limit of the text and the rules for linking nodes.
KELP_API LPVOID WINAPI PatCreateQueryInfo(LPVOID, BYTE, DWORD);
KELP_API LPVOID WINAPI PatCreateEmulUniqQueryInfo(LPVOID, BYTE, DWORD, DWORD);

namespace {
// The escape sequence is PJL's universal exit, which must frame the job at both ends.
const std::string kHead = "\x1b%-12345X@PJL\r\n";
const std::string kTail = "\x1b%-12345X";
std::string Text(const PatQueryNode* root) {
  const PatQueryNode* t = NodeChild(root, kTagPjlText);
  return t ? std::string(NodeText(t)) : std::string("<none>");
}
// One tray takes four inquiries. The empty last part asks for the bare name, so INTRAY1 gives
// INTRAY1SIZE, INTRAY1QUANT, INTRAY1MEDIA and INTRAY1.
std::string Block(const char* name) {
  std::string n = name, b;
  for (const char* part : {"SIZE", "QUANT", "MEDIA", ""}) b += "@PJL INQUIRE " + n + part + "\r\n";
  return b;
}
const std::string kCovers =
    "@PJL INQUIRE FRONTCOVERPRINTTRAY\r\n@PJL INQUIRE SLIPSHEETPRINTTRAY\r\n@PJL INQUIRE "
    "BACKCOVERPRINTTRAY\r\n";
const std::string kBypass =
    "@PJL INQUIRE INTRAYMSIZE\r\n@PJL INQUIRE INTRAYMMEDIA\r\n@PJL INQUIRE INTRAYMULTI\r\n";
}  // namespace

TEST_F(StatusLibraryTest, QueryTextsByRequestFlags) {
  PrnInfoEx* plain = Record();
  PrnInfoEx* trays = Record();
  ResInfoEnsureTray(trays, 11);
  ResInfoEnsureTray(trays, 1);
  // Flag 8 asks about the trays in the record, here 11 and 1, and falls back to INTRAY1 and
  // INTRAY2 when it lists none. Flag 2 alone gives a device-ID node without text, and flags of 0
  // still give a root.
  struct Case {
    DWORD flags;
    PrnInfoEx* rec;
    bool device_id;
    std::string text;
  } cases[] = {
      {0x10, plain, false, kHead + "@PJL INFO OUTBINSTATUS\r\n" + kTail},
      {2, plain, true, "<none>"},
      {0x400 | 4, plain, true, kHead + "@PJL INFO CONFIG\r\n" + kTail},
      {8, trays, false, kHead + kCovers + Block("INTRAYLCT") + kBypass + kTail},
      {8, plain, false, kHead + kCovers + Block("INTRAY1") + Block("INTRAY2") + kTail},
      {0, plain, false, "<none>"},
  };
  for (const Case& c : cases) {
    auto* root = Keep(static_cast<PatQueryNode*>(PatCreateQueryInfo(c.rec, 2, c.flags)));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(root->tag, kTagQuery);
    EXPECT_EQ(NodeChild(root, kTagDeviceId) != nullptr, c.device_id) << c.flags;
    EXPECT_EQ(Text(root), c.text) << c.flags;
    if (const PatQueryNode* t = NodeChild(root, kTagPjlText)) {
      // The stored length counts the terminating zero.
      EXPECT_EQ(t->data_length, c.text.size() + 1);
    }
  }
  EXPECT_EQ(PatCreateQueryInfo(plain, 3, 0x10), nullptr);
  EXPECT_EQ(GetLastError(), kErrParam);
  plain->version = 403;
  EXPECT_EQ(PatCreateQueryInfo(plain, 2, 0x10), nullptr);
  EXPECT_EQ(GetLastError(), kErrParam);

  // The record still has version 403, which the plain query has just refused; this call accepts
  // it. It does insist on 15, as the refusal of 14 shows.
  auto* emul = Keep(static_cast<PatQueryNode*>(PatCreateEmulUniqQueryInfo(plain, 2, 15, 0)));
  ASSERT_NE(emul, nullptr);
  EXPECT_EQ(Text(emul), kHead + "@PJL INFO KELP\r\n" + kTail);
  EXPECT_EQ(PatCreateEmulUniqQueryInfo(plain, 2, 14, 0), nullptr);
  EXPECT_EQ(GetLastError(), kErrParam);
}

TEST_F(StatusLibraryTest, QueryTextStaysWithinItsLimit) {
  PrnInfoEx* many = Record();
  // One INTRAY1 block is 102 characters, so 200 of them would come to 20400 without a limit.
  for (int i = 0; i < 200; ++i) {
    auto* t = static_cast<TrayItem*>(ResInfoAppendItem(many, InfoList::TrayInfo, sizeof(TrayItem)));
    t->tray = 3;
  }
  auto* root = Keep(static_cast<PatQueryNode*>(PatCreateQueryInfo(many, 2, 8 | 0x10)));
  ASSERT_NE(root, nullptr);
  std::string text = Text(root);
  EXPECT_LE(text.size() + 1, kMaxQueryText);
  // The 24 characters before the tail are the OUTBINSTATUS line. Tray inquiries may be dropped to
  // fit, but a later request and the closing sequence must still be there.
  EXPECT_EQ(text.substr(text.size() - kTail.size() - 24), "@PJL INFO OUTBINSTATUS\r\n" + kTail);
}

TEST(QueryNodes, LinkingRules) {
  PatQueryNode* root = NodeCreate(kTagQuery, nullptr, 0);
  PatQueryNode* a = NodeCreate(kTagDeviceId, nullptr, 0);
  PatQueryNode* b = NodeCreate(kTagPjlText, "x", 2);
  EXPECT_TRUE(NodeLink(root, a));
  EXPECT_TRUE(NodeLink(root, b));
  // A node can have one place only; linking it again could turn the sibling chain into a loop.
  EXPECT_FALSE(NodeLink(root, a)) << "already linked";
  EXPECT_EQ(root->first_child, a);
  EXPECT_EQ(root->last_child, b);
  EXPECT_EQ(a->next_sibling, b);
  EXPECT_EQ(NodeChild(root, kTagPjlText), b);
  // A data length beyond the node's block is cut to the block.
  b->data_length = 100000;
  // The block may be larger than the bytes asked for, so the expected length is worked out from
  // GlobalSize and not taken as 2.
  EXPECT_EQ(NodeDataLength(b), GlobalSize(b) - sizeof(PatQueryNode));
  // Freeing the root also frees the linked children, so a and b must not be freed on their own.
  NodeFreeTree(root);
}
