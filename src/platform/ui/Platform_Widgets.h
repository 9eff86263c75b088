#pragma once

#include <QLineEdit>
#include <QRect>
#include <QScrollArea>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace platform {

// A label for one of the program's own texts: never taken for rich text, whatever it starts
// with. With a buddy, its accelerator moves the focus there.
QLabel* PlainLabel(const QString& text, QWidget* buddy = nullptr);

// Text for a tooltip shown as it is, whatever it looks like: never rich text, blanks and line
// breaks kept. Lines wider than `maxWidth` pixels of the tooltip font break at blanks (0: never).
QString PlainToolTip(const QString& text, int maxWidth = 0);

// A column layout for a page or group that places its controls from the top and leaves the
// spare height below them.
QVBoxLayout* ColumnLayout(QWidget* widget);

// The "&Name:" row of a resource window: the label, then `name` (a field grows to the spare
// width); callers may add more to the row.
QHBoxLayout* NameRow(QLineEdit* name);

// Closes an editor window: its sub-window frame when it sits in one, else the widget itself.
void CloseEditorWindow(QWidget* form);

// The program's help, as the main window opens it; windows below it (F1 and Help buttons) call
// OpenProgramHelp, which does nothing until the main window has set the opener.
void SetProgramHelpOpener(std::function<void()> open);
void OpenProgramHelp();

// The closing rule of resource editor windows. Closed other than with OK (or by the main window
// closing every editor at once), a window with changes asks its question: Cancel keeps it open,
// No gives back what it kept from when it opened, Yes keeps the changes.
class CEditorClosing {
 public:
  // OK, and Close All: the window closes without the question and keeps its changes.
  void CloseKeepingChanges(QWidget* form);
  // From the window's closeEvent: whether it closes. `changed` is whether the window has
  // changes and its section is marked changed; `restore` runs on No.
  bool MayClose(bool changed, const QString& question, const std::function<void()>& restore);

 private:
  bool m_keep = false;
};

// The room a window holding `widget` has: the editor area's when the widget sits in a
// sub-window, else the available area of the widget's screen.
QSize AvailableRoom(const QWidget* widget);

// `wanted` made to fit inside `available`: no larger than it, then moved in where it sticks out.
QRect FitInside(QRect wanted, const QRect& available);

// Moves and shrinks a top-level window, frame included, into the available area of its screen;
// a maximized or full-screen window keeps its state, and its normal bounds are fitted for when
// it is restored. The frame is known only once the window shows normally, so call it again when
// it first shows and when it is restored.
void KeepOnScreen(QWidget* window);

// The rule of windows whose layout changes while they show (a kind switch, a tile set turned
// on, a picture loaded): the window holding `form` (its sub-window frame, or the form itself)
// grows to the form's size hint, within AvailableRoom, and the form never gets smaller than its
// layout's minimum. When the grown part hides again, a window the user has not resized since
// goes back to the size it had. A sub-window also grows to show its whole title. Call it after
// every change of what the form shows, and once when the form's window first shows; it also
// gives the layout its minimum-size rule.
void FitToContents(QWidget* form);

// A scroll area whose size hint is all of what it shows, up to a share of AvailableRoom (in
// percent of its width and height), so that a window opens large enough to show it all where
// the screen allows; beyond that it scrolls. For previews of pictures, and for the pages of
// dialogs that would not fit a small screen (ScrolledPage).
class TFittingScrollArea : public QScrollArea {
 public:
  TFittingScrollArea(int widthPercent, int heightPercent, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 private:
  int m_widthPercent;
  int m_heightPercent;
};

// The preview of a picture in a property window takes up to three quarters of the room.
inline constexpr int kPreviewRoomPercent = 75;

// `page` in a frameless TFittingScrollArea that leaves room for a dialog's tabs and buttons.
QWidget* ScrolledPage(QWidget* page);

// A field for a whole number within a range. What the user types stays as typed; a text that is
// no number or lies outside the range shows in the error colour and is not used: ValueEdited
// fires only for a valid number the user typed, never for SetValue.
class TNumberField : public QLineEdit {
  Q_OBJECT

 public:
  TNumberField(int minimum, int maximum, QWidget* parent = nullptr);

  // The number shown, or empty while the text is not one within the range.
  std::optional<int> Value() const;
  // Shows `value` as it is, even outside the range (a stored value is shown, not changed).
  void SetValue(int value);
  int Minimum() const { return m_minimum; }
  int Maximum() const { return m_maximum; }
  // Whether the text shows in the error colour.
  bool ShowsError() const { return m_error; }
  QSize sizeHint() const override;

 signals:
  void ValueEdited(int value);

 private:
  void TextEdited();
  void ShowError(bool error);

  int m_minimum;
  int m_maximum;
  bool m_error = false;
};

}  // namespace platform
