#include "gdi_fonts-win32.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "fallback_faces.h"
#include "page_layout.h"
#include "sheet_geometry.h"

namespace {

// The advance of the font's glyphs in `dc`, in device units; 0 when it is
// no fixed-pitch font this printer can print.
int fixed_advance(HDC dc, HFONT font, TEXTMETRICW& metrics) {
  SIZE size{};
  if (SelectObject(dc, font) == nullptr || !GetTextMetricsW(dc, &metrics) ||
      !GetTextExtentPoint32W(dc, L"0", 1, &size)) {
    return 0;
  }
  // The flag is set for a font that is NOT of fixed pitch.
  const bool fixed = (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
  const bool printable = (metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_DEVICE)) != 0;
  return fixed && printable ? size.cx : 0;
}

}  // namespace

Font make_font(const wchar_t* face, int em_height, int width, int weight, DWORD pitch) {
  // A negative height asks for the em itself, not the em and the leading.
  return Font(CreateFontW(-em_height, width, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitch, face));
}

bool PageFont::choose(HDC dc) {
  // The device context's origin is the printable area's corner.
  width_ = GetDeviceCaps(dc, HORZRES);
  height_ = GetDeviceCaps(dc, VERTRES);
  if (width_ < PageLayout::columns || height_ < PageLayout::lines) return false;
  const double column = static_cast<double>(width_) / PageLayout::columns;
  const double line = static_cast<double>(height_) / PageLayout::lines;
  // The device's own Courier when no outline font is fixed-pitch: a font
  // of another outline kind is one some drivers cannot embed.
  for (const wchar_t* face : {L"Courier New", L"Courier"}) {
    // Measured on a large em, so that the advance per em comes out fine.
    constexpr int probe_em = 1000;
    TEXTMETRICW metrics{};
    const Font probe = make_font(face, probe_em, 0);
    const int probe_advance = probe ? fixed_advance(dc, probe.get(), metrics) : 0;
    if (probe_advance <= 0) continue;
    const CellFont cell = cell_font(column, line, static_cast<double>(probe_advance) / probe_em);
    // No taller than a line: a part of a unit less, never more.
    const int em = std::max(1, static_cast<int>(cell.size));
    // Its own width: a world transform stretches it to the columns, as
    // printer drivers that scale a font by its height alone draw it too.
    Font font = make_font(face, em, 0);
    const int advance = font ? fixed_advance(dc, font.get(), metrics) : 0;
    // Its bold is of the same width, or bold is struck twice.
    Font bold = make_font(face, em, 0, FW_BOLD);
    const int bold_advance = bold ? fixed_advance(dc, bold.get(), metrics) : 0;
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    if (advance <= 0) continue;
    font_ = std::move(font);
    if (bold_advance == advance) bold_ = std::move(bold);
    em_ = em;
    advance_ = advance;
    column_ = column;
    baseline_ = static_cast<int>(std::lround(cell.baseline));
    return true;
  }
  return false;
}

// Whether `font`, selected in `dc`, has a glyph for every character of
// `text` that shows. A character past U+FFFF, which the glyph lookup cannot
// take, counts as missing from `font` when it is the fixed-pitch font, and
// as there in a fallback font that is the face asked for: one made for
// the characters that need it.
bool has_glyphs(HDC dc, const std::wstring& text, HFONT font, const wchar_t* face) {
  if (SelectObject(dc, font) == nullptr) return false;
  if (face != nullptr) {
    // Not a substitute for a face the system lacks, which may lack the glyph too.
    std::wstring found(LF_FACESIZE, L'\0');
    const int length = GetTextFaceW(dc, LF_FACESIZE, found.data());
    if (length <= 0 || std::wstring_view(found.data()) != std::wstring_view(face)) return false;
  }
  for (const wchar_t unit : text) {
    // Joiners and selectors show nothing of their own.
    if (unit == 0x200d || (unit >= 0xfe00 && unit <= 0xfe0f)) continue;
    if (unit >= 0xd800 && unit <= 0xdfff) {
      if (face == nullptr) return false;
      continue;
    }
    WORD glyph = 0;
    if (GetGlyphIndicesW(dc, &unit, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR ||
        glyph == 0xffff) {
      return false;
    }
  }
  return true;
}

// The group as Windows composes it (a base and an accent as one

HFONT FallbackFonts::face_for(HDC dc, const std::u32string& group, const std::wstring& text,
                              const PageFont& primary) {
  if (const auto known = face_of_.find(text); known != face_of_.end()) {
    return known->second != nullptr ? known->second : primary.handle();
  }
  HFONT chosen = nullptr;
  for (const wchar_t* face : fallback_faces(fallback_script(group))) {
    auto made = made_.find(face);
    if (made == made_.end()) {
      made = made_.emplace(face, make_font(face, primary.em(), 0, FW_NORMAL, DEFAULT_PITCH)).first;
    }
    if (made->second && has_glyphs(dc, text, made->second.get(), face)) {
      chosen = made->second.get();
      break;
    }
  }
  face_of_.emplace(text, chosen);
  return chosen != nullptr ? chosen : primary.handle();
}
