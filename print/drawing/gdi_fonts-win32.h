#ifndef PRINT_DRAWING_GDI_FONTS_WIN32_H_
#define PRINT_DRAWING_GDI_FONTS_WIN32_H_

// The fonts a GDI sheet is drawn in: the fixed-pitch font made for the
// grid's cells, and the fallback face for a group it has no glyphs for.

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "sheet_geometry.h"

struct FontDeleter {
  void operator()(HFONT font) const { DeleteObject(font); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// A font of `face`, its em `em_height` device units tall.
Font make_font(const wchar_t* face, int em_height, int width, int weight = FW_NORMAL,
               DWORD pitch = FIXED_PITCH | FF_MODERN);

// The grid of the printable area and a fixed-pitch font made for its cells:
// as the sheet geometry has them on every platform, in device units.
class PageFont {
 public:
  // Lays the grid on `dc`'s printable area and makes the font for its
  // cells; false when the printer has no room for the grid or no such font.
  bool choose(HDC dc);
  HFONT handle() const { return font_.get(); }
  // Null when bold is struck twice instead.
  HFONT bold() const { return bold_.get(); }
  int em() const { return em_; }
  // The advance of the font's glyphs, in the device context's whole units.
  int advance() const { return advance_; }
  // The exact width of a column, in device units.
  double column() const { return column_; }
  int column_edge(int column) const { return ::column_edge(column, width_); }
  int line_edge(int line) const { return ::line_edge(line, height_); }
  int baseline() const { return baseline_; }

 private:
  Font font_;
  Font bold_;
  int em_ = 0;
  int advance_ = 0;
  double column_ = 0;
  int width_ = 0;
  int height_ = 0;
  int baseline_ = 0;
};

// Whether `font`, selected in `dc`, has a glyph for every character of
// `text` that shows. A character past U+FFFF, which the glyph lookup cannot
// take, counts as missing from `font` when it is the fixed-pitch font, and
// as there in a fallback font that is the face asked for: one made for
// the characters that need it.
bool has_glyphs(HDC dc, const std::wstring& text, HFONT font, const wchar_t* face);

// The fallback faces a sheet's groups need, each made once it is tried.
class FallbackFonts {
 public:
  // The first fallback face for the script of `group` with glyphs for all
  // of `text`, made at `primary`'s em; `primary` itself when none has them,
  // which shows its own replacement glyphs. Each found once.
  HFONT face_for(HDC dc, const std::u32string& group, const std::wstring& text,
                 const PageFont& primary);

 private:
  // The faces by name, each made once it is tried.
  std::unordered_map<std::wstring, Font> made_;
  // Which of them each group needs, as it was found; null for none.
  std::unordered_map<std::wstring, HFONT> face_of_;
};

#endif  // PRINT_DRAWING_GDI_FONTS_WIN32_H_
