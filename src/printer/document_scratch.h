// Where a queue's document is written before it is handed to the spooler.
#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

namespace tagprint {

// A place for a document from a writer that takes only a file name and does not report its
// own write errors (Qt's print engines). Where the system allows, it lives in memory: nothing
// on disk can fill up under it and a killed process leaves nothing behind. Elsewhere it is a
// temporary file named with the process id, and files of processes that have ended are
// removed when the next one is made. What was written is read back whole by Contents.
class DocumentScratch {
 public:
  enum class Place { Anywhere, TemporaryFolder };
  // Throws when no place can be made. TemporaryFolder asks for the file even where memory
  // would do.
  explicit DocumentScratch(Place place = Place::Anywhere);
  ~DocumentScratch();
  DocumentScratch(const DocumentScratch&) = delete;
  DocumentScratch& operator=(const DocumentScratch&) = delete;

  // The name to give the writer; it stays valid while this object lives.
  QString Path() const;
  // Everything written so far. Throws when it cannot be read.
  QByteArray Contents() const;
  // The folder the document is written into; empty while it lives in memory.
  QString Folder() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace tagprint
