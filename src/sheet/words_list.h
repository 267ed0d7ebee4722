// The words of the tags: one tag's lines, and a list file of one tag per line.
#pragma once
#include <string>
#include <string_view>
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
  std::vector<std::string> lines;
  bool operator==(const TagWords&) const = default;
};

// Reads a list file's bytes: one tag per line, '|' splitting a tag's lines
// ("Anna Lindqvist|Table 4"); a blank line gives a tag with no words; a UTF-8 byte order mark
// and CR LF line ends are accepted; a last line end does not start another tag. Throws
// std::runtime_error with a message a person can read, naming the line, for bytes that are not
// UTF-8, a tag of more than kMaxWordLines lines, a list of more than kMaxListTags tags (as soon
// as the next one begins), and a list with no tag at all.
// Control characters (NUL among them, and a tab between words) are refused too, naming the
// line; spaces and tabs round each line of words are dropped.
std::vector<TagWords> ParseWordsList(std::string_view bytes);

// One line of a tag's words as given elsewhere (the command line's --words), checked as a
// list's lines are: UTF-8, no control characters (an embedded line end among them), no tab
// between words. Returns it without the spaces and tabs round it; throws std::runtime_error
// beginning with `where` ("--words line 2") for what is refused.
std::string CheckedWordsLine(std::string_view text, const std::string& where);

}  // namespace tagprint
