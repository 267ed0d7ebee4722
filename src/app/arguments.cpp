#include "app/arguments.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tagprint {

namespace {

// Qt's options that take the next argument as their value (one dash or two).
constexpr const char* kQtOptionsWithValue[] = {"platform",
                                               "platformpluginpath",
                                               "platformtheme",
                                               "plugin",
                                               "qwindowgeometry",
                                               "qwindowicon",
                                               "qwindowtitle",
                                               "session",
                                               "display",
                                               "geometry",
                                               "title",
                                               "icon",
                                               "name",
                                               "style",
                                               "stylesheet"};

bool IsQtOptionWithValue(const char* argument) {
  if (argument[0] != '-') return false;
  const char* name = argument + (argument[1] == '-' ? 2 : 1);
  for (const char* option : kQtOptionsWithValue)
    if (std::strcmp(name, option) == 0) return true;
  return false;
}

// Qt's options for the window that take no value.
constexpr const char* kQtFlags[] = {"reverse", "nograb",      "dograb",
                                    "sync",    "widgetcount", "testability"};

bool IsQtFlag(const char* argument) {
  if (argument[0] != '-') return false;
  const char* name = argument + (argument[1] == '-' ? 2 : 1);
  if (std::strncmp(name, "qmljsdebugger=", 14) == 0) return true;
  for (const char* option : kQtFlags)
    if (std::strcmp(name, option) == 0) return true;
  return false;
}

// The program's own options that take no value; every other one of its options (--kind NAME,
// --pdf FILE, --words TEXT) takes the next argument as its value unless joined with "=".
constexpr const char* kProgramFlags[] = {"print",    "version", "no-hole",    "help",
                                         "help-all", "reset",   "calibration", "no-correction"};

bool Among(const auto& names, std::string_view name) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// What an argument is, read from the left as the option parser reads the program's options:
// the value of one of the program's options is that value, whatever it looks like ("--words
// -name" is a word), and only an argument that stands as an option may be one of Qt's.
enum class Role { Kept, ProgramValue, QtOption, QtValue };

std::vector<Role> Roles(int argc, char** argv) {
  std::vector<Role> roles(static_cast<size_t>(std::max(argc, 0)), Role::Kept);
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--") == 0) break;  // the rest is positional, as it stands
    if (IsQtOptionWithValue(argument)) {
      roles[i] = Role::QtOption;
      if (i + 1 < argc) roles[++i] = Role::QtValue;
      continue;
    }
    if (IsQtFlag(argument)) {
      roles[i] = Role::QtOption;
      continue;
    }
    if (std::strncmp(argument, "--", 2) != 0) continue;  // -h, -?, or what the parser refuses
    const char* equals = std::strchr(argument, '=');
    const std::string_view name(argument + 2, equals != nullptr
                                                  ? static_cast<size_t>(equals - argument - 2)
                                                  : std::strlen(argument + 2));
    if (equals == nullptr && !Among(kProgramFlags, name) && i + 1 < argc)
      roles[++i] = Role::ProgramValue;
  }
  return roles;
}

// "\xFF.pdf": the bytes of an argument as a person can read them in a message.
QString Escaped(const QByteArray& bytes) {
  QString text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f)
      text += QLatin1Char(c);
    else
      text += QStringLiteral("\\x") + QString::number(byte, 16).toUpper().rightJustified(2, '0');
  }
  return text;
}

// Whether the bytes come back the same through the text the program works with: file names
// are opened by that text, and bytes that are not valid UTF-8 would become another name.
bool SurvivesAsText(const QByteArray& bytes) {
  return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

}  // namespace

bool WantsCommandLine(int argc, char** argv) {
  const std::vector<Role> roles = Roles(argc, argv);
  for (int i = 1; i < argc; ++i)
    if (roles[i] == Role::Kept || roles[i] == Role::ProgramValue) return true;
  return false;
}

bool AsksForSheetFile(int argc, char** argv) {
  static constexpr const char* kFileOptions[] = {"pdf", "svg", "dxf", "png"};
  // A name the parser does not know is refused by whichever part runs.
  const std::vector<Role> roles = Roles(argc, argv);
  bool print = false, file = false, helpAll = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (roles[i] != Role::Kept) continue;
    if (std::strcmp(argument, "--") == 0) break;  // the rest is positional, and refused
    // One dash: -h, -? or letters the parser refuses; none takes a value.
    if (std::strncmp(argument, "--", 2) != 0) continue;
    const char* equals = std::strchr(argument, '=');
    const std::string name(argument + 2,
                           equals != nullptr ? equals : argument + std::strlen(argument));
    print |= name == "print";
    helpAll |= name == "help-all";
    file |= Among(kFileOptions, name);
  }
  return print && file && !helpAll;
}

QString UnusableArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray argument(argv[i]);
    if (!SurvivesAsText(argument))
      return QStringLiteral(
                 "The argument \"%1\" is not valid UTF-8: tagprint takes names in "
                 "UTF-8 only, so that it never writes a file by another name.")
          .arg(Escaped(argument));
  }
  const QByteArray driveC = qgetenv("TAGPRINT_DRIVE_C");
  if (!SurvivesAsText(driveC))
    return QStringLiteral(
               "TAGPRINT_DRIVE_C (\"%1\") is not valid UTF-8: tagprint takes names "
               "in UTF-8 only, so that it never writes a file by another name.")
        .arg(Escaped(driveC));
  return QString();
}

bool WindowHasNoDisplay(int argc, char** argv) {
  QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  bool displayArgument = false;
  for (int i = 1; i + 1 < argc; ++i) {
    const QByteArray name = QByteArray(argv[i]).replace("--", "-");
    if (name == "-platform") platform = argv[i + 1];
    if (name == "-display") displayArgument = true;
  }
  const bool x11 = displayArgument || !qEnvironmentVariableIsEmpty("DISPLAY");
  const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (platform.isEmpty()) return !x11 && !wayland;
  // A list ("wayland;xcb") is tried in turn; a platform of its own (offscreen, vnc, a frame
  // buffer) needs no display server.
  for (const QByteArray& choice : platform.split(';')) {
    const QByteArray name = choice.split(':').first();
    if (name.startsWith("xcb") ? x11 : name.startsWith("wayland") ? wayland : true) return false;
  }
  return true;
}

QString MissingOptionValue(int argc, char** argv) {
  const std::vector<Role> roles = Roles(argc, argv);
  if (argc > 1 && roles[argc - 1] == Role::QtOption && IsQtOptionWithValue(argv[argc - 1]))
    return QStringLiteral("%1 needs a value.").arg(QString::fromLocal8Bit(argv[argc - 1]));
  return QString();
}

std::vector<char*> WithoutQtOptions(int argc, char** argv) {
  const std::vector<Role> roles = Roles(argc, argv);
  std::vector<char*> kept;
  for (int i = 0; i < argc; ++i)
    if (roles[i] == Role::Kept || roles[i] == Role::ProgramValue) kept.push_back(argv[i]);
  kept.push_back(nullptr);
  return kept;
}

}  // namespace tagprint
