#include "output/words_file.h"

#include <csv.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace tagprint {

namespace {

// The list is read a piece at a time: nothing larger is asked for at once, however large the
// file says it is or a device would give.
constexpr qint64 kPiece = 64 * 1024;

}  // namespace

namespace {

// Pictures named relative to the list lie beside it.
std::vector<TagWords> PicturesBesideList(std::vector<TagWords> tags, const QString& list) {
  const QDir folder = QFileInfo(list).absoluteDir();
  for (TagWords& tag : tags)
    if (!tag.picture.empty())
      tag.picture = QDir::cleanPath(folder.absoluteFilePath(QString::fromStdString(tag.picture)))
                        .toStdString();
  return tags;
}

}  // namespace

std::vector<TagWords> ReadWordsFile(const QString& path) {
  const std::string bytes = ReadWordsBytes(path);
  try {
    return PicturesBesideList(ParseWordsList(bytes), path);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(QStringLiteral("The list \"%1\" cannot be used: %2")
                                 .arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what()))
                                 .toStdString());
  }
}

std::string ReadWordsBytes(const QString& path) {
  const QString shown = QDir::toNativeSeparators(path);
  const auto fail = [&](const QString& why) {
    throw std::runtime_error(
        QStringLiteral("The list \"%1\" cannot be used: %2").arg(shown, why).toStdString());
  };
  QFile file;
#ifdef Q_OS_UNIX
  // Opened without waiting: a pipe that no program writes into would hold the open for ever.
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fail(qt_error_string(errno) + '.');
  struct stat status;
  const int error = ::fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
  if (error != 0) {
    ::close(fd);
    fail(qt_error_string(error) + '.');
  }
  std::string bytes;
  // A file says how large it is: room for all of it (up to the limit) at once, rather than
  // growing twice over as it is read.
  if (S_ISREG(status.st_mode))
    bytes.reserve(static_cast<size_t>(std::min<qint64>(status.st_size, kWordsFileLimit + 1)));
  if (S_ISFIFO(status.st_mode)) {
    // A pipe with a writer that has written nothing yet has nothing to read now; one with no
    // writer at all is at its end already, and would be an empty list at best.
    char first;
    const ssize_t n = ::read(fd, &first, 1);
    if (n == 0) {
      ::close(fd);
      fail(QStringLiteral("it is a pipe, and no program is writing into it."));
    }
    if (n == 1) bytes.push_back(first);
  }
  // The reads themselves wait for a slow writer, as any program reading a pipe does.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    const int error = errno;
    ::close(fd);
    fail(qt_error_string(error) + '.');
  }
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    fail(file.errorString() + '.');
  }
#else
  std::string bytes;
  file.setFileName(path);
  if (!file.open(QIODevice::ReadOnly)) fail(file.errorString() + '.');
#endif
  // Read to its end (a pipe gives its bytes in pieces), one byte past the limit at most, which
  // tells a file that is too large from one that just fits.
  char piece[kPiece];
  while (static_cast<qint64>(bytes.size()) <= kWordsFileLimit) {
    const qint64 want = std::min<qint64>(kPiece, kWordsFileLimit + 1 - qint64(bytes.size()));
    const qint64 n = file.read(piece, want);
    if (n < 0) fail(file.errorString() + '.');
    if (n == 0) break;
    bytes.append(piece, static_cast<size_t>(n));
  }
  if (static_cast<qint64>(bytes.size()) > kWordsFileLimit)
    fail(QStringLiteral("it is larger than %1 MiB.").arg(kWordsFileLimit / (1024 * 1024)));
  return bytes;
}

std::vector<TagWords> ReadCsvWordsFile(const QString& path, const QString& columns,
                                       const QString& pictureColumn) {
  const std::string bytes = ReadWordsBytes(path);
  try {
    const WordsTable table = ParseCsvList(bytes);
    const int picture = pictureColumn.isEmpty() ? -1 : ColumnsNamed(table, pictureColumn).at(0);
    return PicturesBesideList(
        TagsFromColumns(
            table, columns.isEmpty() ? std::vector<int>{0} : ColumnsNamed(table, columns), picture),
        path);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(QStringLiteral("The list \"%1\" cannot be used: %2")
                                 .arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what()))
                                 .toStdString());
  }
}

bool IsCsvList(const QString& path) {
  return path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

namespace {

// What libcsv hands over, cell by cell and row by row.
struct CsvRows {
  std::vector<std::vector<std::string>> rows{{}};
  bool rowOpen = false;
  static void Cell(void* text, size_t length, void* to) {
    auto* self = static_cast<CsvRows*>(to);
    self->rows.back().emplace_back(static_cast<const char*>(text), length);
    self->rowOpen = true;
  }
  static void RowEnd(int, void* to) {
    auto* self = static_cast<CsvRows*>(to);
    self->rows.emplace_back();
    self->rowOpen = false;
  }
};

// Comma or semicolon: whichever the first row has more of outside quotes.
unsigned char Delimiter(std::string_view bytes) {
  int commas = 0, semicolons = 0;
  bool quoted = false;
  for (const char c : bytes) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '\n' || c == '\r')) break;
    if (!quoted && c == ',') ++commas;
    if (!quoted && c == ';') ++semicolons;
  }
  return semicolons > commas ? ';' : ',';
}

