/*
 * Checks a shown form's layout for gtest and supplies the window fixtures the form tests use.
 * LaidOutInFull first lets pending events run, then collects one message per fault (window off the
 * screen, form outside its frame, sub-window outside the editor area, a control smaller than it
 * needs or outside its parent) and returns them joined as a single assertion result. TEditorArea
 * gives the forms a screen-sized QMdiArea to open in, each in its own sub-window. SaveScreenshots
 * switches the whole application's palette to grab each image and puts the previous palette back
 * afterwards.
 */
#include "support/FormTesting.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSlider>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace testing_support {

namespace {

// The controls whose size the user reads: captions and fields. The parts inside a spin box or
// combo box are that control's own business.
bool Checked(const QWidget& widget) {
  const QWidget* parent = widget.parentWidget();
  if (qobject_cast<const QAbstractSpinBox*>(parent) != nullptr ||
      qobject_cast<const QComboBox*>(parent) != nullptr) {
    return false;
  }
  // QAbstractButton also takes in check boxes, radio buttons and tool buttons, so all of them are
  // measured.
  return qobject_cast<const QLabel*>(&widget) != nullptr ||
         qobject_cast<const QAbstractButton*>(&widget) != nullptr ||
         qobject_cast<const QGroupBox*>(&widget) != nullptr ||
         qobject_cast<const QLineEdit*>(&widget) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr ||
         qobject_cast<const QComboBox*>(&widget) != nullptr ||
         qobject_cast<const QSlider*>(&widget) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(&widget) != nullptr ||
         qobject_cast<const QTextEdit*>(&widget) != nullptr;
}

// A control in the viewport of a scroll area scrolls; it may be larger than what shows of it.
bool Scrolled(const QWidget& widget) {
  // The walk starts at the parent and climbs to the top; a widget counts as scrolled when any
  // ancestor is the viewport of a QAbstractScrollArea, not only its direct parent.
  for (const QWidget* w = widget.parentWidget(); w != nullptr; w = w->parentWidget()) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    if (area != nullptr && area->viewport() == w) {
      return true;
    }
  }
  return false;
}

// Builds the name used in fault messages: the class name, then the object name when one is set,
// then the quoted caption for a button, label or group box.
QString Describe(const QWidget& widget) {
  QString text = QString::fromLatin1(widget.metaObject()->className());
  if (!widget.objectName().isEmpty()) {
    text += QLatin1Char(' ') + widget.objectName();
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    text += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
  } else if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    text += QStringLiteral(" \"") + label->text() + QLatin1Char('"');
  } else if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
    text += QStringLiteral(" \"") + group->title() + QLatin1Char('"');
  }
  return text;
}

QString SizeText(QSize size) {
  return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

}  // namespace

::testing::AssertionResult LaidOutInFull(QWidget& window) {
  // Runs pending events before anything is measured, so queued layout requests and resizes have
  // already set the sizes read below.
  QApplication::processEvents();
  if (!window.isVisible()) {
    return ::testing::AssertionFailure() << "the window is not shown";
  }
  QStringList faults;
  // For a form inside a sub-window this is the editor area's top-level window, so the screen check
  // applies to that window.
  QWidget* top = window.window();
  // Without a screen the check against the available area is skipped.
  if (const QScreen* screen = top->screen()) {
    const QRect available = screen->availableGeometry();
    if (!available.contains(top->frameGeometry())) {
      faults << QStringLiteral("the window (%1 at %2, %3) leaves the screen's %4")
                    .arg(SizeText(top->frameGeometry().size()))
                    .arg(top->frameGeometry().x())
                    .arg(top->frameGeometry().y())
                    .arg(SizeText(available.size()));
    }
  }
  // Applies only to a form that is not itself a window; its geometry is in the holder's
  // coordinates, so it is compared with the holder's rect.
  if (const QWidget* holder = window.parentWidget();
      holder != nullptr && !window.isWindow() && !holder->rect().contains(window.geometry())) {
    faults << QStringLiteral("the form (%1) sticks out of its frame (%2)")
                  .arg(SizeText(window.size()))
                  .arg(SizeText(holder->size()));
  }
  // A maximized sub-window is skipped.
  if (const auto* frame = qobject_cast<const QMdiSubWindow*>(window.parentWidget());
      frame != nullptr && frame->mdiArea() != nullptr && !frame->isMaximized() &&
      !frame->mdiArea()->viewport()->rect().contains(frame->geometry())) {
    faults << QStringLiteral("the sub-window (%1 at %2, %3) leaves the editor area (%4)")
                  .arg(SizeText(frame->size()))
                  .arg(frame->x())
                  .arg(frame->y())
                  .arg(SizeText(frame->mdiArea()->viewport()->size()));
  }
  // findChildren searches the whole tree; children that belong to a different top-level window,
  // such as popups, are left out by the window() test below.
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (!widget->isVisible() || widget->window() != top || !Checked(*widget)) {
      continue;
    }
    // A size the program fixed on purpose counts, as layouts let it count; a wrapped text needs
    // the height of all its lines at its width.
    QSize minimum = widget->minimumSizeHint().boundedTo(widget->maximumSize());
    if (widget->hasHeightForWidth()) {
      minimum.setHeight(std::max(minimum.height(), widget->heightForWidth(widget->width())));
    }
    const QSize size = widget->size();
    // An invalid minimum, such as the -1 x -1 of a widget without a size hint, skips the check.
    if (minimum.isValid() && (size.width() < minimum.width() || size.height() < minimum.height())) {
      faults << Describe(*widget) + QStringLiteral(" is ") + SizeText(size) +
                    QStringLiteral(", needs ") + SizeText(minimum);
    }
    const auto* tool = qobject_cast<const QToolButton*>(widget);
    // Icon-only tool buttons do not show their text, so only buttons that draw a caption are
    // measured.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
        button != nullptr && !button->text().isEmpty() &&
        (tool == nullptr || tool->toolButtonStyle() != Qt::ToolButtonIconOnly)) {
      // The '&' mnemonic markers are not drawn, so they are removed before the caption is
      // measured.
      const int caption =
          button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&')));
      if (caption > size.width()) {
        faults << Describe(*widget) +
                      QStringLiteral(" is %1 wide, its caption %2").arg(size.width()).arg(caption);
      }
    }
    const QWidget* parent = widget->parentWidget();
    // Scrolled controls may reach past their parent, so the containment check leaves them out.
    if (parent != nullptr && !Scrolled(*widget) && !parent->rect().contains(widget->geometry())) {
      faults << Describe(*widget) + QStringLiteral(" lies outside its parent");
    }
  }
  if (faults.isEmpty()) {
    return ::testing::AssertionSuccess();
  }
  // Each fault goes on its own line of the failure message.
  return ::testing::AssertionFailure() << faults.join(QLatin1Char('\n')).toStdString();
}

