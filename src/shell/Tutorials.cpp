/*
 * Lists the tutorials found as subfolders of a folder and tracks which tutorial and page are
 * shown. Tutorials are ordered by the number their name starts with and then by letters. Page
 * moves are checked against the files on disk. Show must succeed before ShowPage, Next or Previous
 * do anything, because they all require m_current to be set. The caption helpers turn a name into
 * a menu text with its '&' escaped, and back again.
 */
#include "shell/Tutorials.h"

#include "platform/Platform_Folders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace shell {

namespace {

// Pages are written with two digits by TutorialPageFileName, so 99 is the highest page.
constexpr int kLastPage = 99;

// The number a tutorial's name starts with, or -1 for a name without one (listed last).
long long LeadingNumber(const QString& name) {
  qsizetype digits = 0;
  // At most 18 digits are read, so toLongLong cannot overflow: "10 - Rooms" gives 10 and "Intro"
  // gives -1.
  while (digits < name.size() && digits < 18 && name[digits].isDigit()) {
    ++digits;
  }
  return digits == 0 ? -1 : name.left(digits).toLongLong();
}

bool ListedBefore(const QString& a, const QString& b) {
  const long long numberA = LeadingNumber(a);
  const long long numberB = LeadingNumber(b);
  if (numberA != numberB) {
    // An unnumbered b puts any numbered a first. A smaller number comes first only when a has one,
    // so "2 - X" comes before "10 - Y".
    return numberB < 0 || (numberA >= 0 && numberA < numberB);
  }
  const int byLetters = a.compare(b, Qt::CaseInsensitive);
  // Names equal except for case are ordered by the exact comparison, which keeps the order strict
  // for std::sort.
  return byLetters != 0 ? byLetters < 0 : a < b;
}

}  // namespace

QString TutorialsFolder() {
  return platform::ProgramFolder() + QStringLiteral("Tutorials/");
}

QString TutorialPageFileName(int page) {
  // Page 7 gives "page0" + "7" + ".html", that is "page07.html".
  return QStringLiteral("page%1%2.html").arg(page / 10).arg(page % 10);
}

QString TutorialMenuCaption(const QString& name) {
  QString escaped = name;
  escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
  return QLatin1Char('&') + escaped;
}

QString TutorialNameFromCaption(const QString& caption) {
  // This undoes TutorialMenuCaption: "&A&&B" gives "A&B".
  QString name = caption.startsWith(QLatin1Char('&')) ? caption.mid(1) : caption;
  name.replace(QLatin1String("&&"), QLatin1String("&"));
  return name;
}

CTutorials::CTutorials(const QString& folder) : m_folder(folder) {
  m_names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  std::sort(m_names.begin(), m_names.end(), ListedBefore);
}

QStringList CTutorials::MenuCaptions() const {
  QStringList captions;
  for (const QString& name : m_names) {
    captions.append(TutorialMenuCaption(name));
  }
  return captions;
}

bool CTutorials::Show(const QString& name) {
  // m_current is set before the check because PagePath builds the path from it.
  m_current = name;
  if (!m_names.contains(name) || !QFileInfo(PagePath(1)).isFile()) {
    m_current.clear();
    m_page = 0;
    return false;
  }
  m_page = 1;
  return true;
}

bool CTutorials::ShowPage(int page) {
  if (!Showing() || page < 1 || page > kLastPage || !QFileInfo(PagePath(page)).isFile()) {
    return false;
  }
  m_page = page;
  return true;
}

QString CTutorials::PageFile() const {
  return Showing() ? PagePath(m_page) : QString();
}

bool CTutorials::NextVisible() const {
  // The limit keeps the next page within 1..99.
  return Showing() && m_page < kLastPage && QFileInfo(PagePath(m_page + 1)).isFile();
}

QString CTutorials::PagePath(int page) const {
  return QDir(m_folder).filePath(m_current + QLatin1Char('/') + TutorialPageFileName(page));
}

}  // namespace shell
