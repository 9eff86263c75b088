#pragma once

#include <QString>

#include <limits>
#include <optional>
#include <vector>

namespace platform {

// Everything the logic shows to the user or asks of the user goes through the installed Ui:
// the program installs the Qt one, tests a recording one, and the headless commands the console
// one. Logic never opens a window itself, so every text it shows can be asserted in a test.
class Ui {
 public:
  enum class MessageKind { Information, Warning, Error };
  enum class Answer { Yes, No, Cancel };

  virtual ~Ui() = default;

  virtual void Message(const QString& text, MessageKind kind = MessageKind::Information) = 0;
  virtual bool AskYesNo(const QString& question) = 0;
  virtual Answer AskYesNoCancel(const QString& question) = 0;
  // True for OK.
  virtual bool AskOkCancel(const QString& question) = 0;
  // Yes, No and a third button captioned `third`, which answers Cancel; closing the question
  // answers No.
  virtual Answer AskYesNoOr(const QString& question, const QString& third) = 0;
  // Empty when the user cancels.
  virtual std::optional<QString> PromptText(const QString& caption, const QString& prompt,
                                            const QString& initial) = 0;

  // One labelled whole number per field, each within its range. Empty when the user cancels;
  // otherwise one value per field, in order.
  struct NumberField {
    QString label;
    int value = 0;
    int minimum = std::numeric_limits<int>::min();
    int maximum = std::numeric_limits<int>::max();
  };
  virtual std::optional<std::vector<int>> PromptNumbers(const QString& caption,
                                                        const std::vector<NumberField>& fields) = 0;

  // Begin and End pair up. A Begin inside another pair replaces the text of the one window that
  // shows, and the window closes with the outermost End.
  virtual void ProgressBegin(const QString& text) = 0;
  virtual void ProgressStep(int percent) = 0;
  virtual void ProgressEnd() = 0;

  // `filter` takes the form "Project files (*.vz81 *.vzk);;All files (*)". Empty on cancel.
  virtual std::optional<QString> OpenFileName(const QString& title, const QString& filter,
                                              const QString& initialPath) = 0;
  virtual std::optional<QString> SaveFileName(const QString& title, const QString& filter,
                                              const QString& initialPath) = 0;

  // The Ui in force; the console one until another is installed.
  static Ui& Current();
  // Installs `ui` (not owned; nullptr restores the console one) and returns the one it replaces.
  static Ui* Install(Ui* ui);
};

// Installs a Ui for the lifetime of a scope, restoring the previous one afterwards.
class ScopedUi {
 public:
  explicit ScopedUi(Ui& ui) : m_previous(Ui::Install(&ui)) {}
  ~ScopedUi() { Ui::Install(m_previous); }
  ScopedUi(const ScopedUi&) = delete;
  ScopedUi& operator=(const ScopedUi&) = delete;

 private:
  Ui* m_previous;
};

// Shows progress for the lifetime of a scope, so an exception cannot leave the window open.
class ScopedProgress {
 public:
  explicit ScopedProgress(const QString& text) { Ui::Current().ProgressBegin(text); }
  ~ScopedProgress() { Ui::Current().ProgressEnd(); }
  ScopedProgress(const ScopedProgress&) = delete;
  ScopedProgress& operator=(const ScopedProgress&) = delete;

  void Step(int percent) { Ui::Current().ProgressStep(percent); }
};

}  // namespace platform
