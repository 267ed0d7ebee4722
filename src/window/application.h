// The application object: its event dispatch is the one place where errors are caught.
#pragma once
#include <QApplication>
#include <functional>

namespace tagprint {

class TagApplication : public QApplication {
 public:
  TagApplication(int& argc, char** argv);

  // Shows an error's text to the user. Tests replace it to see what would be shown.
  using ErrorSink = std::function<void(const QString& text)>;
  static void SetErrorSink(ErrorSink sink);
  // Shows the text the way every error is shown: a message box, unless a sink is set.
  static void ShowError(const QString& text);

  // An exception thrown by any handler is shown in a message box and the window carries on.
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tagprint