std::string RowName(size_t row) {
  return "Row " + std::to_string(row) + " of the list";
}

}  // namespace

WordsTable ParseCsvList(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI) != 0) throw std::bad_alloc();
  csv_set_delim(&parser, Delimiter(bytes));
  CsvRows read;
  const size_t taken = csv_parse(&parser, bytes.data(), bytes.size(), CsvRows::Cell,
                                 CsvRows::RowEnd, &read);
  const bool whole = taken == bytes.size() &&
                     csv_fini(&parser, CsvRows::Cell, CsvRows::RowEnd, &read) == 0;
  const int error = csv_error(&parser);
  csv_free(&parser);
  if (error == CSV_ENOMEM) throw std::bad_alloc();
  if (!whole)
    throw std::runtime_error(RowName(read.rows.size()) + " is not CSV as a spreadsheet writes it (" +
                             csv_strerror(error) + ").");
  if (read.rows.back().empty()) read.rows.pop_back();  // the row the last line end began

  WordsTable table;
  if (read.rows.empty() || read.rows.front().empty())
    throw std::runtime_error("The list has no column names: its first row is empty.");
  for (size_t r = 0; r < read.rows.size(); ++r) {
    std::vector<std::string>& cells = read.rows[r];
    // Every cell is text a tag can carry; a line break inside quotes is a tag's next line.
    for (size_t c = 0; c < cells.size(); ++c) {
      const std::string where = RowName(r + 1) + ", column " + std::to_string(c + 1) + ",";
      std::string checked;
      std::string_view rest = cells[c];
      for (;;) {
        const size_t end = rest.find('\n');
        std::string_view part = rest.substr(0, end);
        if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
        checked += CheckedWordsLine(part, where);
        if (end == std::string_view::npos) break;
        checked += '\n';
        rest.remove_prefix(end + 1);
      }
      cells[c] = std::move(checked);
    }
    if (r == 0) {
      table.columns = std::move(cells);
      continue;
    }
    if (std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); }))
      continue;  // a spreadsheet's padding
    table.rows.push_back(std::move(cells));
  }
  if (table.rows.empty()) throw std::runtime_error("The list has no tags: it has no rows under its column names.");
  return table;
}

std::vector<TagWords> TagsFromColumns(const WordsTable& table, const std::vector<int>& columns,
                                      int pictureColumn) {
  if (table.rows.size() > static_cast<size_t>(kMaxListTags))
    throw std::runtime_error(TooManyTagsText());
  std::vector<TagWords> tags;
  tags.reserve(table.rows.size());
  for (size_t r = 0; r < table.rows.size(); ++r) {
    TagWords tag;
    for (const int column : columns) {
      const std::vector<std::string>& cells = table.rows[r];
      const std::string cell = column >= 0 && size_t(column) < cells.size() ? cells[column] : "";
      size_t from = 0;
      for (;;) {
        const size_t end = cell.find('\n', from);
        tag.lines.push_back(cell.substr(from, end - from));
        if (end == std::string::npos) break;
        from = end + 1;
      }
    }
    // No words in any chosen cell: a tag without words, as a blank line of a list.
    if (std::all_of(tag.lines.begin(), tag.lines.end(),
                    [](const std::string& line) { return line.empty(); }))
      tag.lines.clear();
    if (pictureColumn >= 0 && size_t(pictureColumn) < table.rows[r].size()) {
      const std::string& cell = table.rows[r][pictureColumn];
      const size_t first = cell.find_first_not_of(" \t");
      if (first != std::string::npos)
        tag.picture = cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
    }
    if (tag.lines.size() > static_cast<size_t>(kMaxWordLines))
      throw std::runtime_error(RowName(r + 2) + " has " + std::to_string(tag.lines.size()) +
                               " lines for one tag; a tag takes " +
                               std::to_string(kMaxWordLines) + " at most.");
    tags.push_back(std::move(tag));
  }
  return tags;
}

std::vector<int> ColumnsNamed(const WordsTable& table, const QString& names) {
  std::vector<int> chosen;
  QStringList all;
  for (const std::string& column : table.columns) all << QString::fromStdString(column);
  for (const QString& name : names.split(',')) {
    const QString wanted = name.trimmed();
    const qsizetype at = all.indexOf(wanted, 0);
    qsizetype found = at;
    if (found < 0)
      for (qsizetype i = 0; i < all.size() && found < 0; ++i)
        if (all[i].compare(wanted, Qt::CaseInsensitive) == 0) found = i;
    if (found < 0)
      throw std::runtime_error(
          QStringLiteral("The list has no column \"%1\"; its columns are %2.")
              .arg(wanted, "\"" + all.join(QStringLiteral("\", \"")) + "\"")
              .toStdString());
    chosen.push_back(static_cast<int>(found));
  }
  return chosen;
}

}  // namespace tagprint
