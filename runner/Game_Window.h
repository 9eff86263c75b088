#pragma once

#include <QImage>
#include <QRasterWindow>

#include <functional>

namespace runner {

// The game's one window: it shows a picture at its size (the first room, or a message the game
// could not start with) and closes on Escape. `firstFrame` hears of the first picture shown.
class TGameWindow final : public QRasterWindow {
  Q_OBJECT

 public:
  explicit TGameWindow(QImage picture, std::function<void(const QImage&)> firstFrame = {});

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QImage m_picture;
  std::function<void(const QImage&)> m_firstFrame;
};

// A picture of `text` on a plain background, for a game that cannot start.
QImage MessagePicture(const QString& text);

}  // namespace runner
