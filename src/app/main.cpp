// tagprint: prints sheets of tag outlines. With --print it prints one sheet and exits;
// otherwise it opens its window.
//
// The program itself needs only Qt's core: it refuses what no part could take, says its
// version, and decides once, from the arguments, which of two parts runs the command, each
// loaded only when it is wanted (see files_main.h and gui_main.h): a sheet written into a file
// (Qt's painting and the DXF library), or anything else, the window and printing on queues
// included (Qt's widgets, printer support and the spooler's library). A script that makes many
// sheet files pays for little more than the drawing.
#include <QTextStream>
#include <cstring>

#include "app/arguments.h"
#include "app/files_main.h"
#include "app/gui_main.h"
#include "cli/version.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>

namespace {

// The program is a window program on Windows: it gets no console of its own. Started from one
// (cmd, PowerShell), its command line answers there; output the caller redirected stays where it
// was sent.
void AnswerInStartingConsole() {
  const auto unset = [](DWORD which) {
    return GetFileType(GetStdHandle(which)) == FILE_TYPE_UNKNOWN;
  };
  const bool out = unset(STD_OUTPUT_HANDLE);
  const bool err = unset(STD_ERROR_HANDLE);
  if (!(out || err) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  FILE* stream = nullptr;
  if (out) freopen_s(&stream, "CONOUT$", "w", stdout);
  if (err) freopen_s(&stream, "CONOUT$", "w", stderr);
}

}  // namespace
#endif

#ifdef TAGPRINT_PARTS_FOLDER
#include <string>

#include "app/part_loader.h"

namespace {

// A part of the program: beside it in the build tree, else where the package installs it.
// Found from the program's own file, never from the environment or the working folder; where
// that file cannot be known, only in the installed folder.
tagprint::PartEntry Load(const char* name, const char* entry) {
  const std::string own = tagprint::OwnPath();
  const auto places =
      tagprint::PartPlaces(own, TAGPRINT_PARTS_FROM_PROGRAM, TAGPRINT_PARTS_FOLDER, name);
  return tagprint::LoadPart(places, entry,
                            own.empty() ? " Its own file cannot be known (no /proc, or a path "
                                          "longer than the system takes), so only the "
                                          "installed folder was looked at."
                                        : "");
}

int RunFiles(int argc, char** argv) {
  return Load("tagprint-files.so", TAGPRINT_TEXT(TAGPRINT_FILES_MAIN))(argc, argv);
}
int RunGui(int argc, char** argv) {
  return Load("tagprint-gui.so", TAGPRINT_TEXT(TAGPRINT_GUI_MAIN))(argc, argv);
}

}  // namespace
#else
namespace {
int RunFiles(int argc, char** argv) {
  return TAGPRINT_FILES_MAIN(argc, argv);
}
int RunGui(int argc, char** argv) {
  return TAGPRINT_GUI_MAIN(argc, argv);
}
}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  AnswerInStartingConsole();
#endif
  for (const QString& refused :
       {tagprint::UnusableArgument(argc, argv), tagprint::MissingOptionValue(argc, argv)}) {
    if (!refused.isEmpty()) {
      QTextStream(stderr) << refused << Qt::endl;
      return 2;
    }
  }
  // The version alone is said here; with anything else the option parser decides.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    QTextStream(stdout) << tagprint::VersionLine() << Qt::endl;
    return 0;
  }
  return tagprint::AsksForSheetFile(argc, argv) ? RunFiles(argc, argv) : RunGui(argc, argv);
}
