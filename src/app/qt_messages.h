// What Qt says on the error stream while the window part starts, put in a user's terms.
#pragma once

namespace tagprint {

// Keeps Qt's messages as they are, but for its notice that no runtime folder is set: Qt makes
// a private one itself (/tmp/runtime-USER, mode 0700), and the line tells a user nothing to act
// on. Stays for the whole run.
void QuietenRuntimeFolderNotice();

// While one lives, Qt's attempts to open a platform (and so a display) are held back; should
// every one fail, the process ends with exit code 2 and one line saying what was tried, where Qt
// would abort telling the user to reinstall. Should one succeed, what was held back is shown.
class DisplayOpening {
 public:
  DisplayOpening();
  ~DisplayOpening();
  DisplayOpening(const DisplayOpening&) = delete;
  DisplayOpening& operator=(const DisplayOpening&) = delete;
};

}  // namespace tagprint
