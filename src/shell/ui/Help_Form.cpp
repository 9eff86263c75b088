/*
 * Keeps one help window whose Contents, Back and Forward buttons drive a QTextBrowser over the
 * HTML pages in the help folder beside the program. ShowHelpContents creates the window on demand,
 * loads the contents page and brings the window forward. The window deletes itself on close, and
 * the weak pointer then lets the next call build a new one. ShowNews records the time of the news
 * check in the preferences.
 */
#include "shell/ui/Help_Form.h"

#include "platform/ui/Platform_Widgets.h"

#include "platform/Platform_Folders.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_DateTime.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace shell {

namespace {

// The pointer turns null when the window deletes itself on close, so callers never reach a
// destroyed form.
QPointer<THelpForm> g_helpForm;

QToolButton* AddButton(QHBoxLayout* layout, const QString& caption, const char* name,
                       const QKeySequence& shortcut) {
  auto* button = new QToolButton;
  button->setText(caption);
  button->setObjectName(QLatin1String(name));
  button->setShortcut(shortcut);
  // The tooltip names the shortcut in the platform's own notation, after the caption in brackets.
  button->setToolTip(caption + QStringLiteral(" (") + shortcut.toString(QKeySequence::NativeText) +
                     QLatin1Char(')'));
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(button);
  return button;
}

}  // namespace

QString HelpFolder() {
  // The result relies on ProgramFolder ending in a separator, since the names are joined directly.
  return platform::ProgramFolder() + QStringLiteral("help/");
}

QString HelpContentsFile() {
  return HelpFolder() + QStringLiteral("index.html");
}

// The Qt::Window flag makes the form a separate top-level window even though it has a parent.
THelpForm::THelpForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("Vorzel Help"));
  resize(820, 640);

  auto* buttons = new QHBoxLayout;
  QToolButton* contents = AddButton(buttons, QStringLiteral("Contents"), "ContentsBtn",
                                    QKeySequence(Qt::ALT | Qt::Key_Home));
  m_back = AddButton(buttons, QStringLiteral("Back"), "BackBtn", QKeySequence::Back);
  m_forward = AddButton(buttons, QStringLiteral("Forward"), "ForwardBtn", QKeySequence::Forward);
  buttons->addStretch();

  m_browser = new QTextBrowser;
  m_browser->setObjectName(QStringLiteral("HelpBrowser"));
  m_browser->setOpenExternalLinks(true);
  m_browser->document()->setDocumentMargin(12);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(m_browser);

  // Back and Forward stay disabled until the browser reports history in that direction.
  m_back->setEnabled(false);
  m_forward->setEnabled(false);
  connect(contents, &QToolButton::clicked, this, &THelpForm::ShowContents);
  connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
  connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
  connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
  connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
  connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = m_browser->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Vorzel Help")
                                   : title + QStringLiteral(" - Vorzel Help"));
  });
}

void THelpForm::ShowContents() {
  const QString contents = HelpContentsFile();
  // Each call reloads the index page, so asking for help always returns to the contents.
  if (QFileInfo(contents).isFile()) {
    m_browser->setSource(QUrl::fromLocalFile(contents));
    return;
  }
  // Plain text, so that nothing in the folder's name is taken for markup.
  m_browser->setPlainText(QStringLiteral("The help pages were not found. They belong in the "
                                         "folder %1 beside the program.")
                              .arg(HelpFolder()));
}

THelpForm* ShowHelpContents(QWidget* owner) {
  // One window is shared; a closed one is rebuilt here.
  if (!g_helpForm) {
    g_helpForm = new THelpForm(owner);
    g_helpForm->setAttribute(Qt::WA_DeleteOnClose);
  }
  g_helpForm->ShowContents();
  g_helpForm->show();
  // The window is kept on screen after it is shown, then raised and activated.
  platform::KeepOnScreen(g_helpForm);
  g_helpForm->raise();
  g_helpForm->activateWindow();
  return g_helpForm;
}

void CloseHelp() {
  if (g_helpForm) {
    g_helpForm->close();
  }
}

void ShowNews(bool asked, platform::Preferences& prefs) {
  // Automatic checks obey NoNews; a check the user asks for always runs.
  if (!asked && prefs.NoNews) {
    return;
  }
  // The whole part of Now() is stored even when no message is shown.
  prefs.NewsDate = static_cast<std::int32_t>(std::floor(platform::Now()));
  if (asked) {
    platform::Ui::Current().Message(QStringLiteral("No Vorzel news is currently available."));
  }
}

}  // namespace shell
