// Text of the vector mode: which way a string goes to the printer (characters
// of a face the printer draws itself, glyph outlines, or downloaded glyph
// bitmaps), the font records, and the character and outline records.
#pragma once

#include "gr64/records/dl_records.h"
#include "platform/win32.h"

struct PdevRecord;

// Name fields of a font description: at most 128 characters converted to
// 8-bit text, and room for an appended "_" and the font's unique id.
inline constexpr int kTextNameField = 260;
inline constexpr int kTextNameChars = 128;

// One text call: its objects, the font's geometry in device pixels and the
// font description the records are written from.
struct TextCall {
  PdevRecord* pdev;
  STROBJ* str;
  FONTOBJ* font;
  const IFIMETRICS* ifi;
  XFORML xform;
  LONG emWidth, emHeight, ascent, descent;
  DlFontSpec spec;
  DWORD fontId;  // the font object's unique id
  WORD generation;
  char family[kTextNameField];
  char face[kTextNameField];
};

// The character of glyph k: the string's own, or the glyph handle when the
// call carries no string.
WCHAR TextCharOf(const STROBJ* str, ULONG k, HGLYPH hg);

// A glyph and where it goes: k counts the glyphs of the whole string, `pos`
// is its position with the fixed increment applied when the string uses one.
struct TextGlyph {
  ULONG k;
  const GLYPHPOS* gp;
  POINTL pos;
};
// Calls `fn` for every glyph in enumeration order; stops at the first FALSE.
template <class F>
BOOL TextForEachGlyph(STROBJ* str, F&& fn) {
  const bool fixed = (str->flAccel & SO_FLAG_DEFAULT_PLACEMENT) && str->ulCharInc != 0;
  const bool horizontal = (str->flAccel & SO_HORIZONTAL) != 0;
  ULONG k = 0;
  auto batch = [&](GLYPHPOS* gp, ULONG count) -> BOOL {
    for (ULONG j = 0; j < count; ++j, ++k) {
      TextGlyph g{k, &gp[j], gp[j].ptl};
      if (fixed && j > 0) {
        const LONG step = static_cast<LONG>(str->ulCharInc) * static_cast<LONG>(j);
        g.pos = gp[0].ptl;
        if (horizontal)
          g.pos.x += step;
        else
          g.pos.y += step;
      }
      if (!fn(g)) return FALSE;
    }
    return TRUE;
  };
  if (str->pgp) return batch(str->pgp, str->cGlyphs);
  STROBJ_vEnumStart(str);
  BOOL more;
  do {
    ULONG count = 0;
    GLYPHPOS* gp = nullptr;
    more = STROBJ_bEnum(str, &count, &gp);
    if (count && gp && !batch(gp, count)) return FALSE;
  } while (more);
  return TRUE;
}

BOOL TextChooseMethod(TextCall& call);
BOOL TextMapResidentFont(TextCall& call);
BOOL TextPutCharRun(TextCall& call);
BOOL TextPutRunPositions(TextCall& call, const POINTL* positions, const WCHAR* chars, ULONG count);
BOOL TextPutOutlineRun(TextCall& call);

// Whether the 8-bit name is one of the printer's resident faces.
bool TextIsResidentFace(const char* name);

// The glyph download (bitmaps with the page's glyph cache).
BOOL GlyphDownloadChoose(TextCall& call);
