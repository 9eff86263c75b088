// What a user feels while typing in a long script: each keystroke from the key event through the
// editor's refresh step (colouring, the check of the whole text, bracket matching, argument
// help, status) and a paint of the visible rows, against Qt's own plain text editor given the
// same keys. The programs come from the tests' generator.
#include "model/Project.h"
#include "platform/Platform_Preferences.h"
#include "script/Code_Generator.h"
#include "script/ui/Code_Editor.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

namespace generator = script::code_generator;

constexpr int kLines = 5000;
constexpr int kKeys = 1000;
// A comment opened in the middle stays open this many keys, so that every row below is
// coloured anew on each of them.
constexpr int kOpenCommentKeys = 50;

QApplication& Application() {
  static int argc = 1;
  static char name[] = "vorzel_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QApplication> application = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
  }();
  return *application;
}

struct RKey {
  int key;
  QString text;
};

// Statements typed character by character, with Enter and Backspace among them, and once a
// "/*" that stays open for kOpenCommentKeys keys before "*/" closes it.
std::vector<RKey> Keystrokes() {
  std::mt19937 random(2026);
  const QString statements[] = {QStringLiteral("x = y + 1;"), QStringLiteral("if (a < b) c = d;"),
                                QStringLiteral("draw_text(x, y, \"score\");")};
  std::vector<RKey> keys;
  while (static_cast<int>(keys.size()) < kKeys) {
    if (keys.size() == kKeys / 2) {
      keys.push_back({Qt::Key_Slash, QStringLiteral("/")});
      keys.push_back({Qt::Key_Asterisk, QStringLiteral("*")});
      for (int i = 0; i < kOpenCommentKeys; ++i) {
        keys.push_back({Qt::Key_A, QStringLiteral("a")});
      }
      keys.push_back({Qt::Key_Asterisk, QStringLiteral("*")});
      keys.push_back({Qt::Key_Slash, QStringLiteral("/")});
      continue;
    }
    const QString& statement = statements[random() % std::size(statements)];
    for (const QChar c : statement) {
      keys.push_back({0, QString(c)});
    }
    if (random() % 3 == 0) {
      keys.push_back({Qt::Key_Backspace, QString()});
    }
    keys.push_back({Qt::Key_Return, QStringLiteral("\r")});
  }
  keys.resize(kKeys);
  return keys;
}

// Sends every key to `target`, painting `painted` after each, and sets the percentiles of the
// times per key as counters in milliseconds.
void TimeKeys(benchmark::State& state, QWidget& target, QWidget& painted) {
  const std::vector<RKey> keys = Keystrokes();
  QImage image(painted.size(), QImage::Format_ARGB32_Premultiplied);
  std::vector<double> times;
  for (auto _ : state) {
    times.clear();
    for (const RKey& key : keys) {
      const auto start = std::chrono::steady_clock::now();
      QKeyEvent press(QEvent::KeyPress, key.key, Qt::NoModifier, key.text);
      QApplication::sendEvent(&target, &press);
      painted.render(&image);
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  std::sort(times.begin(), times.end());
  const auto at = [&times](double share) {
    return times[std::min(times.size() - 1, static_cast<std::size_t>(share * times.size()))];
  };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = times.back();
}

struct RScript {
  model::CProject project;
  generator::RNames names = generator::MakeNames(2000, 100);
  QString text;

  RScript() {
    generator::FillProject(project, names);
    text = generator::GenerateProgram(7, kLines, names).ours;
  }
};

RScript& Script() {
  static RScript script;
  return script;
}

void BM_EditorKeystroke(benchmark::State& state) {
  Application();
  platform::Preferences prefs;
  prefs.ColorCode = true;
  prefs.CheckCode = true;
  script::TEditor editor(prefs, &Script().project);
  editor.resize(900, 700);
  editor.show();
  editor.SetTheText(Script().text);
  editor.Model().ShowPosition(kLines / 2, 0);
  editor.Refresh();
  TimeKeys(state, *editor.View(), *editor.View());
}
BENCHMARK(BM_EditorKeystroke)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlainTextEditKeystroke(benchmark::State& state) {
  Application();
  QPlainTextEdit edit;
  edit.resize(900, 700);
  edit.show();
  edit.setPlainText(Script().text);
  QTextCursor cursor(edit.document()->findBlockByNumber(kLines / 2));
  edit.setTextCursor(cursor);
  TimeKeys(state, edit, *edit.viewport());
}
BENCHMARK(BM_PlainTextEditKeystroke)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
