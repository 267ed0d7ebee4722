// The words of the tags: one tag's lines, and a list file of one tag per line.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tagprint {

inline constexpr int kMaxWordLines = 4;

// The most tags one run prints from a list: 1,000 sheets of the usual 2 by 4 inch tags, far
// more than a sitting at the printer takes, and a bound on the time and memory of a run
// whatever the list holds (a file of blank lines is millions of tags). A longer list is
// refused as it is read, with this figure.
inline constexpr int kMaxListTags = 10000;

// "The list has more than 10,000 tags: ..." for a list past kMaxListTags.
std::string TooManyTagsText();

// The words of one tag: 0 to kMaxWordLines lines of UTF-8 text, top to bottom.
struct TagWords {
  TagWords() = default;
  TagWords(std::vector<std::string> lines, std::string picture = {})
      : lines(std::move(lines)), picture(std::move(picture)) {}
  bool operator==(const TagWords&) const = default;

  std::vector<std::string> lines;
  // The tag's own picture's file, filling it instead of the sheet's fill; empty for none.
  std::string picture;
};

// Reads a list file's bytes: one tag per line, '|' splitting a tag's lines
// ("Anna Lindqvist|Table 4"); a blank line gives a tag with no words; a UTF-8 byte order mark
// and CR LF line ends are accepted; a last line end does not start another tag. Throws
// std::runtime_error with a message a person can read, naming the line, for bytes that are not
// UTF-8, a tag of more than kMaxWordLines lines, a list of more than kMaxListTags tags (as soon
// as the next one begins), and a list with no tag at all.
// Control characters (NUL among them, and a tab between words) are refused too, naming the
// line; spaces and tabs round each line of words are dropped. A tab after the last line's words
// followed by a picture's file name (ending in .png, .jpg, .jpeg or .svg) gives the tag its own
// picture ("Anna Lindqvist|Table 4<TAB>anna.png"); a list without one reads as it always did,
// since a tab between words was refused, and still is otherwise.
std::vector<TagWords> ParseWordsList(std::string_view bytes);

// One line of a tag's words as given elsewhere (the command line's --words), checked as a
// list's lines are: UTF-8, no control characters (an embedded line end among them), no tab
// between words. Returns it without the spaces and tabs round it; throws std::runtime_error
// beginning with `where` ("--words line 2") for what is refused.
std::string CheckedWordsLine(std::string_view text, const std::string& where);

}  // namespace tagprint
