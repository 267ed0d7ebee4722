// Reading a list file of one tag per line: what a good list gives, and what a bad one gets.
#include "sheet/words_list.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tagprint {
namespace {

using Lines = std::vector<std::vector<std::string>>;

Lines Parse(std::string_view bytes) {
  Lines tags;
  for (const TagWords& t : ParseWordsList(bytes)) tags.push_back(t.lines);
  return tags;
}

TEST(WordsList, GoodListsGiveOneTagPerLine) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines tags;
  };
  const Case cases[] = {
      {"one name, no line end", "Anna Lindqvist", {{"Anna Lindqvist"}}},
      {"the last line end starts no tag", "Anna\nBo\n", {{"Anna"}, {"Bo"}}},
      {"bars split a tag's lines", "Anna Lindqvist|Table 4\n", {{"Anna Lindqvist", "Table 4"}}},
      {"four lines", "a|b|c|d\n", {{"a", "b", "c", "d"}}},
      {"a blank line is a tag with no words", "Anna\n\nBo\n", {{"Anna"}, {}, {"Bo"}}},
      {"a line of blanks too", "Anna\n \t \nBo", {{"Anna"}, {}, {"Bo"}}},
      {"a blank line at the end", "Anna\n\n", {{"Anna"}, {}}},
      {"only a line end", "\n", {{}}},
      {"byte order mark and CR LF",
       "\xEF\xBB\xBF"
       "Anna|Table 4\r\nBo\r\n",
       {{"Anna", "Table 4"}, {"Bo"}}},
      {"blanks round each line trimmed", "  Anna  |\tTable 4 \n", {{"Anna", "Table 4"}}},
      {"an empty line between bars kept", "To:||From:", {{"To:", "", "From:"}}},
      {"UTF-8 of every length", "Zoë|日本|😀\n", {{"Zoë", "日本", "😀"}}},
      {"the highest code point", "\xF4\x8F\xBF\xBF", {{"\xF4\x8F\xBF\xBF"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.bytes), c.tags) << c.what;
  // As many tags as a run prints, the last line end ending the last of them.
  EXPECT_EQ(ParseWordsList(std::string(kMaxListTags, '\n')).size(), size_t{kMaxListTags});
}

// --words lines get the list's checks, named as the option; spaces and tabs round them go.
TEST(WordsList, WordsLinesAreCheckedAsAListsLines) {
  EXPECT_EQ(CheckedWordsLine(" \tAnna Lindqvist\t ", "--words"), "Anna Lindqvist");
  EXPECT_EQ(CheckedWordsLine("\t", "--words"), "");
  const std::pair<std::string, const char*> refused[] = {
      {"Anna\nBob", "--words has a control character (U+000A) in it."},
      {"Anna\x07", "--words has a control character (U+0007) in it."},
      {"Anna\xC2\x85", "--words has a control character (U+0085) in it."},
      {"Zo\xEB", "--words is not UTF-8 text (byte 0xEB at column 3)."},
      {"Anna\tBob", "--words has a tab between words."},
  };
  for (const auto& [line, message] : refused) {
    try {
      CheckedWordsLine(line, "--words");
      ADD_FAILURE() << message << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}

// The list of what a bad list file gets: each input and its message.
TEST(WordsList, BadListsAreRefusedNamingTheLine) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"empty file", "", "The list has no tags: it is empty."},
      {"only a byte order mark", "\xEF\xBB\xBF", "The list has no tags: it is empty."},
      {"five lines in a tag", "Anna\na|b|c|d|e\n",
       "Line 2 of the list has 5 lines for one tag; a tag takes 4 at most."},
      {"Latin-1, not UTF-8", "Anna\nZo\xEB\n",
       "Line 2 of the list is not UTF-8 text (byte 0xEB at column 3)."},
      {"a sequence cut short by the line end", "Zo\xC3\nBo",
       "Line 1 of the list is not UTF-8 text (byte 0xC3 at column 3)."},
      {"a sequence cut short by the next byte",
       "\xE6\x97"
       "A",
       "Line 1 of the list is not UTF-8 text (byte 0x41 at column 3)."},
      {"a continuation byte alone", "a\n\x80",
       "Line 2 of the list is not UTF-8 text (byte 0x80 at column 1)."},
      {"overlong slash", "\xC0\xAF",
       "Line 1 of the list is not UTF-8 text (byte 0xC0 at column 1)."},
      {"overlong in three bytes", "\xE0\x80\xAF",
       "Line 1 of the list is not UTF-8 text (byte 0x80 at column 2)."},
      {"overlong in four bytes", "\xF0\x80\x80\xAF",
       "Line 1 of the list is not UTF-8 text (byte 0x80 at column 2)."},
      {"a surrogate", "\xED\xA0\x80",
       "Line 1 of the list is not UTF-8 text (byte 0xA0 at column 2)."},
      {"past U+10FFFF", "\xF4\x90\x80\x80",
       "Line 1 of the list is not UTF-8 text (byte 0x90 at column 2)."},
      {"a byte never in UTF-8", "ab\xFF",
       "Line 1 of the list is not UTF-8 text (byte 0xFF at column 3)."},
      {"a NUL byte", "Anna\nB\0o\n"s, "Line 2 of the list has a control character (U+0000) in it."},
      {"a CR alone, as old line ends", "Anna\rBo\r",
       "Line 1 of the list has a control character (U+000D) in it."},
      {"an escape", "\x1B[1mAnna", "Line 1 of the list has a control character (U+001B) in it."},
      {"DEL", "Anna\x7F", "Line 1 of the list has a control character (U+007F) in it."},
      {"a C1 control", "a\nb\n\xC2\x85",
       "Line 3 of the list has a control character (U+0085) in it."},
      {"a tab between words, as a spreadsheet's columns", "Anna\tTable 4",
       "Line 1 of the list has a tab between words."},
      // Past the most tags a run prints, however little each takes: refused as the next
      // begins, not after millions of blank lines have been made into tags.
      {"one tag more than a run prints", std::string(kMaxListTags + 1, '\n'),
       "The list has more than 10,000 tags: one run prints 10,000 at most. Split it into lists "
       "of 10,000 or fewer."},
      {"16 MiB of blank lines", std::string(16 * 1024 * 1024, '\n'),
       "The list has more than 10,000 tags: one run prints 10,000 at most. Split it into lists "
       "of 10,000 or fewer."},
  };
  for (const Case& c : cases) {
    try {
      ParseWordsList(c.bytes);
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
  }
}

}  // namespace
}  // namespace tagprint

namespace tagprint {
namespace {

// A tab after the last line's words names the tag's own picture; a list without one reads as
// it always did, tabs padding a line included.
TEST(WordsListPictures, FollowTheLastLinesWordsAfterATab) {
  const std::vector<TagWords> tags =
      ParseWordsList("Anna Lindqvist|Table 4\tanna.png\n\t Bo \t\nCeci\t pictures/ceci.jpg \n");
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[0].lines, (std::vector<std::string>{"Anna Lindqvist", "Table 4"}));
  EXPECT_EQ(tags[0].picture, "anna.png");
  EXPECT_EQ(tags[1].lines, std::vector<std::string>{"Bo"});
  EXPECT_EQ(tags[1].picture, "");
  EXPECT_EQ(tags[2].lines, std::vector<std::string>{"Ceci"});
  EXPECT_EQ(tags[2].picture, "pictures/ceci.jpg");
  // Not after the last line, and not anything but a picture's name: refused as before.
  EXPECT_THROW(ParseWordsList("Anna\tanna.png|Table 4\n"), std::runtime_error);
  EXPECT_THROW(ParseWordsList("Anna\tTable 4.pdf\n"), std::runtime_error);
}

}  // namespace
}  // namespace tagprint
