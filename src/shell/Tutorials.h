#pragma once

#include <QString>
#include <QStringList>

namespace shell {

// The tutorial the program offers at start-up while the preference `Tutorial` is set.
inline constexpr char kFirstTutorial[] = "1 - Your First Game";

// ProgramFolder() + "Tutorials/".
QString TutorialsFolder();

// The file name of page `page` (1 to 99): "page01.html" to "page99.html".
QString TutorialPageFileName(int page);

// The Help > Tutorials item of a tutorial: "&" + name. An '&' inside the name is doubled so that
// the menu shows it instead of taking the next letter for the mnemonic.
QString TutorialMenuCaption(const QString& name);
// The tutorial an item stands for: its caption without the leading "&", '&&' back to '&'.
QString TutorialNameFromCaption(const QString& caption);

// The tutorials of a folder and the page the tutorial panel shows. GUI-free: the main window
// builds the menu, the list and the panel from these answers and opens PageFile() in its
// browser.
class CTutorials {
 public:
  // Reads the tutorials: every subfolder of `folder` (missing: none) is one, named after it,
  // listed by the number a name starts with and then alphabetically, so "10 - ..." comes after
  // "2 - ...".
  explicit CTutorials(const QString& folder = TutorialsFolder());

  const QStringList& Names() const { return m_names; }
  QStringList MenuCaptions() const;
  // The Help > Tutorials submenu shows with one tutorial, the list box and its label with two.
  bool MenuVisible() const { return !m_names.isEmpty(); }
  bool ListVisible() const { return m_names.size() >= 2; }

  // Starts tutorial `name` at page 1 and answers whether the panel is to show. For a name not
  // among Names() or without a "page01.html" in its folder the answer is false, the panel hides,
  // and what was shown before is forgotten.
  bool Show(const QString& name);
  // Shows page `page` of the current tutorial; false (and nothing changes) when no tutorial is
  // shown, the page is outside 1..99 or its file is missing.
  bool ShowPage(int page);
  bool Next() { return ShowPage(m_page + 1); }
  bool Previous() { return ShowPage(m_page - 1); }

  bool Showing() const { return !m_current.isEmpty(); }
  // Empty, 0 and empty while nothing is shown.
  const QString& Current() const { return m_current; }
  int Page() const { return m_page; }
  QString PageFile() const;
  bool PreviousVisible() const { return Showing() && m_page > 1; }
  // There is a next page when its file exists.
  bool NextVisible() const;

 private:
  QString PagePath(int page) const;

  QString m_folder;
  QStringList m_names;
  QString m_current;
  int m_page = 0;
};

}  // namespace shell
