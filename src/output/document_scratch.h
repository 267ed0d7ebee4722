// Where a queue's document is written before it is handed to the spooler.
#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

class QFile;

namespace tagprint {

// A place for a document from a writer that takes only a file name and does not report its
// own write errors (Qt's print engines). Where the system allows, it lives in memory: nothing
// on disk can fill up under it and a killed process leaves nothing behind. Elsewhere it is a
// temporary file named with the process id, and files of processes that have ended are
// removed when the next one is made. What was written is mapped by Contents, never copied:
// a document of a thousand pages costs the process no memory of its own to check or pass on.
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
  // Everything written so far, as the file holds it (mapped): valid until the next call and
  // while this object lives. Throws when it cannot be read.
  QByteArray Contents() const;
  // The folder the document is written into; empty while it lives in memory.
  QString Folder() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  mutable std::unique_ptr<QFile> mapped_;  // what Contents maps
};

}  // namespace tagprint
