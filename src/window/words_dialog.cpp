/*
 * Lets the user choose the words for a sheet's tags and shows one tag drawn with them. The
 * controls hold the choice, which Words() rebuilds at each call, while list_, table_ and
 * listProblem_ keep what came from a list file. A change that can alter the list's fit goes to
 * CheckList() first and then to Redraw(), which writes the list's line and the picture.
 * DrawOneTag() runs the sheet job on a page in memory, so a refusal arrives as an exception and is
 * shown as text.
 */
#include "words_dialog.h"

#include <QDir>
#include <QFontDatabase>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidgetItem>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <stdexcept>

#include "output/qt_canvas.h"
#include "output/words_file.h"
#include "texts.h"

namespace tagprint {

namespace {

// One cell as a page: the job draws its tag into an image through the printer's own canvas.
class OneTagDevice : public PrinterDevice {
 public:
  OneTagDevice(int32_t width, int32_t height, int32_t dpi, const QColor& pen)
      : image(width, height, QImage::Format_RGB32), dpi_(dpi), pen_(pen) {
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
  }
  QImage image;

  std::string PrinterName() override { return "tag"; }
  int32_t PageWidth() override { return image.width(); }
  int32_t PageHeight() override { return image.height(); }
  // Whatever is asked for, the answer is the one resolution, which suits a page whose dots are
  // square.
  int32_t DeviceCaps(Cap) override { return dpi_; }
  void BeginDoc() override {
    painter_.begin(&image);
    painter_.setRenderHint(QPainter::Antialiasing);
    canvas_.Attach(&painter_);
  }
  void SetPenWidth(int32_t dots) override { painter_.setPen(SheetPen(pen_, dots)); }
  Canvas& GetCanvas() override { return canvas_; }
  void EndDoc() override {
    // The canvas lets go of the painter before the painter ends.
    canvas_.Attach(nullptr);
    painter_.end();
  }

