#pragma once

#include "platform/Platform_Preferences.h"

#include <QString>
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace shell {

// The help pages shipped with the program: ProgramFolder() + "help/", opened at "index.html".
QString HelpFolder();
QString HelpContentsFile();

// The help window: the program's own HTML pages in a browser that follows their links, with
// Contents, Back and Forward. Links that leave the help folder's files (web addresses) go to
// the desktop's browser. Controls are found by their object names: HelpBrowser, ContentsBtn,
// BackBtn, ForwardBtn.
class THelpForm : public QWidget {
  Q_OBJECT

 public:
  explicit THelpForm(QWidget* parent = nullptr);

  // Goes to the contents page; when the pages are missing the window says where they were
  // looked for.
  void ShowContents();

 private:
  QTextBrowser* m_browser;
  QToolButton* m_back;
  QToolButton* m_forward;
};

// Help > Contents: opens the one help window at the contents page, raised to the front. The
// window is created on the first call as a window of its own owned by `owner` (the main
// window), so it goes with it; closing it frees it. Returns the window.
THelpForm* ShowHelpContents(QWidget* owner);
// Closes the help window if it is open; the main window calls it once it may close.
void CloseHelp();

// The news. There is no news service, so asking for it (`asked`) tells the user so, and the
// check at start-up shows nothing. Both note today as the day of the last check (`NewsDate`),
// except at start-up with `NoNews` set, when nothing happens at all.
void ShowNews(bool asked, platform::Preferences& prefs = platform::Preferences::Current());

}  // namespace shell
