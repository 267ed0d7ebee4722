// The printer as the sheet job sees it: a page of dots and a canvas to draw on; and where a
// finished sheet went.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "canvas.h"

namespace tagprint {

enum class Cap { LOGPIXELSX, LOGPIXELSY };

// The paper and where the printable area lies on it, in dots of the device's resolutions.
struct PagePlacement {
  int32_t paperWidth = 0;
  int32_t paperHeight = 0;
  int32_t areaLeft = 0;  // the printable area's top-left corner on the paper
  int32_t areaTop = 0;
};

// What the sheet job needs of a printer. The Qt one wraps QPrinter; tests use a recorder.
// Every failure is thrown as an exception whose what() a person can read.
struct PrinterDevice {
  virtual ~PrinterDevice() = default;
  virtual std::string PrinterName() = 0;  // throws when no printer can be named
  virtual int32_t PageWidth() = 0;        // printable area, dots
  virtual int32_t PageHeight() = 0;
  virtual int32_t DeviceCaps(Cap cap) = 0;
  virtual void BeginDoc() = 0;  // throws if a document is already open
  virtual void SetPenWidth(int32_t dots) = 0;
  virtual Canvas& GetCanvas() = 0;
  // Ends the page drawn so far and starts the next one of the same document: a list of words
  // longer than a sheet goes out as one document of several pages.
  virtual void NewPage() {
    throw std::runtime_error("The printer " + PrinterName() + " takes one page per document.");
  }
  virtual void EndDoc() = 0;  // throws if the document cannot be handed over
  // The paper the printable area lies on, for what is placed from the paper's edges
  // (registration marks). A device that knows no paper around its page has it edge to edge.
  virtual PagePlacement Placement() { return {PageWidth(), PageHeight(), 0, 0}; }
};

// A device that can say where its last sheet went, for the message about a log that could not
// be saved: the person must not print the sheet again.
struct SheetDestination {
  virtual ~SheetDestination() = default;
  // "The sheet itself has been written to ...", a whole sentence (UTF-8).
  virtual std::string SheetDoneText() = 0;
};

}  // namespace tagprint
