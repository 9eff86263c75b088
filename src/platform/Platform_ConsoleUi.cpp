/*
 * Implements the headless Ui by printing each message, question, prompt and file dialog to
 * standard error, and for each of these except messages, a prefix naming the answer taken. Only
 * AskYesNo follows the constructor's choice. The other questions, prompts and dialogs always
 * decline or cancel, and the progress calls do nothing.
 */
#include "platform/Platform_ConsoleUi.h"

#include <cstdio>

namespace platform {

namespace {

void Print(const char* prefix, const QString& text) {
  // toLocal8Bit gives the console's encoding. The text goes in as an argument, not as the format,
  // so a '%' in it prints as it is.
  std::fprintf(stderr, "%s%s\n", prefix, text.toLocal8Bit().constData());
}

}  // namespace

// Messages are printed as the program shows them, so scripts can match the exact texts.
void ConsoleUi::Message(const QString& text, MessageKind) {
  Print("", text);
}

bool ConsoleUi::AskYesNo(const QString& question) {
  // The prefix names the answer actually returned, so a script's log shows which way each question
  // went.
  Print(m_answerYes ? "question (answered Yes): " : "question (answered No): ", question);
  return m_answerYes;
}

Ui::Answer ConsoleUi::AskYesNoCancel(const QString& question) {
  Print("question (answered Cancel): ", question);
  return Answer::Cancel;
}

Ui::Answer ConsoleUi::AskYesNoOr(const QString& question, const QString&) {
  // The third choice is never taken; No is the cautious answer here.
  Print("question (answered No): ", question);
  return Answer::No;
}

bool ConsoleUi::AskOkCancel(const QString& question) {
  Print("question (answered Cancel): ", question);
  return false;
}

std::optional<QString> ConsoleUi::PromptText(const QString& caption, const QString& prompt,
                                             const QString&) {
  // The initial text is dropped. Caption and prompt are joined so the log shows which prompt was
  // refused.
  Print("prompt (cancelled): ", caption + QStringLiteral(": ") + prompt);
  return std::nullopt;
}

std::optional<std::vector<int>> ConsoleUi::PromptNumbers(const QString& caption,
                                                         const std::vector<NumberField>&) {
  Print("prompt (cancelled): ", caption);
  return std::nullopt;
}

// Progress is left out on the console: a script's output should be its result.
void ConsoleUi::ProgressBegin(const QString&) {}
void ConsoleUi::ProgressStep(int) {}
void ConsoleUi::ProgressEnd() {}

std::optional<QString> ConsoleUi::OpenFileName(const QString& title, const QString&,
                                               const QString&) {
  Print("file dialog (cancelled): ", title);
  return std::nullopt;
}

std::optional<QString> ConsoleUi::SaveFileName(const QString& title, const QString&,
                                               const QString&) {
  Print("file dialog (cancelled): ", title);
  return std::nullopt;
}

}  // namespace platform
