// The placement of the pictures of the user-interface resource library: the
// nominal size of each picture, where it sits on the picture it is composed
// onto, and how it is drawn.
#pragma once

#include "platform/win32.h"

// Placement flags of a picture (combined with the caller's).
enum : DWORD {
  kPictureOverDrawn = 0x1,  // transparent parts show what is drawn already
  kPictureBase = 0x2,       // the first picture of a composition: fills the area, fixes the base size
  kPictureOpaque = 0x4,     // copied without transparency
  kPictureCentreX = 0x10,   // centred horizontally on the anchor
  kPictureRightX = 0x20,    // right edge at the anchor
  kPictureCentreY = 0x40,   // centred vertically on the anchor
  kPictureBottomY = 0x80,   // bottom edge at the anchor
  kPictureAndBackground = 0x1000,
  kPictureAnd = 0x2000,
  kPictureMergePaint = 0x4000,
  kPictureCentred = kPictureCentreX | kPictureCentreY,
};

// A row whose colour is the background colour behind the picture.
inline constexpr WORD kPictureKindColour = 3;

struct PicturePart {
  WORD pictureId;  // 0 ends the table
  WORD backgroundId;
  SHORT x;  // offset of the anchor on the base picture
  SHORT y;
  DWORD flags;
  WORD width;  // the picture's nominal size
  WORD height;
  WORD kind;  // 3: colour is the background colour of this picture
  DWORD colour;
};

// The table, ended by a row with picture id 0; the first row of an id wins.
const PicturePart* TblGetPictureTable();
// The first row of the picture, or none.
const PicturePart* TblFindPicturePart(WORD pictureId);
