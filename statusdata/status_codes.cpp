// Top status codes of a peripheral kind and the entries they map to.
#include <algorithm>
#include <cstring>
#include <new>

#include "statusdata/pminfo_tables.h"
#include "statusdata/status_codes.h"
#include "statusdata/status_errors.h"

namespace quodat {
namespace {

// The child of the information container that holds a kind's record. The
// machine kind uses the machine-wide record.
uint32_t ChildOf(uint32_t kind) {
  // Only the low 16 bits choose the child, so 0x80000002 and 2 both give tag 3. The result 0 means
  // no child, which ResGetPrinterInfo turns into kErrParam.
  switch (kind & 0xFFFF) {
    case 1:
      return 1;
    case 2:
      return 3;
    case 4:
      return 5;
    case 8:
      return 4;
    case 0x8000:
      return 2;
    default:
      return 0;
  }
}

const PrnInfoEx* RecordOf(const PatQueryNode* container, uint32_t tag) {
  const PatQueryNode* child = NodeChild(container, tag);
  // The node's data is a pointer to the record, not the record itself, so it must hold at least a
  // pointer's worth of bytes.
  if (!child || NodeDataLength(child) < sizeof(void*)) return nullptr;
  const PrnInfoEx* rec = nullptr;
  std::memcpy(&rec, child->Data(), sizeof rec);
  if (!rec || rec->version < kMinRecordVersion) return nullptr;
  return rec;
}

template <class T>
void Take(T*& dst, uint32_t& dst_count, T* src, uint32_t src_count) {
  // Pointer and count move together, so a count never describes another list. A null source leaves
  // both as they were.
  if (src) dst = src, dst_count = src_count;
}

void AddEntry(StatusEntries& out, int32_t message, int32_t part, const char* text = nullptr) {
  StatusEntry e{};
  e.message = message;
  e.part = part;
  CopyBounded(e.text, text, sizeof e.text - 1);
  // Capacity grows by 20 entries at a time.
  if (out.size() == out.capacity()) out.reserve(out.size() + 20);
  out.push_back(e);
}

}  // namespace

DWORD ResGetPrinterInfo(uint32_t kind, const PatQueryNode* container, StatusSource& out) {
  uint32_t tag = ChildOf(kind);
  // Both the kind's own record and the machine-wide record (tag 2) have to be present, or the call
  // fails before out is touched.
  if (!container || container->tag != kTagInformation || !tag) return kErrParam;
  const PrnInfoEx* rec = RecordOf(container, tag);
  const PrnInfoEx* machine = RecordOf(container, 2);
  if (!rec || !machine) return kErrParam;
  out.kind = kind;
  // The copy is shallow: the lists and strings still belong to the container's records, which must
  // stay alive as long as out is used.
  std::memcpy(&out.record, rec, sizeof out.record);
  PrnInfoEx& r = out.record;
  // From here on a machine-wide value replaces the kind's own one when its pointer is set, and the
  // kind's own value remains otherwise.
  Take(r.pEngineStatus, r.engine_count, machine->pEngineStatus, machine->engine_count);
  if (machine->pModelName) r.pModelName = machine->pModelName;
  if (machine->pMakerName) r.pMakerName = machine->pMakerName;
  if (machine->pDescription) r.pDescription = machine->pDescription;
  if (machine->pSYSVersion) r.pSYSVersion = machine->pSYSVersion;
  if (machine->pMainProgVersion) r.pMainProgVersion = machine->pMainProgVersion;
  if (machine->pKPSVersion) r.pKPSVersion = machine->pKPSVersion;
  Take(r.pLoadedEmul, r.emul_count, machine->pLoadedEmul, machine->emul_count);
  Take(r.pLoadedFont, r.font_count, machine->pLoadedFont, machine->font_count);
  Take(r.pTrayInfo, r.tray_count, machine->pTrayInfo, machine->tray_count);
  Take(r.pOutBinInfo, r.bin_count, machine->pOutBinInfo, machine->bin_count);
  Take(r.pDeviceInfo, r.device_count, machine->pDeviceInfo, machine->device_count);
  Take(r.pEmulUniqInfo, r.emuluniq_count, machine->pEmulUniqInfo, machine->emuluniq_count);
  // These two numbers have no "not set" state and are taken from the machine record even when they
  // are zero.
  r.memory_kb = machine->memory_kb;
  r.model_number = machine->model_number;
  return kOk;
}

bool ResMatchCodePattern(const char* pattern, const std::string& code) {
  size_t n = std::strlen(pattern);
  if (n != code.size()) return false;
  // The code is decimal text, so a lower-case letter stands for any digit: "403ab" matches 40341,
  // but not 4034 (length) or 40441 (third digit). Repeated letters need not stand for equal
  // digits.
  for (size_t i = 0; i < n; ++i)
    if (pattern[i] != code[i] && !(pattern[i] >= 'a' && pattern[i] <= 'z')) return false;
  return true;
}

// Exact rows are tried before patterns, so a row "40341" wins over "403ab" even when it stands
// later in the table. Within each pass the first matching row decides.
uint16_t ResGetCodePriority(Table<PriorityRow> table, uint32_t code) {
  std::string text = std::to_string(code);
  for (size_t i = 0; i < table.count; ++i)
    if (text == table.rows[i].pattern) return table.rows[i].priority;
  for (size_t i = 0; i < table.count; ++i)
    if (ResMatchCodePattern(table.rows[i].pattern, text)) return table.rows[i].priority;
  return kNoPriority;
}

// The first walk finds the smallest priority number, which ranks highest; the second collects
// every code that has it. Priorities 30, 10 and 10 give the two codes with 10. If no code has a
// row, best stays kNoPriority and all codes are returned. An empty status list gives kOk with no
// codes.
DWORD ResSelectTopCodes(const StatusSource& src, std::vector<uint32_t>& codes) {
  codes.clear();
  Table<PriorityRow> table = ResFindPriorityTable(src.kind);
  if (!table.count) return kErrMissing;
  uint16_t best = kNoPriority;
  int n = 0;
  const int limit = 1 << 16;  // a damaged list cannot run forever
  for (auto* s = static_cast<const EngineStatusItem*>(src.record.pEngineStatus); s && n < limit;
       s = reinterpret_cast<const EngineStatusItem*>(s->next), ++n)
    best = std::min(best, ResGetCodePriority(table, s->code));
  // A device that does not answer counts as one more code, ranked through the same table as the
  // reported ones.
  bool no_response = src.record.no_response != 0;
  if (no_response) best = std::min(best, ResGetCodePriority(table, kNoResponseCode));
  n = 0;
  for (auto* s = static_cast<const EngineStatusItem*>(src.record.pEngineStatus); s && n < limit;
       s = reinterpret_cast<const EngineStatusItem*>(s->next), ++n)
    if (ResGetCodePriority(table, s->code) == best) codes.push_back(s->code);
  if (no_response && ResGetCodePriority(table, kNoResponseCode) == best) codes.push_back(kNoResponseCode);
  // Sorting makes the result independent of the list order. It also matters later, because
  // ResFormatStatusText takes its message from the first entry.
  std::sort(codes.begin(), codes.end());
  return kOk;
}

std::string ResExtractServiceCode(const char* text) {
  std::string t = text ? text : "";
  // The search runs from the end, so "SC1 SC542" gives "SC542". Text without "SC" gives an empty
  // string.
  size_t at = t.rfind("SC");
  return at == std::string::npos ? std::string() : t.substr(at);
}

// Codes whose parts depend on the installed devices are handled in the switch and never reach the
// map table. The others add one entry per matching row, or none if no row matches.
void ResMapStatusCode(const StatusSource& src, uint32_t code, StatusEntries& out) {
  bool two_tray = ResInfoHasDeviceItem(&src.record, 33);
  int32_t c = static_cast<int32_t>(code);
  switch (code) {
    case 30341:
    case 40341:
      // For example, 40341 names part 3 when device item 33 is present and part 4 when it is not.
      AddEntry(out, c, two_tray ? 3 : 4);
      return;
    case 40243:
      AddEntry(out, c, two_tray ? 23 : 24);
      return;
    case 40392:
      // Here the message number changes along with the part, so the message table is searched for
      // 1040392 instead of 40392.
      two_tray ? AddEntry(out, 40392, 17) : AddEntry(out, 1040392, 18);
      return;
    case 40540:
      two_tray ? AddEntry(out, 40540, 17) : AddEntry(out, 1040540, 4);
      return;
    case 40800: {
      std::string sc;
      // Only the first list item with this code supplies the service code. The entry's part is 0,
      // which ResJoinPartNames skips.
      for (auto* s = static_cast<const EngineStatusItem*>(src.record.pEngineStatus); s;
           s = reinterpret_cast<const EngineStatusItem*>(s->next))
        if (s->code == 40800) {
          char text[sizeof s->text];
          CopyBounded(text, s->text, sizeof text - 1);
          sc = ResExtractServiceCode(text);
          break;
        }
      AddEntry(out, 40800, 0, sc.c_str());
      return;
    }
    case 42005:
      AddEntry(out, 42005, 17);
      // The extra entries carry the same message, so their parts end up in the same list as part
      // 17.
      if (ResInfoHasDeviceItem(&src.record, 26)) AddEntry(out, 42005, 24), AddEntry(out, 42005, 30);
      return;
    default:
      break;
  }
  Table<CodeMapRow> map = ResCodeMapTable(src.kind);
  std::string text = std::to_string(code);
  size_t before = out.size();
  for (size_t i = 0; i < map.count; ++i)
    if (text == map.rows[i].pattern) AddEntry(out, map.rows[i].message, map.rows[i].part);
  // Patterns count only if the exact pass added nothing; otherwise a code with its own rows would
  // also pick up the general ones.
  if (out.size() != before) return;
  for (size_t i = 0; i < map.count; ++i)
    if (ResMatchCodePattern(map.rows[i].pattern, text)) AddEntry(out, map.rows[i].message, map.rows[i].part);
}

DWORD ResCollectStatusEntries(const StatusSource& src, StatusEntries& out) {
  try {
    std::vector<uint32_t> codes;
    if (DWORD e = ResSelectTopCodes(src, codes)) return e;
    // Cleared only after the selection succeeded, so an error returned from there leaves the
    // caller's entries alone.
    out.clear();
    for (uint32_t code : codes) ResMapStatusCode(src, code, out);
    return kOk;
  } catch (const std::bad_alloc&) {
    return kErrMemory;
  }
}

}  // namespace quodat
