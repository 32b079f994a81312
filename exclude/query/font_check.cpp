#include "exclude/query/query_support.h"

namespace {

struct FontSearch {
  const WCHAR* face;
  bool found;
};

int CALLBACK MatchFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM data) {
  auto* search = reinterpret_cast<FontSearch*>(data);
  if (!(type & TRUETYPE_FONTTYPE) || font->lfFaceName[0] == u'@') return 1;
  if (lstrcmpiW(font->lfFaceName, search->face) != 0) return 1;
  search->found = true;
  return 0;
}

}  // namespace

// The found flag travels with the search (the enumeration's data), not in a
// process-wide variable, so two threads may check at once.
int QryCheckFontName(const char* face) {
  if (!face || !face[0]) return 0;
  WCHAR wide[LF_FACESIZE + 1] = {};
  if (!MultiByteToWideChar(CP_ACP, 0, face, -1, wide, LF_FACESIZE + 1)) {
    // Longer than the room: the first 32 characters are compared.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return 0;
  }
  wide[LF_FACESIZE] = 0;
  HDC dc = GetDC(nullptr);
  if (!dc) return 0;
  FontSearch search{wide, false};
  EnumFontFamiliesW(dc, nullptr, MatchFamily, reinterpret_cast<LPARAM>(&search));
  ReleaseDC(nullptr, dc);
  return search.found ? 1 : 0;
}
