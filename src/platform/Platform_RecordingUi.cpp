/*
 * Implements the test Ui. Each call appends a Shown record to the history. Calls that ask
 * something then take the front of the reply queue through TakeReply, which records the question
 * in the unexpected list when the queue is empty or its front holds another kind of reply. The
 * query methods filter the history by kind, and Clear resets the history, the replies, the
 * unexpected entries and the progress depth together.
 */
#include "platform/Platform_RecordingUi.h"

namespace platform {

RecordingUi& RecordingUi::ReplyYesNo(bool yes) {
  m_replies.emplace_back(yes ? Answer::Yes : Answer::No);
  return *this;
}

RecordingUi& RecordingUi::ReplyAnswer(Answer answer) {
  m_replies.emplace_back(answer);
  return *this;
}

RecordingUi& RecordingUi::ReplyText(std::optional<QString> text) {
  m_replies.emplace_back(std::move(text));
  return *this;
}

RecordingUi& RecordingUi::ReplyNumbers(std::optional<std::vector<int>> values) {
  m_replies.emplace_back(std::move(values));
  return *this;
}

QStringList RecordingUi::Messages() const {
  QStringList texts;
  for (const Shown& shown : m_history) {
    if (shown.what == What::Message) {
      texts << shown.text;
    }
  }
  return texts;
}

QStringList RecordingUi::Questions() const {
  QStringList texts;
  for (const Shown& shown : m_history) {
    if (shown.what == What::YesNo || shown.what == What::YesNoCancel ||
        shown.what == What::OkCancel) {
      texts << shown.text;
    }
  }
  return texts;
}

std::vector<int> RecordingUi::ProgressSteps() const {
  std::vector<int> steps;
  for (const Shown& shown : m_history) {
    if (shown.what == What::ProgressStep) {
      steps.push_back(shown.percent);
    }
  }
  return steps;
}

void RecordingUi::Clear() {
  m_history.clear();
  m_replies.clear();
  m_unexpected.clear();
  m_progressDepth = 0;
}

template <typename T>
std::optional<T> RecordingUi::TakeReply(const QString& asked) {
  // A reply of the wrong kind stays at the front, so a later question that fits still gets it. For
  // example, a text reply queued ahead of a Yes/No question is kept for the next prompt.
  if (m_replies.empty() || !std::holds_alternative<T>(m_replies.front())) {
    m_unexpected << asked;
    return std::nullopt;
  }
  T reply = std::get<T>(std::move(m_replies.front()));
  m_replies.pop_front();
  return reply;
}

void RecordingUi::Message(const QString& text, MessageKind kind) {
  m_history.push_back({What::Message, text, 0, kind});
}

bool RecordingUi::AskYesNo(const QString& question) {
  m_history.push_back({What::YesNo, question});
  const std::optional<Answer> answer = TakeReply<Answer>(question);
  // Cancel counts as not Yes but is also flagged, since a real Yes/No dialog cannot give it.
  if (answer == Answer::Cancel) {
    m_unexpected << QStringLiteral("Cancel given to a Yes/No question: ") + question;
  }
  return answer == Answer::Yes;
}

Ui::Answer RecordingUi::AskYesNoOr(const QString& question, const QString&) {
  m_history.push_back({What::YesNoCancel, question});
  // With no fitting reply the answer is No, as when the real dialog is closed.
  return TakeReply<Answer>(question).value_or(Answer::No);
}

Ui::Answer RecordingUi::AskYesNoCancel(const QString& question) {
  m_history.push_back({What::YesNoCancel, question});
  // With no fitting reply the answer is Cancel.
  return TakeReply<Answer>(question).value_or(Answer::Cancel);
}

bool RecordingUi::AskOkCancel(const QString& question) {
  m_history.push_back({What::OkCancel, question});
  const std::optional<Answer> answer = TakeReply<Answer>(question);
  // An OK/Cancel question has no No button, so No answers false like Cancel but is flagged.
  if (answer == Answer::No) {
    m_unexpected << QStringLiteral("No given to an OK/Cancel question: ") + question;
  }
  return answer == Answer::Yes;
}

std::optional<QString> RecordingUi::TakeText(What what, const QString& text,
                                             const QString& initialPath) {
  m_history.push_back({what, text, 0, MessageKind::Information, initialPath});
  // A missing reply and a scripted nullopt both come back as nullopt, the same as a cancelled
  // dialog.
  return TakeReply<std::optional<QString>>(text).value_or(std::nullopt);
}

std::optional<QString> RecordingUi::PromptText(const QString&, const QString& prompt,
                                               const QString&) {
  return TakeText(What::Prompt, prompt);
}

std::optional<std::vector<int>> RecordingUi::PromptNumbers(const QString& caption,
                                                           const std::vector<NumberField>& fields) {
  m_history.push_back({What::PromptNumbers, caption});
  m_history.back().fields = fields;
  std::optional<std::vector<int>> values =
      TakeReply<std::optional<std::vector<int>>>(caption).value_or(std::nullopt);
  if (values) {
    // Example: fields holding 5, 7 and 9 with a reply of {1} give {1, 7, 9}. A reply longer than
    // the fields is cut by the resize below.
    for (std::size_t i = values->size(); i < fields.size(); ++i) {
      values->push_back(fields[i].value);
    }
    values->resize(fields.size());
  }
  return values;
}

void RecordingUi::ProgressBegin(const QString& text) {
  ++m_progressDepth;
  m_history.push_back({What::ProgressBegin, text});
}

void RecordingUi::ProgressStep(int percent) {
  m_history.push_back({What::ProgressStep, QString(), percent});
}

void RecordingUi::ProgressEnd() {
  // An unmatched End is flagged and the depth stays at zero instead of going negative, so
  // ProgressShowing stays false.
  if (m_progressDepth == 0) {
    m_unexpected << QStringLiteral("ProgressEnd without ProgressBegin");
  } else {
    --m_progressDepth;
  }
  m_history.push_back({What::ProgressEnd, QString()});
}

std::optional<QString> RecordingUi::OpenFileName(const QString& title, const QString&,
                                                 const QString& initialPath) {
  return TakeText(What::OpenFile, title, initialPath);
}

std::optional<QString> RecordingUi::SaveFileName(const QString& title, const QString&,
                                                 const QString& initialPath) {
  return TakeText(What::SaveFile, title, initialPath);
}

}  // namespace platform
