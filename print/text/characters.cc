#include "characters.h"

namespace {

// 0x80 to 0xff of code page 437, row by row as its chart has them.
constexpr char16_t upper_half[128] = {
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7,  // 0x80
    0x00ea, 0x00eb, 0x00e8, 0x00ef, 0x00ee, 0x00ec, 0x00c4, 0x00c5,  //
    0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9,  // 0x90
    0x00ff, 0x00d6, 0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192,  //
    0x00e1, 0x00ed, 0x00f3, 0x00fa, 0x00f1, 0x00d1, 0x00aa, 0x00ba,  // 0xa0
    0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xb0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510,  //
    0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f,  // 0xc0
    0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b,  // 0xd0
    0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,  //
    0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4,  // 0xe0
    0x03a6, 0x0398, 0x03a9, 0x03b4, 0x221e, 0x03c6, 0x03b5, 0x2229,  //
    0x2261, 0x00b1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00f7, 0x2248,  // 0xf0
    0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0,  //
};

constexpr char32_t line_feed = U'\n';
constexpr char32_t form_feed = U'\f';
constexpr char32_t carriage_return = U'\r';
constexpr char32_t backspace = U'\b';
constexpr char32_t byte_order_mark = U'\uFEFF';

bool prints_nothing(char32_t character) {
  if (character == line_feed || character == form_feed || character == carriage_return ||
      character == backspace) {
    return false;
  }
  // A byte order mark marks the encoding; it is not text.
  return character < 0x20 || (character >= 0x7f && character < 0xa0) ||
         character == byte_order_mark;
}

// Set aside by Unicode for a program's own use, never to be interchanged.
bool noncharacter(char32_t character) {
  return (character >= 0xfdd0 && character <= 0xfdef) || (character & 0xfffe) == 0xfffe;
}

// The character a byte stands for in code page 437; below 0x80 it is
// ASCII, controls included.
char32_t code_page_437(unsigned char byte) {
  return byte < 0x80 ? char32_t{byte} : char32_t{upper_half[byte - 0x80]};
}

}  // namespace

Utf8Sequence::Step Utf8Sequence::add(unsigned char byte) {
  if (remaining_ > 0) {
    if (byte < lowest_ || byte > highest_) {
      remaining_ = 0;
      return Step::cut;
    }
    value_ = (value_ << 6) | (byte & 0x3f);
    lowest_ = 0x80;
    highest_ = 0xbf;
    return --remaining_ == 0 ? Step::complete : Step::pending;
  }
  if (byte < 0x80) {
    value_ = byte;
    return Step::complete;
  }
  // The lead byte's range fixes the length, and for some leads the second
  // byte's range, which rules out overlong forms, surrogates and values past
  // U+10FFFF. A sequence cut short may have left a narrower range behind.
  lowest_ = 0x80;
  highest_ = 0xbf;
  if (byte >= 0xc2 && byte <= 0xdf) {
    value_ = byte & 0x1f;
    remaining_ = 1;
  } else if (byte >= 0xe0 && byte <= 0xef) {
    value_ = byte & 0x0f;
    remaining_ = 2;
    if (byte == 0xe0) lowest_ = 0xa0;
    if (byte == 0xed) highest_ = 0x9f;
  } else if (byte >= 0xf0 && byte <= 0xf4) {
    value_ = byte & 0x07;
    remaining_ = 3;
    if (byte == 0xf0) lowest_ = 0x90;
    if (byte == 0xf4) highest_ = 0x8f;
  } else {
    return Step::broken;
  }
  return Step::pending;
}

void CharacterSetCheck::add(const unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count && well_formed_; ++i) {
    const Utf8Sequence::Step step = sequence_.add(bytes[i]);
    if (step == Utf8Sequence::Step::broken || step == Utf8Sequence::Step::cut) {
      well_formed_ = false;
    }
  }
}

CharacterSet CharacterSetCheck::result() const {
  return well_formed_ && !sequence_.pending() ? CharacterSet::utf8 : CharacterSet::code_page_437;
}

void CharacterDecoder::put(char32_t character, std::u32string& characters) const {
  if (!prints_nothing(character)) characters.push_back(character);
}

void CharacterDecoder::decode(const unsigned char* bytes, std::size_t count,
                              std::u32string& characters) {
  if (set_ == CharacterSet::code_page_437) {
    for (std::size_t i = 0; i < count; ++i) put(code_page_437(bytes[i]), characters);
    return;
  }
  std::size_t at = 0;
  while (at < count) {
    switch (sequence_.add(bytes[at])) {
      case Utf8Sequence::Step::pending:
        break;
      case Utf8Sequence::Step::complete:
        put(noncharacter(sequence_.value()) ? replacement : sequence_.value(), characters);
        break;
      case Utf8Sequence::Step::broken:
        characters.push_back(replacement);
        break;
      case Utf8Sequence::Step::cut:
        characters.push_back(replacement);
        // The byte that cut the sequence short is read again, as a start.
        continue;
    }
    ++at;
  }
}

void CharacterDecoder::finish(std::u32string& characters) {
  if (sequence_.pending()) characters.push_back(replacement);
  sequence_.reset();
}

void append_utf8(char32_t character, std::string& text) {
  if (character < 0x80) {
    text += static_cast<char>(character);
  } else if (character < 0x800) {
    text += static_cast<char>(0xc0 | character >> 6);
    text += static_cast<char>(0x80 | (character & 0x3f));
  } else if (character < 0x10000) {
    text += static_cast<char>(0xe0 | character >> 12);
    text += static_cast<char>(0x80 | (character >> 6 & 0x3f));
    text += static_cast<char>(0x80 | (character & 0x3f));
  } else {
    text += static_cast<char>(0xf0 | character >> 18);
    text += static_cast<char>(0x80 | (character >> 12 & 0x3f));
    text += static_cast<char>(0x80 | (character >> 6 & 0x3f));
    text += static_cast<char>(0x80 | (character & 0x3f));
  }
}

std::string utf8_of(std::u32string_view characters) {
  std::string text;
  for (const char32_t character : characters) append_utf8(character, text);
  return text;
}
