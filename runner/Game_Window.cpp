/*
 * Shows one picture in a window fixed to its size, hands that picture to a callback on the first
 * paint only, and closes on Escape. MessagePicture renders word-wrapped text into such a picture.
 */
#include "Game_Window.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

namespace runner {

TGameWindow::TGameWindow(QImage picture, std::function<void(const QImage&)> firstFrame)
    : m_picture(std::move(picture)), m_firstFrame(std::move(firstFrame)) {
  // Dividing by the device pixel ratio gives the size in logical pixels, so a high-DPI picture is
  // not shown enlarged.
  const QSize size = m_picture.size() / m_picture.devicePixelRatio();
  resize(size);
  setMinimumSize(size);
  setMaximumSize(size);
}

void TGameWindow::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), m_picture);
  if (m_firstFrame) {
    // A moved-from std::function is left in an unspecified state. Clearing it before the call
    // makes sure the callback runs only once, even if it triggers another paint.
    const auto firstFrame = std::move(m_firstFrame);
    m_firstFrame = nullptr;
    firstFrame(m_picture);
  }
}

void TGameWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QRasterWindow::keyPressEvent(event);
}

QImage MessagePicture(const QString& text) {
  const QFont font = QGuiApplication::font();
  const QFontMetrics metrics(font);
  // Text wraps at 480 pixels, within a layout area 2000 pixels tall.
  const QRect bounds = metrics.boundingRect(QRect(0, 0, 480, 2000), Qt::TextWordWrap, text);
  // Adds a 20-pixel margin on each side of the text.
  QImage picture(bounds.width() + 40, bounds.height() + 40, QImage::Format_ARGB32);
  picture.fill(QColor(0xF0, 0xF0, 0xF0));
  QPainter painter(&picture);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(20, 20, bounds.width(), bounds.height()), Qt::TextWordWrap, text);
  return picture;
}

}  // namespace runner
