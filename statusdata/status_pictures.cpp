// Picture selection for the top status codes and the drawing order.
#include <algorithm>
#include <cstring>
#include <string>

#include "statusdata/status_errors.h"
#include "statusdata/status_pictures.h"

namespace quodat {
namespace {

// Codes of a record, one by one, without the trailing "!".
template <class F>
bool AnyCode(const char* codes, F f) {
  // Splitting at blanks, "40012! 40013" yields 40012 and 40013. Empty pieces from doubled blanks
  // are skipped, and the walk ends at the first code f accepts.
  std::string_view s(codes);
  while (!s.empty()) {
    size_t sp = s.find(' ');
    std::string_view one = s.substr(0, sp);
    if (!one.empty() && one.back() == '!') one.remove_suffix(1);
    if (!one.empty() && f(std::string(one))) return true;
    s = sp == std::string_view::npos ? std::string_view() : s.substr(sp + 1);
  }
  return false;
}

bool Matches(const PictureRecord& r, const std::string& code, bool exact) {
  // The default record never matches a code; AddRecord receives it separately for each set.
  if (std::strcmp(r.codes, "STATUS_DEFAULT_BMP") == 0) return false;
  return AnyCode(r.codes, [&](const std::string& c) {
    return exact ? c == code : ResMatchCodePattern(c.c_str(), code);
  });
}

void Add(Placements& list, const char* name, int32_t x, int32_t y, uint8_t layer) {
  // An identical placement is added once. ResAddStatusPictures offers the default marks again for
  // every code, and without this check they would be drawn repeatedly.
  for (const Placement& p : list)
    if (std::strcmp(p.name, name) == 0 && p.x == x && p.y == y && p.layer == layer) return;
  Placement p{};
  CopyBounded(p.name, name, sizeof p.name - 1);
  p.x = x;
  p.y = y;
  p.layer = layer;
  list.push_back(p);
}

void AddRecord(Placements& list, const PictureRecord& def, const PictureRecord* rec) {
  // A "!" anywhere in the matched record's codes suppresses the second default mark, whichever of
  // its codes matched. The record's own marks are still added.
  bool without_second = rec && std::strchr(rec->codes, '!') != nullptr;
  int k = 0;
  for (const auto& m : def.marks) {
    if (!m.name) break;
    if (!(without_second && k == 1)) Add(list, m.name, m.x, m.y, m.layer);
    ++k;
  }
  if (rec)
    for (const auto& m : rec->marks)
      if (m.name) Add(list, m.name, m.x, m.y, m.layer);
}

void RemoveLayer(Placements& list, uint8_t layer) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Placement& p) { return p.layer == layer; }),
             list.end());
}

void MoveLayer(Placements& list, uint8_t layer, int32_t dy) {
  for (Placement& p : list)
    if (p.layer == layer) p.y += dy;
}

}  // namespace

// For each top code, every searched set contributes its default marks plus those of its first
// matching record. With no top codes the list is left unchanged, without even the defaults.
DWORD ResAddStatusPictures(const StatusSource& src, const std::vector<uint32_t>& top, Placements& list) {
  size_t nsets = 0;
  const PictureSet* sets = PictureSets(nsets);
  // The base set is always searched. Index 0 is therefore skipped below, where sets join only if
  // their option appears in the device list.
  std::vector<const PictureSet*> searched{&sets[0]};
  int n = 0;
  for (auto* d = static_cast<const DeviceItem*>(src.record.pDeviceInfo); d && n < 4096;
       d = reinterpret_cast<const DeviceItem*>(d->next), ++n)
    for (size_t i = 1; i < nsets; ++i)
      if (sets[i].option == d->option) searched.push_back(&sets[i]);
  for (uint32_t code : top) {
    std::string text = std::to_string(code);
    // Whether an exact record exists is decided over all sets, including those of options the
    // device lacks. If one exists anywhere, pattern records are ignored in every searched set for
    // this code.
    bool exact = false;
    for (size_t s = 0; s < nsets && !exact; ++s)
      for (size_t r = 0; r < sets[s].count && !exact; ++r) exact = Matches(sets[s].records[r], text, true);
    for (const PictureSet* set : searched) {
      const PictureRecord* found = nullptr;
      for (size_t r = 0; r < set->count && !found; ++r)
        if (Matches(set->records[r], text, exact)) found = &set->records[r];
      // Record 0 is used as the default without a check, so each set needs at least one record and
      // must keep the default first.
      AddRecord(list, set->records[0], found);
    }
  }
  return kOk;
}

