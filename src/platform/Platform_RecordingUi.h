#pragma once

#include "platform/Platform_Ui.h"

#include <QStringList>

#include <deque>
#include <optional>
#include <variant>
#include <vector>

namespace platform {

// The Ui of tests: keeps every text shown, in order, and answers questions from a script of
// replies given beforehand. A question with no fitting reply left is answered with the cautious
// choice and recorded in Unexpected(), so a test sees it instead of hanging on a dialog.
class RecordingUi final : public Ui {
 public:
  enum class What {
    Message,
    YesNo,
    YesNoCancel,
    OkCancel,
    Prompt,
    PromptNumbers,
    ProgressBegin,
    ProgressStep,
    ProgressEnd,
    OpenFile,
    SaveFile
  };
  struct Shown {
    What what;
    QString text;     // the message, question, prompt, progress text or dialog title
    int percent = 0;  // for ProgressStep
    MessageKind kind = MessageKind::Information;  // for Message
    QString initialPath = {};                     // for file dialogs: where they start
    std::vector<NumberField> fields = {};         // for number prompts: labels and start values
  };

  // Replies are taken in order by the questions, prompts and file dialogs; an OK/Cancel question
  // takes ReplyYesNo (true for OK).
  RecordingUi& ReplyYesNo(bool yes);
  RecordingUi& ReplyAnswer(Answer answer);
  RecordingUi& ReplyText(std::optional<QString> text);  // for prompts and file dialogs
  RecordingUi& ReplyNumbers(std::optional<std::vector<int>> values);  // for number prompts

  const std::vector<Shown>& History() const { return m_history; }
  // The texts of messages only, in order.
  QStringList Messages() const;
  // The texts of questions of every kind, in order.
  QStringList Questions() const;
  // Every percentage stepped to, in order, across all progress windows.
  std::vector<int> ProgressSteps() const;
  bool ProgressShowing() const { return m_progressDepth > 0; }
  // Questions and dialogs that found no fitting reply, and replies never used.
  const QStringList& Unexpected() const { return m_unexpected; }
  int UnusedReplies() const { return static_cast<int>(m_replies.size()); }
  void Clear();

  void Message(const QString& text, MessageKind kind) override;
  bool AskYesNo(const QString& question) override;
  Answer AskYesNoCancel(const QString& question) override;
  bool AskOkCancel(const QString& question) override;
  // Recorded as a YesNoCancel question; takes ReplyAnswer (nothing fitting answers No).
  Answer AskYesNoOr(const QString& question, const QString& third) override;
  std::optional<QString> PromptText(const QString& caption, const QString& prompt,
                                    const QString& initial) override;
  // Records the caption; a reply with fewer values than fields is filled from the fields.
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
  using Reply = std::variant<Answer, std::optional<QString>, std::optional<std::vector<int>>>;

  template <typename T>
  std::optional<T> TakeReply(const QString& asked);
  std::optional<QString> TakeText(What what, const QString& text, const QString& initialPath = {});

  std::vector<Shown> m_history;
  std::deque<Reply> m_replies;
  QStringList m_unexpected;
  int m_progressDepth = 0;
};

}  // namespace platform
