#include "words_list.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace tagprint {

namespace {

std::string Where(size_t line) {
  return "Line " + std::to_string(line) + " of the list";
}

std::string LineError(size_t line, const std::string& what) {
  return Where(line) + " " + what;
}

[[noreturn]] void NotUtf8(std::string_view text, size_t at, const std::string& where) {
  char byte[8];
  std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[at]));
  throw std::runtime_error(where + " is not UTF-8 text (byte " + std::string(byte) +
                           " at column " + std::to_string(at + 1) + ").");
}

[[noreturn]] void ControlCharacter(uint32_t code, const std::string& where) {
  char name[12];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
  throw std::runtime_error(where + " has a control character (" + std::string(name) + ") in it.");
}

// Checks that a line is UTF-8 text with no control characters in it (a tab is let through here
// and refused later unless it only pads the line). Overlong forms, surrogates, code points past
// U+10FFFF and sequences cut short are not UTF-8. `where` begins the message.
void CheckText(std::string_view text, const std::string& where) {
  const auto bad = [&](size_t at) { NotUtf8(text, at, where); };
  const auto control = [&](uint32_t code) { ControlCharacter(code, where); };
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
      if ((b0 < 0x20 && b0 != '\t') || b0 == 0x7F) control(b0);
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t code = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2, code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3, code = b0 & 0x0F;
      if (b0 == 0xE0) low = 0xA0;   // overlong below U+0800
      if (b0 == 0xED) high = 0x9F;  // surrogates U+D800..U+DFFF
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4, code = b0 & 0x07;
      if (b0 == 0xF0) low = 0x90;   // overlong below U+10000
      if (b0 == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
      NotUtf8(text, i, where);  // a continuation byte alone, C0, C1 (always overlong) or F5..FF
    }
    for (size_t k = 1; k < length; ++k) {
      if (i + k >= text.size()) bad(i);  // cut short at the end of the line
      const unsigned char b = byte(i + k);
      if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) bad(i + k);
      code = (code << 6) | (b & 0x3F);
    }
    if (code >= 0x80 && code <= 0x9F) control(code);
    i += length;
  }
}

// Spaces and tabs round a line of words are dropped: they cannot be seen in the list, and the
// words are centred, so they would only push a name off the tag's middle.
std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Whether `name` is a picture's file by its ending (.png, .jpg, .jpeg or .svg, any case), with
// no tab in it.
bool NamesAPicture(std::string_view name) {
  if (name.find('\t') != std::string_view::npos) return false;
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const std::string_view ending : {".png", ".jpg", ".jpeg", ".svg"})
    if (lower.size() > ending.size() && lower.ends_with(ending)) return true;
  return false;
}

}  // namespace

std::string TooManyTagsText() {
  const std::string most = std::to_string(kMaxListTags / 1000) + "," +
                           std::to_string(kMaxListTags % 1000 + 1000).substr(1);
  return "The list has more than " + most + " tags: one run prints " + most +
         " at most. Split it into lists of " + most + " or fewer.";
}

std::string CheckedWordsLine(std::string_view text, const std::string& where) {
  CheckText(text, where);
  const std::string_view words = Trim(text);
  if (words.find('\t') != std::string_view::npos)
    throw std::runtime_error(where + " has a tab between words.");
  return std::string(words);
}

std::vector<TagWords> ParseWordsList(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (bytes.empty()) throw std::runtime_error("The list has no tags: it is empty.");
  std::vector<TagWords> tags;
  size_t start = 0, line = 0;
  // A line end at the very end closes the last line; it does not begin another.
  while (start < bytes.size()) {
    ++line;
    if (tags.size() == static_cast<size_t>(kMaxListTags)) throw std::runtime_error(TooManyTagsText());
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view text = bytes.substr(start, end - start);
    start = end + 1;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    CheckText(text, Where(line));

    TagWords tag;
    if (!Trim(text).empty()) {
      size_t from = 0;
      for (;;) {
        const size_t bar = text.find('|', from);
        std::string_view part = Trim(text.substr(from, bar - from));
        const size_t tab = part.find('\t');
        if (tab != std::string_view::npos) {
          // Only the last line's words may be followed by the tag's picture, a file that is
          // named as one; anything else after a tab is a spreadsheet's columns pasted, as ever.
          const std::string_view picture = Trim(part.substr(tab + 1));
          if (bar != std::string_view::npos || !NamesAPicture(picture))
            throw std::runtime_error(LineError(line, "has a tab between words."));
          tag.picture = std::string(picture);
          part = Trim(part.substr(0, tab));
        }
        tag.lines.emplace_back(part);
        if (bar == std::string_view::npos) break;
        from = bar + 1;
      }
    }
    if (tag.lines.size() > kMaxWordLines)
      throw std::runtime_error(LineError(line, "has " + std::to_string(tag.lines.size()) +
                                                   " lines for one tag; a tag takes " +
                                                   std::to_string(kMaxWordLines) + " at most."));
    tags.push_back(std::move(tag));
  }
  return tags;
}

}  // namespace tagprint
