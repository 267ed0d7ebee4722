// The papers a sheet can be laid out on by name, and the page a sheet gets when nothing else
// is said: the command line's --paper and Printer Setup's list for a printer that declares no
// papers both read them.
#pragma once
#include <QPageLayout>
#include <QPageSize>
#include <span>

namespace tagprint {

struct Paper {
  const char* name;  // the name people use ("Letter"); Qt's own key is taken as well
  QPageSize::PageSizeId id;
};

// Letter, Legal, A4, A5, A3, Tabloid, Ledger, Executive, in that order.
std::span<const Paper> Papers();

// Letter with a quarter inch all round, upright: the printable area of a usual desktop printer.
QPageLayout DefaultPage();

}  // namespace tagprint
