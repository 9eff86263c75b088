#pragma once

#include "platform/Platform_Ui.h"

#include <QFileIconProvider>
#include <QPointer>

class QProgressDialog;
class QWidget;

namespace platform {

// The type names file dialogs show for the program's own files ("Vorzel Game" for ".vz81"),
// which the desktop knows only once the program is installed.
class TFileTypeNames final : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override;
};

// The Ui of the program: modal Qt dialogs over the given parent window. Texts are always shown
// as plain text, so that the program's own texts such as "<undefined>" are not taken for markup.
class QtUi final : public Ui {
 public:
  explicit QtUi(QWidget* parent = nullptr);
  ~QtUi() override;

  void SetParent(QWidget* parent) { m_parent = parent; }

  void Message(const QString& text, MessageKind kind) override;
  bool AskYesNo(const QString& question) override;
  Answer AskYesNoCancel(const QString& question) override;
  bool AskOkCancel(const QString& question) override;
  Answer AskYesNoOr(const QString& question, const QString& third) override;
  std::optional<QString> PromptText(const QString& caption, const QString& prompt,
                                    const QString& initial) override;
  std::optional<std::vector<int>> PromptNumbers(const QString& caption,
                                                const std::vector<NumberField>& fields) override;
  void ProgressBegin(const QString& text) override;
  void ProgressStep(int percent) override;
  void ProgressEnd() override;
  std::optional<QString> OpenFileName(const QString& title, const QString& filter,
                                      const QString& initialPath) override;
  std::optional<QString> SaveFileName(const QString& title, const QString& filter,
                                      const QString& initialPath) override;

 private:
  // `mode` is a QFileDialog::AcceptMode.
  std::optional<QString> ChooseFile(const QString& title, const QString& filter,
                                    const QString& initialPath, int mode);

  QPointer<QWidget> m_parent;
  QProgressDialog* m_progress = nullptr;  // owned; lives while m_progressDepth > 0
  int m_progressDepth = 0;
};

}  // namespace platform
