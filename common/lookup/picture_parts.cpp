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
    // The previews of sheets printed with several pages, and the binding
    // edge of a sheet printed on both sides over the preview of its sheet.
    {6010, 0, 0, 0, kPictureCentred, 68, 50, 0, 0},  // 2 portrait pages on a landscape sheet
    {6009, 0, 0, 0, kPictureCentred, 50, 69, 0, 0},  // 4 portrait pages
    {6011, 0, 0, 0, kPictureCentred, 50, 69, 0, 0},  // 9
    {6013, 0, 0, 0, kPictureCentred, 50, 69, 0, 0},  // 16
    {6016, 0, 0, 0, kPictureCentred, 50, 69, 0, 0},  // 2 landscape pages on a portrait sheet
    {6012, 0, 0, 0, kPictureCentred, 68, 50, 0, 0},  // 4 landscape pages
    {6014, 0, 0, 0, kPictureCentred, 68, 50, 0, 0},  // 9
    {6015, 0, 0, 0, kPictureCentred, 68, 50, 0, 0},  // 16
    {6047, 0, 0, 0, kPictureCentred, 50, 69, 0, 0},  // binding at the left of a portrait sheet
    {6048, 0, 0, 0, kPictureCentred, 50, 69, 0, 0},  // at its top
    {6049, 0, 0, 0, kPictureCentred, 68, 50, 0, 0},  // at the left of a landscape sheet
    {6050, 0, 0, 0, kPictureCentred, 68, 50, 0, 0},  // at its top
    {6004, 0, 18, 40, 0, 24, 10, 0, 0},              // tray 1 on the machine
    {6005, 0, 18, 49, 0, 24, 10, 0, 0},              // tray 2
    {6229, 0, 84, 14, 0, 24, 10, 0, 0},              // finisher beside the output tray
    {7005, 0, 0, 0, kPictureCentred, 12, 12, 0, 0},  // refused mark
    {7006, 0, 0, 0, kPictureCentred, 16, 16, 0, 0},  // notice mark
    // The sample family's machine options on the machine picture, where the
    // hot areas of the trays lie: tray 3 under trays 1 and 2, tray 4 and the
    // large-capacity tray in the stand, the finishers beside the output
    // tray; the pictures of single values centred in their controls.
    {6601, 0, 18, 58, 0, 72, 8, 0, 0},   // tray 3
    {6602, 0, 18, 72, 0, 72, 7, 0, 0},   // tray 4
    {6603, 0, 10, 70, 0, 88, 16, 0, 0},  // large-capacity tray
    {6604, 0, 88, 6, 0, 20, 28, 0, 0},   // finisher
    {6605, 0, 86, 2, 0, 22, 36, 0, 0},   // large finisher
    // The orientation pictures beside the orientation buttons: the page of
    // each orientation, centred, is where a click steps the buttons.
    {6610, 0, 0, 0, kPictureCentred, 24, 24, 0, 0},  // portrait page
    {6611, 0, 0, 0, kPictureCentred, 24, 24, 0, 0},  // landscape page
    {6612, 0, 0, 0, kPictureCentred, 16, 8, 0, 0},   // scaling arrow
    {6620, 0, 0, 0, kPictureCentred, 16, 16, 0, 0},  // print modes ...
    {6621, 0, 0, 0, kPictureCentred, 16, 16, 0, 0},
    {6622, 0, 0, 0, kPictureCentred, 16, 16, 0, 0},
    {6623, 0, 0, 0, kPictureCentred, 16, 16, 0, 0},
    {6624, 0, 0, 0, kPictureCentred, 16, 16, 0, 0},
    {6625, 0, 0, 0, kPictureCentred, 16, 16, 0, 0},
    {6626, 0, 0, 0, kPictureCentred, 16, 16, 0, 0},  // ... toner save
    {6630, 0, 0, 0, kPictureCentred, 16, 16, 0, 0},  // sheet styles
    {6631, 0, 0, 0, kPictureCentred, 16, 16, 0, 0},
    {6632, 0, 0, 0, kPictureCentred, 16, 16, 0, 0},  // feed directions
    {6633, 0, 0, 0, kPictureCentred, 16, 16, 0, 0},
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
