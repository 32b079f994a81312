#include "common/lookup/picture_parts.h"

namespace {

// The machine picture is the base of the tray and option pictures, which sit
// on its paper trays and beside its output tray; the page pictures are the
// preview's base, centred in the preview control; the marks are centred in
// their square, their key colour transparent as every picture's.
constexpr PicturePart kPictureParts[] = {
    {6001, 0, 0, 0, kPictureBase, 108, 91, 0, 0},    // machine
    {6002, 0, 0, 0, kPictureCentred, 50, 69, 0, 0},  // page, portrait
    {6003, 0, 0, 0, kPictureCentred, 68, 50, 0, 0},  // page, landscape
    {6007, 0, 0, 0, kPictureCentred, 68, 50, 0, 0},  // preview page, landscape
    {6008, 0, 0, 0, kPictureCentred, 50, 69, 0, 0},  // preview page, portrait
    {6004, 0, 18, 40, 0, 24, 10, 0, 0},              // tray 1 on the machine
    {6005, 0, 18, 49, 0, 24, 10, 0, 0},              // tray 2
    {6229, 0, 84, 14, 0, 24, 10, 0, 0},              // finisher beside the output tray
    {7005, 0, 0, 0, kPictureCentred, 12, 12, 0, 0},  // refused mark
    {7006, 0, 0, 0, kPictureCentred, 16, 16, 0, 0},  // notice mark
    // The orientation pictures beside the orientation buttons: the page of
    // each orientation, centred, is where a click steps the buttons (the
    // values are the buttons' ids).
    {2026, 0, 0, 0, kPictureCentred, 24, 34, 0, 0},  // portrait page
    {2027, 0, 0, 0, kPictureCentred, 34, 24, 0, 0},  // landscape page
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
};

}  // namespace

const PicturePart* TblGetPictureTable() { return kPictureParts; }

const PicturePart* TblFindPicturePart(WORD pictureId) {
  if (pictureId == 0) return nullptr;
  for (const PicturePart* r = kPictureParts; r->pictureId != 0; ++r)
    if (r->pictureId == pictureId) return r;
  return nullptr;
}
