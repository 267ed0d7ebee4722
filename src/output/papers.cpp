/*
 * Keeps the named papers in a constant table, handed out as a view without copying, and builds the
 * default page apart from it.
 */
#include "output/papers.h"

#include <QMarginsF>

namespace tagprint {

namespace {
constexpr Paper kPapers[] = {
    {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal},
    {"A4", QPageSize::A4},         {"A5", QPageSize::A5},
    {"A3", QPageSize::A3},         {"Tabloid", QPageSize::Tabloid},
    {"Ledger", QPageSize::Ledger}, {"Executive", QPageSize::Executive},
};
}  // namespace

std::span<const Paper> Papers() {
  return kPapers;
}

QPageLayout DefaultPage() {
  // At 72 points to the inch, 612 by 792 less 18 a side leaves 576 by 756.
  return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                     QPageLayout::Point);
}

}  // namespace tagprint
