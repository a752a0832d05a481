#ifndef PRINT_CHARACTERS_H_
#define PRINT_CHARACTERS_H_

#include <cstddef>
#include <string>
#include <string_view>

// How the bytes of a file stand for characters. A file that is well-formed
// UTF-8 throughout (plain ASCII is) is read as UTF-8; any other as the 8-bit
// character set of the printers the page stream was made for, code page 437.
enum class CharacterSet { utf8, code_page_437 };

// Where one UTF-8 sequence has got to, byte by byte, by the table of
// well-formed sequences: no overlong form, no surrogate, nothing past U+10FFFF.
class Utf8Sequence {
 public:
  enum class Step {
    pending,   // the byte is part of a sequence not yet complete
    complete,  // the byte completed a character: `value()`
    broken,    // the byte cannot start a sequence
    cut,       // the byte cannot go on the sequence before it, which is broken;
               // the byte itself is not taken and starts afresh
  };
  Step add(unsigned char byte);
  char32_t value() const { return value_; }
  // A sequence begun and not yet complete.
  bool pending() const { return remaining_ > 0; }
  void reset() { remaining_ = 0; }

 private:
  char32_t value_ = 0;
  int remaining_ = 0;
  // The range the next byte must be in: narrower than 0x80-0xbf only for the
  // second byte of some sequences.
  unsigned char lowest_ = 0x80;
  unsigned char highest_ = 0xbf;
};

// Reads a file's bytes block by block and says, once it has had them all,
// which character set the file is in.
class CharacterSetCheck {
 public:
  void add(const unsigned char* bytes, std::size_t count);
  // The answer for every byte added so far, taken as the whole file: a
  // sequence cut short by the end is not well-formed.
  CharacterSet result() const;

 private:
  Utf8Sequence sequence_;
  bool well_formed_ = true;
};

// Turns the page stream's bytes into the characters they stand for, block by
// block; a UTF-8 sequence may straddle two blocks. Carriage return, line
// feed, form feed and backspace, which move the carriage, come through as
// themselves; every other control code (C0,
// DEL, and C1 in UTF-8) prints nothing and is dropped here, and so is a byte
// order mark. A sequence that is not well-formed (the file changed between
// the check and the printing) is one replacement character, and so is a
// noncharacter (U+FDD0 to U+FDEF, and the last two of each plane, U+FFFE,
// U+FFFF, U+1FFFE ...): well-formed, but never text, and refused by the
// drawing libraries; it keeps its column.
class CharacterDecoder {
 public:
  static constexpr char32_t replacement = U'\uFFFD';

  explicit CharacterDecoder(CharacterSet set) : set_(set) {}

  // Appends what `bytes` complete to `characters`.
  void decode(const unsigned char* bytes, std::size_t count, std::u32string& characters);
  // The end of the stream: a sequence left unfinished is one replacement.
  void finish(std::u32string& characters);

 private:
  void put(char32_t character, std::u32string& characters) const;

  CharacterSet set_;
  Utf8Sequence sequence_;
};

// Appends `character`, a code point that is no surrogate, to `text` as UTF-8.
void append_utf8(char32_t character, std::string& text);
// `characters` as UTF-8.
std::string utf8_of(std::u32string_view characters);

#endif  // PRINT_CHARACTERS_H_
