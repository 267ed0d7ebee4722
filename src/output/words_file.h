// A list of words read from a file: one tag per line, for a sheet of names.
#pragma once
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/words_list.h"

namespace tagprint {

// The largest list file taken, 16 MiB: far more names than any sheet run, and a device that
// never ends (/dev/zero) is refused rather than read until memory runs out.
inline constexpr qint64 kWordsFileLimit = 16 * 1024 * 1024;

// Reads and parses the list in `path`. Throws std::runtime_error naming the file: one that
// cannot be read (with the system's reason), one past kWordsFileLimit, and what the list's
// parser refuses (not UTF-8, a tag of too many lines, no tag at all).
// A tag's own picture named relative to the list is found beside the list.
std::vector<TagWords> ReadWordsFile(const QString& path);

// A spreadsheet's list: the names of its columns (its first row) and the rows under them.
struct WordsTable {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;  // as many cells as the row has
};

// Whether `path` names a spreadsheet's list (a .csv file) rather than a list of one tag a line.
bool IsCsvList(const QString& path);

// Reads a CSV file's bytes with libcsv, as spreadsheets write it (RFC 4180): quoted cells with
// commas, quotes and line breaks in them, UTF-8 with or without a byte order mark, cells apart
// by commas or, as a spreadsheet in another locale writes them, semicolons (whichever the first
// row has more of). The first row names the columns. A row whose cells are all empty (a
// spreadsheet's padding) is left out. Throws std::runtime_error naming the row for a file that
// is not CSV or not UTF-8, a cell with a control character, no column names, or no rows.
WordsTable ParseCsvList(std::string_view bytes);

// The tags of a spreadsheet's list: one a row, its lines the cells of `columns` (indexes into
// table.columns) in that order, a cell with line breaks giving a line each. Throws, naming the
// row, for a tag of more than kMaxWordLines lines, and past kMaxListTags rows.
// With `pictureColumn` (an index, or -1 for none), each row's cell there names the tag's own
// picture.
std::vector<TagWords> TagsFromColumns(const WordsTable& table, const std::vector<int>& columns,
                                      int pictureColumn = -1);

// The indexes of the columns named in `names` ("Name,Table": by name, any case, commas between),
// in that order. Throws std::runtime_error naming a column the table does not have, and the
// columns it has.
std::vector<int> ColumnsNamed(const WordsTable& table, const QString& names);

// Reads the spreadsheet's list in `path` and makes its tags from the columns named in
// `columns` (as ColumnsNamed reads them; empty for the first column alone). Throws as
// ReadWordsFile does, naming the file.
// `pictureColumn` names the column whose cells name each tag's own picture (found beside the
// list where relative); empty for none.
std::vector<TagWords> ReadCsvWordsFile(const QString& path, const QString& columns,
                                       const QString& pictureColumn = {});

// The bytes of the list file `path`, read a piece at a time and never waiting to open it: a pipe
// that no program writes into is refused at once. Throws as ReadWordsFile does for a file that
// cannot be read or is past kWordsFileLimit; std::bad_alloc where memory runs out.
std::string ReadWordsBytes(const QString& path);

}  // namespace tagprint
