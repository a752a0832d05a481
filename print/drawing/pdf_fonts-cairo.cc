// The fonts a PDF's sheets are drawn in: a fixed-pitch font found through
// fontconfig, opened with FreeType for its metrics and HarfBuzz for
// shaping, and for what it lacks, the fonts fontconfig falls back on.

#include <cairo-ft.h>
#include <fontconfig/fcfreetype.h>
#include <hb-ft.h>

#include <algorithm>
#include <utility>

#include "pdf_fonts.h"

namespace {

// The font asked for by name; any other fixed-pitch font will do.
constexpr const char* wanted_family = "DejaVu Sans Mono";
constexpr const char* fallback_family = "monospace";

std::string string_of(const FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch) return "";
  return reinterpret_cast<const char*>(value);
}

// Characters that a shaper hides rather than draws (joiners, variation
// selectors, tags): a font need not have them to draw the group.
bool drawn_unseen(char32_t character) {
  return (character >= 0x200b && character <= 0x200f) ||
         (character >= 0x2060 && character <= 0x2064) ||
         (character >= 0x180b && character <= 0x180f) ||
         (character >= 0xfe00 && character <= 0xfe0f) ||
         (character >= 0xe0000 && character <= 0xe0fff);
}

// The font in `pattern` (a font fontconfig has prepared for rendering),
// or null when FreeType cannot open it as an outline font.
std::unique_ptr<Font> open_font(FT_Library library, Pattern pattern) {
  const std::string file = string_of(pattern.get(), FC_FILE);
  int index = 0;
  FcPatternGetInteger(pattern.get(), FC_INDEX, 0, &index);
  FT_Face opened = nullptr;
  if (file.empty() || FT_New_Face(library, file.c_str(), index, &opened) != 0) return nullptr;
  Face metrics(opened);
  if (!FT_IS_SCALABLE(opened) || opened->units_per_EM == 0) return nullptr;
  // A size for the shaper to work at: its figures are read as parts of the em.
  if (FT_Set_Char_Size(opened, 0, static_cast<FT_F26Dot6>(opened->units_per_EM) * 64, 72, 72) !=
      0) {
    return nullptr;
  }
  auto font = std::make_unique<Font>();
  font->units_per_em = opened->units_per_EM;
  font->shaper.reset(hb_ft_font_create_referenced(opened));
  int x_scale = 0;
  int y_scale = 0;
  hb_font_get_scale(font->shaper.get(), &x_scale, &y_scale);
  if (x_scale <= 0) return nullptr;
  font->shaper_units_per_em = x_scale;
  font->metrics = std::move(metrics);
  font->face.reset(cairo_ft_font_face_create_for_pattern(pattern.get()));
  font->pattern = std::move(pattern);
  return font;
}

// Whether the font itself is fixed pitch: its own tables say so, or
// fontconfig finds it so from its glyphs (one width, or two for a font with
// double-width CJK), read from the font rather than from the match, which
// takes what a font does not say from the request.
bool fixed_pitch(FT_Face face, const FcPattern* match) {
  if (FT_IS_FIXED_WIDTH(face)) return true;
  int index = 0;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  const Pattern own(FcFreeTypeQueryFace(
      face, reinterpret_cast<const FcChar8*>(string_of(match, FC_FILE).c_str()), index, nullptr));
  int spacing = FC_PROPORTIONAL;
  return own != nullptr &&
         FcPatternGetInteger(own.get(), FC_SPACING, 0, &spacing) == FcResultMatch &&
         (spacing == FC_MONO || spacing == FC_DUAL);
}

// The request for the best fixed-pitch font, as the configuration fills it in.
Pattern fixed_pitch_request(FcConfig* config) {
  Pattern wanted(FcPatternCreate());
  FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted_family));
  FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(fallback_family));
  FcPatternAddInteger(wanted.get(), FC_SPACING, FC_MONO);
  FcPatternAddBool(wanted.get(), FC_SCALABLE, FcTrue);
  if (!FcConfigSubstitute(config, wanted.get(), FcMatchPattern)) return nullptr;
  FcDefaultSubstitute(wanted.get());
  return wanted;
}

}  // namespace

std::string Font::file() const { return string_of(pattern.get(), FC_FILE); }

