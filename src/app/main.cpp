// tagprint: prints sheets of tag outlines. With --print it prints one sheet and exits;
// otherwise it opens its window.
//
// The program itself needs only Qt's core: it says its version, and hands everything else to
// one of two parts, each loaded only when it is wanted (see files_main.h and gui_main.h):
// the command line's sheet files (Qt's painting and the DXF library), then the window and
// printing on queues (Qt's widgets, printer support and the spooler's library). A script that
// makes many sheet files pays for little more than the drawing.
#include <QTextStream>
#include <cstdlib>
#include <cstring>

#include "app/files_main.h"
#include "app/gui_main.h"
#include "cli/arguments.h"

#ifdef TAGPRINT_MODULE_FOLDER
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <iostream>
#include <string>

namespace {

using Entry = int (*)(int, char**);

// A part of the program, beside it in the build tree, else where the package installs it
// (TAGPRINT_MODULE_FOLDER, relative to the program's folder). Found from the program's own
// file, never from the environment or the working folder.
std::string ModulePath(const std::string& name) {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string folder = length > 0 ? std::string(self, static_cast<size_t>(length)) : "./";
  folder.erase(folder.rfind('/') + 1);
  const std::string beside = folder + name;
  if (access(beside.c_str(), R_OK) == 0) return beside;
  return folder + TAGPRINT_MODULE_FOLDER + name;
}

Entry Load(const char* name, const char* symbol) {
  const std::string path = ModulePath(name);
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto entry = module != nullptr ? reinterpret_cast<Entry>(dlsym(module, symbol)) : nullptr;
  if (entry == nullptr) {
    std::cerr << "tagprint cannot load a part of itself (" << path << "): " << dlerror()
              << std::endl;
    std::exit(1);
  }
  return entry;
}

int RunFiles(int argc, char** argv) {
  return Load("tagprint-files.so", "tagprint_files_main")(argc, argv);
}
int RunGui(int argc, char** argv) {
  return Load("tagprint-gui.so", "tagprint_gui_main")(argc, argv);
}

}  // namespace
#else
namespace {
int RunFiles(int argc, char** argv) {
  return tagprint_files_main(argc, argv);
}
int RunGui(int argc, char** argv) {
  return tagprint_gui_main(argc, argv);
}
}  // namespace
#endif

int main(int argc, char** argv) {
  const QString refused = tagprint::UnusableArgument(argc, argv);
  if (!refused.isEmpty()) {
    QTextStream(stderr) << refused << Qt::endl;
    return 2;
  }
  // Qt's own options are taken off the arguments by the window side's application object.
  if (!tagprint::WantsCommandLine(argc, argv) || tagprint::HasQtOption(argc, argv))
    return RunGui(argc, argv);
  // The version alone is said here; with anything else the option parser decides.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    QTextStream(stdout) << tagprint::VersionLine() << Qt::endl;
    return 0;
  }
  const int result = RunFiles(argc, argv);
  return result == kTagprintHandOver ? RunGui(argc, argv) : result;
}
