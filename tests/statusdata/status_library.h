// A sandbox with the built status-data library installed and loaded, so that
// its resources (status strings, pictures, version) are there, and helpers
// that build printer-information records and containers.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "statusdata/library_state.h"
#include "statusdata/prn_info.h"
#include "statusdata/query_node.h"
#include "tests/support/build_paths.h"
#include "tests/support/sandbox_test.h"
#include "tests/support/wide_text.h"

namespace statustest {

// This fixture copies the built library into the sandbox, loads it from there and points the
// library's global module handle at it with English selected. Tests then build records and wrap
// them in containers, and the fixture owns both until teardown. Containers store pointers to
// records, so a record can still be changed after it has been wrapped.
class StatusLibraryTest : public kelptest::SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
#if defined(_WIN32)
    std::ifstream in(kelptest::BinaryDir() + "/bin/Quodat64.dll", std::ios::binary);
#else
    std::ifstream in(kelptest::BinaryDir() + "/bin/Quodat64.so", std::ios::binary);
#endif
    PutFile(kPath, std::string(std::istreambuf_iterator<char>(in), {}));
    module_ = LoadLibraryW(kelptest::Wide(kPath));
    ASSERT_NE(module_, nullptr);
    quodat::ModuleHandle = module_;
    quodat::SelectLanguage(0x0409);
  }
  void TearDown() override {
    // This releases what hangs off each record; the records themselves go with records_.
    for (auto& r : records_) quodat::ResInfoFreeAll(r.get());
    for (auto* n : nodes_) quodat::NodeFreeTree(n);
    quodat::ModuleHandle = nullptr;
    quodat::SelectLanguage(0x0400);
    // TearDown also runs when SetUp stopped at its assertion, and then there is no module to free.
    if (module_) FreeLibrary(module_);
    SandboxTest::TearDown();
  }

  quodat::PrnInfoEx* Record() {
    // Each record is allocated on its own, so returned pointers stay valid while the vector grows.
    records_.push_back(std::make_unique<quodat::PrnInfoEx>());
    records_.back()->version = 404;
    return records_.back().get();
  }
  quodat::PrnInfoEx* Printer(std::initializer_list<uint32_t> codes,
                             std::initializer_list<uint16_t> options = {}) {
    quodat::PrnInfoEx* r = Record();
    for (uint32_t c : codes) quodat::ResInfoAddEngineStatus(r, c, "");
    for (uint16_t o : options) quodat::ResInfoAddDeviceItem(r, o);
    return r;
  }
  // An information container: the kind's record as child `tag` and an empty
  // machine-wide record as child 2.
  quodat::PatQueryNode* Container(quodat::PrnInfoEx* rec, uint32_t tag = 1,
                                  quodat::PrnInfoEx* machine = nullptr) {
    auto* root = quodat::NodeCreate(quodat::kTagInformation, nullptr, 0);
    nodes_.push_back(root);
    if (!machine) machine = Record();
    // The node's data is the pointer itself, sizeof rec bytes, not the record's contents.
    quodat::NodeLink(root, quodat::NodeCreate(tag, &rec, sizeof rec));
    // With tag 2 the caller's record already takes that place, so no second child 2 is added.
    if (tag != 2) quodat::NodeLink(root, quodat::NodeCreate(2, &machine, sizeof machine));
    return root;
  }
  quodat::PatQueryNode* Keep(quodat::PatQueryNode* n) {
    // The tree is freed in TearDown, so the test must not free it as well.
    nodes_.push_back(n);
    return n;
  }

  static constexpr const char16_t* kPath = u"C:\\Program Files\\Monitor\\Quodat64.dll";
  HMODULE module_ = nullptr;
  std::vector<std::unique_ptr<quodat::PrnInfoEx>> records_;
  std::vector<quodat::PatQueryNode*> nodes_;
};

template <class Item>
std::vector<const Item*> Items(const void* head) {
  std::vector<const Item*> out;
  // A null head gives an empty result. The pointers belong to the list.
  for (auto* i = static_cast<const Item*>(head); i; i = reinterpret_cast<const Item*>(i->next))
    out.push_back(i);
  return out;
}

}  // namespace statustest