std::optional<PdfFonts> PdfFonts::open(std::string& failure) {
  const std::string none = std::string("no fixed-pitch font found (") + wanted_family +
                           " or another " + fallback_family + " font)";
  // A configuration of this document's own, let go with it.
  Config config(FcInitLoadConfigAndFonts());
  Pattern request = config != nullptr ? fixed_pitch_request(config.get()) : nullptr;
  if (request == nullptr) {
    failure = "cannot read the font configuration";
    return std::nullopt;
  }
  FcResult result = FcResultNoMatch;
  Pattern found(FcFontMatch(config.get(), request.get(), &result));
  if (found == nullptr) {
    failure = none;
    return std::nullopt;
  }
  FT_Library opened = nullptr;
  if (FT_Init_FreeType(&opened) != 0) {
    failure = "cannot load the font " + string_of(found.get(), FC_FILE);
    return std::nullopt;
  }
  Library library(opened);
  const std::string family = string_of(found.get(), FC_FAMILY);
  std::unique_ptr<Font> primary = open_font(library.get(), std::move(found));
  // The match is filled in from the request where the font says nothing
  // (a proportional font has no spacing of its own): the font itself tells.
  if (primary == nullptr) {
    failure = none + ": the closest, " + family + ", has no outlines";
    return std::nullopt;
  }
  if (!fixed_pitch(primary->metrics.get(), primary->pattern.get())) {
    failure = none + ": the closest, " + family + ", is proportional";
    return std::nullopt;
  }
  return PdfFonts(std::move(config), std::move(request), std::move(library), std::move(primary));
}

PdfFonts::PdfFonts(Config config, Pattern request, Library library, std::unique_ptr<Font> primary)
    : config_(std::move(config)), request_(std::move(request)), library_(std::move(library)) {
  fonts_.push_back(std::move(primary));
}

// How far a fallback font's style is from the one asked of the font
// configuration for the fixed-pitch font: 0 for the same slant and a
// weight of the same kind (bold too for a group struck bold), 1 for
// another weight, 2 for another slant. The fallback order follows the
// family first: the fixed-pitch font's own bold or oblique face comes
// before an upright regular face of another family.
int PdfFonts::style_distance(const FcPattern* candidate, bool bold) const {
  int wanted_slant = FC_SLANT_ROMAN;
  int wanted_weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(request_.get(), FC_SLANT, 0, &wanted_slant);
  FcPatternGetInteger(request_.get(), FC_WEIGHT, 0, &wanted_weight);
  int slant = wanted_slant;
  int weight = wanted_weight;
  FcPatternGetInteger(candidate, FC_SLANT, 0, &slant);
  FcPatternGetInteger(candidate, FC_WEIGHT, 0, &weight);
  const auto heavy = [](int of) { return of >= FC_WEIGHT_DEMIBOLD; };
  const bool weight_fits = heavy(weight) == heavy(wanted_weight) || (bold && heavy(weight));
  return (slant != wanted_slant ? 2 : 0) + (weight_fits ? 0 : 1);
}

std::optional<std::size_t> PdfFonts::font_for(const std::u32string& group, bool bold) {
  const auto has_group = [&group](const FcPattern* pattern) {
    FcCharSet* characters = nullptr;
    if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &characters) != FcResultMatch) return false;
    return std::all_of(group.begin(), group.end(), [characters](char32_t character) {
      return drawn_unseen(character) || FcCharSetHasChar(characters, character);
    });
  };
  if (has_group(fonts_[0]->pattern.get())) return 0;
  if (sorted_ == nullptr) {
    FcResult result = FcResultNoMatch;
    sorted_.reset(FcFontSort(config_.get(), request_.get(), FcFalse, nullptr, &result));
    if (sorted_ == nullptr) return std::nullopt;
    opened_.assign(static_cast<std::size_t>(sorted_->nfont), unopened);
  }
  for (int distance = 0; distance <= 3; ++distance) {
    for (std::size_t i = 0; i < opened_.size(); ++i) {
      const FcPattern* const candidate = sorted_->fonts[i];
      FcBool scalable = FcFalse;
      if (style_distance(candidate, bold) != distance ||
          FcPatternGetBool(candidate, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable ||
          !has_group(candidate)) {
        continue;
      }
      if (opened_[i] == unopened) opened_[i] = open_fallback(i);
      if (opened_[i] != unopenable) return opened_[i];
    }
  }
  return std::nullopt;
}

// The font at `sorted` in the fallback order as one of the sheets' fonts:
// the fixed-pitch one again, or a new one; `unopenable` when FreeType
// cannot read it.
std::size_t PdfFonts::open_fallback(std::size_t sorted) {
  FcPattern* const candidate = sorted_->fonts[sorted];
  const auto same_file = [candidate](const FcPattern* pattern) {
    int index = 0;
    int other = 0;
    FcPatternGetInteger(candidate, FC_INDEX, 0, &index);
    FcPatternGetInteger(pattern, FC_INDEX, 0, &other);
    return string_of(candidate, FC_FILE) == string_of(pattern, FC_FILE) && index == other;
  };
  for (std::size_t font = 0; font < fonts_.size(); ++font) {
    if (same_file(fonts_[font]->pattern.get())) return font;
  }
  std::unique_ptr<Font> font = open_font(
      library_.get(), Pattern(FcFontRenderPrepare(config_.get(), request_.get(), candidate)));
  if (font == nullptr) return unopenable;
  fonts_.push_back(std::move(font));
  return fonts_.size() - 1;
}
