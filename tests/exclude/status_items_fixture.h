// Status items through KELPDrvGetStatus / KELPDrvSetStatus on a session of
// the sample printer: records, a capability table the test fills, and the
// sample description with extra option blocks.
#pragma once

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/context/driver_context.h"
#include "common/description/desc_lookups.h"
#include "common/names/driver_files.h"
#include "common/tables/size_constants.h"
#include "exclude/status/status_families.h"
#include "exclude/status/status_session.h"
#include "tests/exclude/query_session_fixture.h"
#include "tests/support/build_paths.h"

namespace kelptest {

using Record = std::vector<BYTE>;

inline Record MakeRecord(DWORD revision, DWORD value, DWORD bytes = kStatRecordSize) {
  Record r(bytes, 0);
  std::memcpy(r.data(), &revision, 4);
  std::memcpy(r.data() + 4, &value, 4);
  return r;
}

inline void Put32(Record& r, UINT offset, DWORD v) { std::memcpy(r.data() + offset, &v, 4); }
inline void Put16(Record& r, UINT offset, SHORT v) { std::memcpy(r.data() + offset, &v, 2); }
inline DWORD Get32(const Record& r, UINT offset) {
  DWORD v = 0;
  std::memcpy(&v, r.data() + offset, 4);
  return v;
}
inline SHORT Get16(const Record& r, UINT offset) {
  SHORT v = 0;
  std::memcpy(&v, r.data() + offset, 2);
  return v;
}

// The sample description with the colour adjustment options a colour model
// describes (numbers, so that any value in range is allowed; the sample
// itself gives the brightness and the colour balance their range).
constexpr char kColourOptions[] =
    "*OpenUI *KPD_kdmAdjustMode: Numeric\n*NumericValue AdjustMode: 1 \"1 0 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmAdjustMode\n"
    "*OpenUI *KPD_kdmAdjustObject: Numeric\n*NumericValue AdjustObject: 1 \"1 0 0 2 1 0\"\n"
    "*CloseUI: *KPD_kdmAdjustObject\n"
    "*OpenUI *KPD_kdmColorMode: Numeric\n*NumericValue ColorMode: 1 \"1 0 0 255 1 0\"\n"
    "*CloseUI: *KPD_kdmColorMode\n"
    "*OpenUI *KPD_kdmPlaneUseCMYKCyan: Numeric\n*NumericValue Cyan: 1 \"1 1 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmPlaneUseCMYKCyan\n"
    "*OpenUI *KPD_kdmPlaneUseCMYKMagenta: Numeric\n*NumericValue Magenta: 1 \"1 1 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmPlaneUseCMYKMagenta\n"
    "*OpenUI *KPD_kdmPlaneUseCMYKYellow: Numeric\n*NumericValue Yellow: 1 \"1 1 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmPlaneUseCMYKYellow\n"
    "*OpenUI *KPD_kdmPlaneUseCMYKBlack: Numeric\n*NumericValue Black: 1 \"1 1 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmPlaneUseCMYKBlack\n"
    "*OpenUI *KPD_kdmColorMatching: Numeric\n*NumericValue Matching: 1 \"1 0 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmColorMatching\n"
    "*OpenUI *KPD_kdmTonerSave: Numeric\n*NumericValue TonerSave: 1 \"1 0 0 2 1 0\"\n"
    "*CloseUI: *KPD_kdmTonerSave\n"
    "*OpenUI *KPD_kdmActionProof: Numeric\n*NumericValue Proof: 1 \"1 0 0 1 1 0\"\n"
    "*CloseUI: *KPD_kdmActionProof\n";

class StatusItemsTest : public QuerySessionTest {
 protected:
  void SetUp() override {
    QuerySessionTest::SetUp();
    saved_ = StatServices();
    StatServices().capability = [](StatusSessionView*, DWORD id, void* buffer, DWORD size) -> LONG {
      auto it = Caps().find(id);
      if (it == Caps().end()) return -1;
      if (id == 61 && buffer && size >= 8) {  // the colour modes: auto and the printer's choice
        static_cast<DWORD*>(buffer)[0] = 0;
        static_cast<DWORD*>(buffer)[1] = 255;
      }
      return it->second;
    };
    Caps().clear();
    // Usable here means present and not disabled by its rules: the query
    // context of these sessions carries no dialog controls to look in.
    StatServices().optionUsable = [](DriverContext* x, WORD option) {
      const DescOptionNode* node = StatFindNode(x, option);
      return node != nullptr && RuleIsValueDisabled(node, 0, x) != 1 ? 1 : 0;
    };
  }
  void TearDown() override {
    StatServices() = saved_;
    QuerySessionTest::TearDown();
  }
  static std::map<DWORD, LONG>& Caps() {
    static std::map<DWORD, LONG> caps;
    return caps;
  }
  // The sample description with the colour options, before the session opens.
  void DescribeColourOptions() { DescribeWith(kColourOptions); }
  // The sample description with extra option blocks inserted before dmColor
  // and each text of `edits` replaced ({from, to}), installed as the
  // printer's description before the session opens.
  void DescribeWith(const char* extra, const std::vector<std::pair<std::string, std::string>>& edits = {}) {
    std::ifstream in(SourceDir() + "/models/KC52M311.KDS", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string kds = text.str();
    const std::string at = "*OpenUI *KPD_dmColor: PickOne";
    kds.insert(kds.find(at), extra);
    for (const auto& [from, to] : edits) {
      const size_t where = kds.find(from);
      ASSERT_NE(where, std::string::npos) << from;
      kds.replace(where, from.size(), to);
    }
    // The printer as Enable installs it on first use, with this description.
    ASSERT_TRUE(CopySampleFamily());
    PutFile(kelp::sandbox::DriverDirectory() + u"\\KC52M311.KDS", kds);
    InstallPrinter(u"Office");
    installed_ = true;
    SetApi(u"16");
    CreateDirectoryW(Wide(u"C:\\_kelp"), nullptr);
  }
  static std::vector<BYTE> Block(int h) {
    const BYTE* s = Ctx(h)->settings;
    return std::vector<BYTE>(s, s + OptSettingsBlockSize());
  }
  static LONG Set(int h, DWORD id, Record& r, BYTE* changed = nullptr, int mode = 1) {
    return QrySetStatusSized(h, id, r.data(), static_cast<DWORD>(r.size()), changed, mode);
  }
  static Record GetRecord(int h, DWORD id, DWORD revision = 1, LONG* result = nullptr) {
    Record r(kStatRecordSize, 0xCC);
    const LONG got = KELPDrvGetStatus(h, static_cast<int>(id), r.data(), static_cast<int>(revision));
    if (result) *result = got;
    return r;
  }
  static std::vector<DWORD> Marked(const BYTE* bitmap) {
    std::vector<DWORD> ids;
    for (DWORD id = 1; id <= 512; ++id)
      if (StatMarked(bitmap, 64, id)) ids.push_back(id);
    return ids;
  }

  StatusServices saved_;
};

}  // namespace kelptest
