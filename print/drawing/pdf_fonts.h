#ifndef PRINT_PDF_FONTS_H_
#define PRINT_PDF_FONTS_H_

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A library's object, freed with the library's own call when it goes.
template <auto free_object>
struct Freed {
  template <typename Object>
  void operator()(Object* object) const {
    free_object(object);
  }
};
template <typename Object, auto free_object>
using Owned = std::unique_ptr<Object, Freed<free_object>>;

using Config = Owned<FcConfig, FcConfigDestroy>;
using Pattern = Owned<FcPattern, FcPatternDestroy>;
using FontSet = Owned<FcFontSet, FcFontSetDestroy>;
using Library = Owned<FT_LibraryRec_, FT_Done_FreeType>;
using Face = Owned<FT_FaceRec_, FT_Done_Face>;
using Shaper = Owned<hb_font_t, hb_font_destroy>;
using FontFace = Owned<cairo_font_face_t, cairo_font_face_destroy>;

// One font the sheets are drawn in: cairo's face for the PDF, and the same
// file opened for its metrics and for shaping.
struct Font {
  Pattern pattern;  // what fontconfig says of it, its character set included
  FontFace face;
  Face metrics;
  Shaper shaper;
  double units_per_em = 0;
  double shaper_units_per_em = 0;  // the shaper's figures at the size it is set to

  // The file it is read from.
  std::string file() const;
};

// The fonts of one document: the fixed-pitch font found through fontconfig
// first, then, as groups need them, the fonts fontconfig falls back on from
// it, each opened once.
class PdfFonts {
 public:
  // The fonts of a configuration of the document's own, let go with them.
  // Empty when no usable fixed-pitch font is found; `failure` then says why.
  static std::optional<PdfFonts> open(std::string& failure);

  // The fixed-pitch font: font 0.
  const Font& primary() const { return *fonts_[0]; }
  // A font by the index `font_for` gives.
  const Font& font(std::size_t index) const { return *fonts_[index]; }

  // The first font, in the order fontconfig falls back in from the
  // fixed-pitch one, that has every character of `group` it would show;
  // of those, one of the style asked for when there is one (bold too for a
  // group struck `bold`). Empty when no font has them all.
  std::optional<std::size_t> font_for(const std::u32string& group, bool bold);

 private:
  PdfFonts(Config config, Pattern request, Library library, std::unique_ptr<Font> primary);

  int style_distance(const FcPattern* candidate, bool bold) const;
  std::size_t open_fallback(std::size_t sorted);

  static constexpr std::size_t unopened = ~std::size_t{0};
  static constexpr std::size_t unopenable = unopened - 1;

  Config config_;
  Pattern request_;
  Library library_;
  // The fixed-pitch font first, then each fallback as it is needed.
  std::vector<std::unique_ptr<Font>> fonts_;
  // Every font in the order fontconfig falls back in, and which of the
  // fonts above each is, once asked for.
  FontSet sorted_;
  std::vector<std::size_t> opened_;
};

#endif  // PRINT_PDF_FONTS_H_
