// Finding, checking and loading a part of the program (tagprint-files.so, tagprint-gui.so)
// where there is a dynamic loader.
#pragma once
#include <string>
#include <vector>

namespace tagprint {

using PartEntry = int (*)(int argc, char** argv);

// The places a part may lie, in the order they are tried: beside the program (the build
// tree), then the installed folder relative to it. `ownPath` is the program's own file; when
// it is not known for sure (empty, not absolute), only `installedFolder`, an absolute path:
// never a folder taken from the environment or the working folder.
std::vector<std::string> PartPlaces(const std::string& ownPath, const std::string& relativeFolder,
                                    const std::string& installedFolder, const std::string& name);

// The program's own file, from the kernel (/proc/self/exe); empty where that cannot be read
// whole (no /proc, a path longer than PATH_MAX).
std::string OwnPath();

// Empty when the file at `path` is a whole shared library as far as the loader will read it,
// and shows `entry`; else why not ("No such file or directory", "it is cut short (...)", "it is
// not the part of tagprint 1.1.0 (...)"). Reads the file; maps and runs nothing of it.
std::string PartProblem(const std::string& path, const char* entry);

// The symbol `entry` of the first of `places` that is there, loaded for the rest of the
// process; null where none can be loaded, and `why` then says why for each place looked at.
void* FindPartEntry(const std::vector<std::string>& places, const char* entry, std::string& why);

// The entry point `entry` of the first of `places` that is there. Where none can be loaded,
// says why for each place looked at, after `note`, and ends the process with exit code 1.
PartEntry LoadPart(const std::vector<std::string>& places, const char* entry, const char* note);

}  // namespace tagprint
