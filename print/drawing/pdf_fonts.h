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

struct FreeConfig {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct FreePattern {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FreeFontSet {
  void operator()(FcFontSet* fonts) const { FcFontSetDestroy(fonts); }
};
struct FreeLibrary {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FreeFace {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct FreeShaper {
  void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
struct FreeFontFace {
  void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
};
using Config = std::unique_ptr<FcConfig, FreeConfig>;
using Pattern = std::unique_ptr<FcPattern, FreePattern>;
using FontSet = std::unique_ptr<FcFontSet, FreeFontSet>;
using Library = std::unique_ptr<FT_LibraryRec_, FreeLibrary>;
using Face = std::unique_ptr<FT_FaceRec_, FreeFace>;
using Shaper = std::unique_ptr<hb_font_t, FreeShaper>;
using FontFace = std::unique_ptr<cairo_font_face_t, FreeFontFace>;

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