 private:
  int32_t dpi_;
  QColor pen_;
  // Declared after image, so that when the job throws before EndDoc() the painter is destroyed
  // before the image it paints on.
  QPainter painter_;
  QtCanvas canvas_;
};

}  // namespace

// Needs sheet.kind set, as it is read here without a check.
QImage DrawOneTag(const WordsSheet& sheet, const SheetWords& words, QImage* bare) {
  PrinterMetrics metrics = sheet.metrics;
  // A 600 dpi printer is drawn at 300, a 203 dpi one at 203. The tag's size in dots is worked out
  // from this resolution, not from the printer's own.
  metrics.DpiX = std::clamp(metrics.DpiX, 2, 300);
  metrics.DpiY = metrics.DpiX;
  const TagDots tag = ConvertTagSize(sheet.width, sheet.length, metrics);
  // The page is the tag and its bleed all round, where the fill reaches.
  const int32_t bleed = sheet.fill.BleedDots(metrics.DpiX);
  const auto draw = [&](const SheetWords& drawn) {
    // The tag's length runs across the image. A tag of 300 by 150 dots with a bleed of 10 gets an
    // image of 320 by 170; the floor of 1 keeps the image from being null.
    OneTagDevice device(std::max(1, tag.Ld + 2 * bleed), std::max(1, tag.Wd + 2 * bleed),
                        metrics.DpiX, sheet.pen);
    // The metrics are read back from the device, so the job takes the image as its whole page
    // instead of the printer's paper.
    PrinterMetrics shown;
    RefreshPrinterMetrics(device, shown);
    const bool hole = sheet.hole;
    SheetSettings settings = MakeSheetSettings(sheet.kind->index, sheet.width, sheet.length, shown,
                                               [hole] { return hole; });
    settings.fill = sheet.fill;
    settings.words = drawn;
    HoleBox box;
    RunSheetJob(device, shown, settings, box);
    return device.image;
  };
  // Drawn before the words, so that the caller already has this picture if drawing them throws.
  if (bare != nullptr) *bare = draw(SheetWords());
  SheetWords first = words;
  // One tag is drawn, so one entry of a list is enough, and everyTag makes it count as the words
  // of whichever tag that is.
  if (!first.tags.empty()) first.tags.resize(1);
  first.everyTag = true;
  return draw(first);
}

QString WordsThatDoNotFit(const WordsSheet& sheet, const SheetWords& words) {
  if (!words.Any() || sheet.kind == nullptr) return {};
  const bool hole = sheet.hole;
  SheetSettings settings = MakeSheetSettings(sheet.kind->index, sheet.width, sheet.length,
                                             sheet.metrics, [hole] { return hole; });
  settings.words = words;
  const TagDots tag = ConvertTagSize(sheet.width, sheet.length, sheet.metrics);
  if (tag.Wd < 1 || tag.Ld < 1) return {};  // the sheet itself is refused, and says why
  QtCanvas measure;  // measures alone: nothing is attached to draw on
  try {
    // Only whether this throws matters here; the fitted result is dropped.
    FitSheetWords(measure, *sheet.kind, settings, sheet.metrics, tag.Wd, tag.Ld);
  } catch (const std::runtime_error& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

// The sheet is copied, but its kind is a pointer and must outlive the dialog. The controls are
// filled before their signals are connected, as setting a line's text would otherwise check
// SameWordsRadio and lose the choice of a list.
WordsDialog::WordsDialog(const SheetWords& words, const WordsSheet& sheet,
                         std::function<QString(QWidget*)> openList, QWidget* parent)
    : QDialog(parent), sheet_(sheet), openList_(std::move(openList)) {
  setupUi(this);
  setWindowTitle(WindowTexts::WordsDialogTitle());
  QLineEdit* lines[] = {Line1Edit, Line2Edit, Line3Edit, Line4Edit};
  if (words.Any() && words.everyTag) {
    SameWordsRadio->setChecked(true);
    for (size_t i = 0; i < words.tags.front().lines.size() && i < 4; ++i)
      lines[i]->setText(QString::fromStdString(words.tags.front().lines[i]));
  } else if (words.Any()) {
    ListRadio->setChecked(true);
    list_ = words.tags;
  }
  const QString family = QString::fromStdString(words.family);
  // A family not installed here leaves the combo's own font, which Words() then returns.
  if (QFontDatabase::hasFamily(family)) FontCombo->setCurrentFont(QFont(family));
  SizeSpin->setValue(words.sizePt);

  for (QLineEdit* line : lines) {
    line->setMaxLength(200);
    connect(line, &QLineEdit::textChanged, this, [this] {
      SameWordsRadio->setChecked(true);
      Redraw();
    });
  }
  for (QRadioButton* radio : {NoWordsRadio, SameWordsRadio, ListRadio})
    connect(radio, &QRadioButton::toggled, this, [this](bool on) {
      // Switching toggles two buttons, one off and one on; only the one going on redraws.
      if (on) Redraw();
    });
  connect(OpenListButton, &QPushButton::clicked, this, [this] { OpenList(); });
  connect(ColumnsTable, &QTableWidget::itemChanged, this, [this] { TakeColumns(); });
  // The list is fitted again for a font or size of its own.
  connect(FontCombo, &QFontComboBox::currentFontChanged, this, [this] {
    // CheckList() comes first, since Redraw() shows the problem it finds.
    CheckList();
    Redraw();
  });
  connect(SizeSpin, &QSpinBox::valueChanged, this, [this] {
    CheckList();
    Redraw();
  });
  CheckList();
  Redraw();
}

SheetWords WordsDialog::Words() const {
  SheetWords words;
  words.family = FontCombo->currentFont().family().toStdString();
  words.sizePt = SizeSpin->value();
  if (SameWordsRadio->isChecked()) {
    TagWords tag;
    // Blank lines above or between others are kept: "", "Ann", "", "" becomes "", "Ann".
    for (const QLineEdit* line : {Line1Edit, Line2Edit, Line3Edit, Line4Edit})
      tag.lines.push_back(line->text().toStdString());
    // Blank lines below the last one with words are no lines at all.
    while (!tag.lines.empty() && tag.lines.back().empty()) tag.lines.pop_back();
    if (!tag.lines.empty()) {
      words.tags = {tag};
      words.everyTag = true;
    }
  } else if (ListRadio->isChecked()) {
    words.tags = list_;
  }
  return words;
}

void WordsDialog::OpenList() {
  const QString file = openList_ ? openList_(this) : QString();
  if (file.isEmpty()) return;
  try {
    // Dropped first, so that a plain list does not leave an earlier spreadsheet's columns for
    // TakeColumns() to use.
    table_.reset();
    if (IsCsvList(file)) {
      const std::string bytes = ReadWordsBytes(file);
      try {
        table_ = ParseCsvList(bytes);
      } catch (const std::runtime_error& e) {
        throw std::runtime_error(QStringLiteral("The list \"%1\" cannot be used: %2")
                                     .arg(QDir::toNativeSeparators(file), QString::fromUtf8(e.what()))
                                     .toStdString());
      }
      ShowColumns();
      // Column 0 matches the one tick ShowColumns() sets.
      list_ = TagsFromColumns(*table_, {0});
    } else {
      ColumnsTable->hide();
      list_ = ReadWordsFile(file);
    }
  } catch (const std::runtime_error& e) {
    // A refused file also drops the list read before it. The message is set before ListRadio is
    // checked, because that toggle already redraws.
    list_.clear();
    table_.reset();
    ColumnsTable->hide();
    listProblem_.clear();
    ListCountLabel->setText(QString::fromUtf8(e.what()));
    ListRadio->setChecked(true);
    Redraw();
    return;
  }
  CheckList();
  ListRadio->setChecked(true);
  // Needed when ListRadio was already checked, as no toggle is raised then.
  Redraw();
}

void WordsDialog::ShowColumns() {
  // Filling the table would raise itemChanged and run TakeColumns() while later rows still have no
  // items.
  const QSignalBlocker quiet(ColumnsTable);
  const std::vector<std::string>& columns = table_->columns;
  ColumnsTable->setRowCount(static_cast<int>(columns.size()));
  for (size_t c = 0; c < columns.size(); ++c) {
    auto* name = new QTableWidgetItem(QString::fromStdString(columns[c]));
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    name->setCheckState(c == 0 ? Qt::Checked : Qt::Unchecked);
    ColumnsTable->setItem(static_cast<int>(c), 0, name);
    // The table must have at least one row. A first row shorter than the header gives empty
    // examples, and a cell of two lines shows as "Ann / Lee".
    const std::vector<std::string>& first = table_->rows.front();
    auto* example = new QTableWidgetItem(
        c < first.size() ? QString::fromStdString(first[c]).replace('\n', QStringLiteral(" / "))
                         : QString());
    example->setFlags(Qt::ItemIsEnabled);
    ColumnsTable->setItem(static_cast<int>(c), 1, example);
  }
  ColumnsTable->horizontalHeader()->setStretchLastSection(true);
  ColumnsTable->verticalHeader()->hide();
  ColumnsTable->resizeColumnToContents(0);
  ColumnsTable->show();
}

void WordsDialog::TakeColumns() {
  if (!table_) return;
  std::vector<int> chosen;
  // Table rows stand for the file's columns, so the row number is the column's index.
  for (int row = 0; row < ColumnsTable->rowCount(); ++row)
    if (ColumnsTable->item(row, 0)->checkState() == Qt::Checked) chosen.push_back(row);
  try {
    list_ = TagsFromColumns(*table_, chosen);
    CheckList();
  } catch (const std::runtime_error& e) {
    list_.clear();
    listProblem_.clear();
    ListCountLabel->setText(QString::fromUtf8(e.what()));
  }
  ListRadio->setChecked(true);
  Redraw();
}

void WordsDialog::CheckList() {
  listProblem_.clear();
  if (list_.empty()) return;
  // Takes the font and size from the controls; the tags are replaced by the list, so the check
  // holds whichever radio button is checked.
  SheetWords words = Words();
  words.tags = list_;
  words.everyTag = false;
  listProblem_ = WordsThatDoNotFit(sheet_, words);
}

void WordsDialog::Redraw() {
  const SheetWords words = Words();
  if (ListRadio->isChecked() && !list_.empty()) {
    const TagDots tag = ConvertTagSize(sheet_.width, sheet_.length, sheet_.metrics);
    const int32_t perSheet = TagsWithWords(*sheet_.kind, tag.Wd, tag.Ld, sheet_.metrics);
    const QString count = WindowTexts::WordsListCount(int(list_.size()), PagesFor(words, perSheet));
    // A message with a double quote in it, such as the refusal naming a CSV file, stays; any other
    // text gives way to the general one while there is no list.
    ListCountLabel->setText(listProblem_.isEmpty() ? count : count + '\n' + listProblem_);
  } else if (list_.empty() && !ListCountLabel->text().contains(QLatin1Char('"'))) {
    ListCountLabel->setText(WindowTexts::NoWordsList());
  }
  QImage image;
  QImage bare;
  QString note;
  try {
    image = DrawOneTag(sheet_, words, &bare);
  } catch (const std::exception& e) {
    // If the words were refused, this is the tag without them; if that drawing failed too, it is
    // null and the previous picture stays.
    image = bare;
    note = QString::fromUtf8(e.what());
  }
  DrawingNote->setText(note);
  if (image.isNull()) return;
  // The minimum size serves while the label has not been laid out, as in the constructor's first
  // call.
  const QSize room = TagDrawing->contentsRect().size().expandedTo(TagDrawing->minimumSize());
  const qreal ratio = devicePixelRatioF();
  QPixmap pixmap =
      QPixmap::fromImage(image.scaled(room * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  // The picture is scaled in device pixels: at a ratio of 2, room for 200 by 100 gets up to 400 by
  // 200 pixels, and this line makes them take up 200 by 100 again.
  pixmap.setDevicePixelRatio(ratio);
  TagDrawing->setPixmap(pixmap);
}

}  // namespace tagprint
