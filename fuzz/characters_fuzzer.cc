// Any bytes as the file: the character set check agrees with a model of
// well-formed UTF-8 written from its definition, a well-formed file decodes
// to the model's characters, and where the blocks break changes nothing.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "characters.h"

namespace {

// The characters of `bytes` by the definition: a lead byte gives the length,
// the value must need that length and be no surrogate nor past U+10FFFF.
// Empty when the bytes are not well-formed UTF-8.
std::optional<std::u32string> model_utf8(const std::string& bytes) {
  std::u32string characters;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const int length = lead < 0x80         ? 1
                       : lead >> 5 == 0x6  ? 2
                       : lead >> 4 == 0xe  ? 3
                       : lead >> 3 == 0x1e ? 4
                                           : 0;
    if (length == 0 || at + length > bytes.size()) return std::nullopt;
    char32_t value = length == 1 ? lead : lead & (0x7f >> length);
    for (int i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(bytes[at + i]);
      if (next >> 6 != 0x2) return std::nullopt;
      value = value << 6 | (next & 0x3f);
    }
    constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < least[length] || (value >= 0xd800 && value <= 0xdfff) || value > 0x10ffff) {
      return std::nullopt;
    }
    characters += value;
    at += length;
  }
  return characters;
}

// The carriage moves come through; other controls print nothing.
bool prints(char32_t c) {
  return c == U'\r' || c == U'\n' || c == U'\f' || c == U'\b' ||
         !(c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0xfeff);
}

std::u32string decode(CharacterSet set, const std::string& bytes, std::size_t block) {
  CharacterDecoder decoder(set);
  std::u32string characters;
  for (std::size_t at = 0; at < bytes.size(); at += block) {
    const std::size_t count = std::min(block, bytes.size() - at);
    decoder.decode(reinterpret_cast<const unsigned char*>(bytes.data()) + at, count, characters);
  }
  decoder.finish(characters);
  return characters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks where the blocks break.
  const std::size_t block = data[0] % 7 + 1;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);

  CharacterSetCheck check;
  for (std::size_t at = 0; at < file.size(); at += block) {
    const std::size_t count = std::min(block, file.size() - at);
    check.add(reinterpret_cast<const unsigned char*>(file.data()) + at, count);
  }
  const std::optional<std::u32string> model = model_utf8(file);
  if ((check.result() == CharacterSet::utf8) != model.has_value()) std::abort();

  for (const CharacterSet set : {CharacterSet::utf8, CharacterSet::code_page_437}) {
    const std::u32string whole = decode(set, file, file.size() + 1);
    if (decode(set, file, block) != whole) std::abort();
    for (const char32_t c : whole) {
      if (!prints(c)) std::abort();
    }
    // One character a byte in code page 437, less those that print nothing.
    if (set == CharacterSet::code_page_437 && whole.size() > file.size()) std::abort();
  }
  if (model) {
    // Noncharacters are well-formed but never text: each is the replacement.
    const auto noncharacter = [](char32_t c) {
      return (c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe;
    };
    std::u32string expected;
    for (const char32_t c : *model) {
      if (prints(c)) expected += noncharacter(c) ? U'\ufffd' : c;
    }
    if (decode(CharacterSet::utf8, file, block) != expected) std::abort();
  }
  return 0;
}
