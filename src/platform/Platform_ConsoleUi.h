#pragma once

#include "platform/Platform_Ui.h"

namespace platform {

// The Ui of headless use: texts go to standard error, questions are printed and answered with
// the cautious choice (No, Cancel, nothing), since nobody is there to answer them. A command that
// is itself the user's answer (uninstall this package) makes one that answers Yes instead.
class ConsoleUi final : public Ui {
 public:
  explicit ConsoleUi(bool answerYes = false) : m_answerYes(answerYes) {}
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
  bool m_answerYes;
};

}  // namespace platform
