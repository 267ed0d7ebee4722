// What the spooler says of a queue's resolution, and whether it can be reached at all.
#include <QString>

#include "qtprinter.h"

#ifndef Q_OS_WIN
#include <cups/cups.h>
#include <cups/ppd.h>
#include <unistd.h>
#endif

namespace tagprint {

#ifndef Q_OS_WIN
namespace {
// "300dpi", "600x300dpi": the horizontal figure, or 0.
int ParseResolution(const char* text) {
  if (text == nullptr) return 0;
  int value = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > 100000) return 0;
  }
  return value;
}
}  // namespace

int QueueDefaultResolution(const QString& queue) {
  const QByteArray name = queue.section('/', 0, 0).toLocal8Bit();
  if (name.isEmpty()) return 0;
  int resolution = 0;

  // The queue's IPP attribute printer-resolution-default first.
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  if (cups_dest_t* dest = cupsGetDest(name.constData(), nullptr, count, dests)) {
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
      if (ipp_attribute_t* attr =
              cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
        int yres = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        const int xres = ippGetResolution(attr, 0, &yres, &units);
        if (xres > 0) resolution = units == IPP_RES_PER_CM ? (xres * 254 + 50) / 100 : xres;
      }
      cupsFreeDestInfo(info);
    }
  }
  cupsFreeDests(count, dests);
  if (resolution > 0) return resolution;

  // Else the PPD's DefaultResolution.
  if (const char* ppdFile = cupsGetPPD2(CUPS_HTTP_DEFAULT, name.constData())) {
    const QByteArray copy(ppdFile);
    if (ppd_file_t* ppd = ppdOpenFile(copy.constData())) {
      if (ppd_attr_t* attr = ppdFindAttr(ppd, "DefaultResolution", nullptr))
        resolution = ParseResolution(attr->value);
      ppdClose(ppd);
    }
    ::unlink(copy.constData());
  }
  return resolution;
}

QString SpoolerUnreachable() {
  const char* server = cupsServer();
  // A fresh connection: the library's shared one may still look open after the spooler went.
  http_t* http =
      httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
  if (http != nullptr) {
    httpClose(http);
    return {};
  }
  return QStringLiteral("the print spooler (%1) cannot be reached")
      .arg(QString::fromLocal8Bit(server));
}
#else
int QueueDefaultResolution(const QString&) {
  return 0;
}

QString SpoolerUnreachable() {
  return {};
}
#endif

}  // namespace tagprint