// The area is shown before its frame is read, so frameGeometry includes the frame margins; the
// available area is then shrunk by those margins, e.g. a 4-pixel left margin moves the inner left
// edge to 4.
TEditorArea::TEditorArea() {
  m_area.show();
  if (const QScreen* screen = m_area.screen()) {
    // The window's frame lies around its geometry and must be on the screen too.
    const QRect frame = m_area.frameGeometry();
    const QRect inner = m_area.geometry();
    m_area.setGeometry(screen->availableGeometry().adjusted(
        inner.left() - frame.left(), inner.top() - frame.top(), inner.right() - frame.right(),
        inner.bottom() - frame.bottom()));
  }
  // Lets the show and the new geometry take effect before a form is opened.
  QApplication::processEvents();
}

// The sub-window created here belongs to the area; with WA_DeleteOnClose, closing it deletes both
// the frame and the form inside it.
void TEditorArea::OpenForm(QWidget* form) {
  QMdiSubWindow* frame = m_area.addSubWindow(form);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  frame->show();
  QApplication::processEvents();
}

QPalette DarkPalette() {
  // Starts from a default palette; every setColor without a group applies to all colour groups.
  QPalette dark;
  const QColor window(45, 45, 48);
  const QColor base(30, 30, 32);
  const QColor text(230, 230, 230);
  const QColor disabled(128, 128, 128);
  dark.setColor(QPalette::Window, window);
  dark.setColor(QPalette::WindowText, text);
  dark.setColor(QPalette::Base, base);
  dark.setColor(QPalette::AlternateBase, window);
  dark.setColor(QPalette::ToolTipBase, base);
  dark.setColor(QPalette::ToolTipText, text);
  dark.setColor(QPalette::PlaceholderText, disabled);
  dark.setColor(QPalette::Text, text);
  dark.setColor(QPalette::Button, window);
  dark.setColor(QPalette::ButtonText, text);
  dark.setColor(QPalette::BrightText, Qt::red);
  dark.setColor(QPalette::Light, QColor(70, 70, 74));
  dark.setColor(QPalette::Midlight, QColor(60, 60, 64));
  dark.setColor(QPalette::Mid, QColor(35, 35, 38));
  dark.setColor(QPalette::Dark, QColor(20, 20, 22));
  dark.setColor(QPalette::Shadow, Qt::black);
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  dark.setColor(QPalette::Link, QColor(110, 170, 240));
  // Set after the general colours so that disabled text is grey in all three text roles.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    dark.setColor(QPalette::Disabled, role, disabled);
  }
  return dark;
}

void SaveScreenshots(QWidget& window, const QString& name) {
  const QDir folder(QStringLiteral(VORZEL_SCREENSHOT_FOLDER));
  // Creates the screenshot folder itself when it does not exist.
  folder.mkpath(QStringLiteral("."));
  // The variable reads as 0 when unset or not a number, so only a factor of exactly 2 adds the
  // suffix.
  const QString scale =
      qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2 ? QStringLiteral("-2x") : QString();
  // A copy of the current palette, used for the light images and restored at the end.
  const QPalette light = QApplication::palette();
  // A form in a sub-window is shown with its frame, where its title and icon are.
  QWidget* shown = qobject_cast<QMdiSubWindow*>(window.parentWidget());
  if (shown == nullptr) {
    shown = window.window();
  }
  // For each palette, processEvents lets the widgets repaint in the new colours before the grab;
  // name "form" gives form-light.png and form-dark.png.
  for (const auto& [palette, suffix] : {std::pair{light, QStringLiteral("-light")},
                                        std::pair{DarkPalette(), QStringLiteral("-dark")}}) {
    QApplication::setPalette(palette);
    QApplication::processEvents();
    shown->grab().save(folder.filePath(name + suffix + scale + QStringLiteral(".png")));
  }
  QApplication::setPalette(light);
  QApplication::processEvents();
}

}  // namespace testing_support