DWORD ResAddFinisherPictures(const StatusSource& src, const std::vector<uint32_t>& top, Placements& list) {
  // The status pictures must be in the list first, because the steps below remove and shift layers
  // that are already there.
  if (DWORD e = ResAddStatusPictures(src, top, list)) return e;
  auto has = [&](uint16_t option) { return ResInfoHasDeviceItem(&src.record, option); };
  bool bank = has(102) || has(104);
  if (has(101) || bank) RemoveLayer(list, 80);
  if (has(33) && bank) {
    // The layer is emptied before the replacement goes in; the other way round, the new picture
    // would be removed too.
    RemoveLayer(list, 50);
    Add(list, "BM_FIN1B", 0, 0, 50);
    const std::pair<uint8_t, int32_t> moves[] = {{130, 13}, {132, 14}, {134, 12},
                                                 {128, 13}, {126, 13}, {142, 13}};
    // For example, a picture on layer 130 at y 100 moves to y 113. Item 33 takes precedence, so
    // the item 26 changes apply only without it.
    for (auto [layer, dy] : moves) MoveLayer(list, layer, dy);
  } else if (has(26) && bank) {
    RemoveLayer(list, 70);
    Add(list, "BM_FIN2B", 0, 0, 70);
    MoveLayer(list, 132, -1);
    MoveLayer(list, 126, -1);
    MoveLayer(list, 142, 12);
  }
  // Layers 246 and 248 are alternatives: bit 31 of the kind removes 246, and a clear bit removes
  // 248.
  RemoveLayer(list, (src.kind & 0x80000000u) ? 246 : 248);
  return kOk;
}

bool ResComposeLayers(const Placements& in, Placements& out) {
  out.clear();
  // The counter is an int because an 8-bit one would wrap at 255 and never end the loop. Layer 0
  // is not drawn, and placements on the same layer keep their input order.
  for (int layer = 1; layer <= 255; ++layer) {
    for (const Placement& p : in) {
      if (p.layer != layer) continue;
      // Odd layers are opaque and need one copy. Even layers are drawn twice, mask then picture:
      // "BM_FIN1B" on layer 50 becomes "BM_FIN1B_B" with AND, followed by "BM_FIN1B" with OR.
      if (layer % 2) {
        Placement c = p;
        c.rop = kRopCopy;
        out.push_back(c);
        continue;
      }
      size_t len = strnlen(p.name, sizeof p.name);
      // The 32-byte field holds 29 characters, "_B" and the terminator. On failure, out keeps the
      // placements composed so far.
      if (len >= 30) return false;
      Placement mask = p;
      std::memcpy(mask.name + len, "_B", 3);
      mask.rop = kRopAnd;
      // The mask has to come first: AND clears the picture's shape in the background, and OR then
      // fills it. Reversed, the mask would act on the picture itself.
      out.push_back(mask);
      Placement c = p;
      c.rop = kRopOr;
      out.push_back(c);
    }
  }
  return true;
}

// The result consists of up to three global blocks owned by the caller and released through
// ResDisposeBitmapInfo. If one allocation fails, the others are freed and null is returned. With
// no placements, elements stays null and the count is 0.
PatBitmapInfo* ResMakeBitmapInfo(const Placements& composed) {
  auto* list = static_cast<PatBitmapInfo*>(GlobalAlloc(GPTR, sizeof(PatBitmapInfo)));
  auto* single = static_cast<PatBitmapInfo*>(GlobalAlloc(GPTR, sizeof(PatBitmapInfo)));
  void* placements = composed.empty() ? nullptr : GlobalAlloc(GPTR, composed.size() * sizeof(Placement));
  if (!list || !single || (!composed.empty() && !placements)) {
    if (list) GlobalFree(list);
    if (single) GlobalFree(single);
    if (placements) GlobalFree(placements);
    return nullptr;
  }
  if (placements) std::memcpy(placements, composed.data(), composed.size() * sizeof(Placement));
  single->kind = kBitmapSingle;
  single->count = static_cast<uint32_t>(composed.size());
  single->element_size = sizeof(Placement);
  single->elements = placements;
  list->kind = kBitmapList;
  list->count = 1;
  list->element_size = sizeof(PatBitmapInfo);
  list->elements = single;
  return list;
}

// A single record frees its placements and itself. A list frees the placements of each single,
// then the array of singles, then itself.
DWORD ResDisposeBitmapInfo(PatBitmapInfo* info) {
  if (!info) return kErrParam;
  if (info->kind == kBitmapSingle) {
    if (info->elements) GlobalFree(info->elements);
    GlobalFree(info);
    return kOk;
  }
  if (info->kind != kBitmapList) return kErrParam;
  auto* singles = static_cast<PatBitmapInfo*>(info->elements);
  // Every element is checked before anything is freed, so that a refused
  // record stays whole and can be handed back again.
  for (uint32_t i = 0; i < info->count; ++i)
    if (!singles || singles[i].kind != kBitmapSingle) return kErrParam;
  for (uint32_t i = 0; i < info->count; ++i)
    if (singles[i].elements) GlobalFree(singles[i].elements);
  // The singles form one block, freed once here, so a single that belongs to a list must not be
  // disposed of on its own.
  if (singles) GlobalFree(singles);
  GlobalFree(info);
  return kOk;
}

}  // namespace quodat
