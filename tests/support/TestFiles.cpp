#include "support/TestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>

namespace testing_support {

QString ShippedDataFolder() {
  return QStringLiteral(VORZEL_SHIPPED_DATA "/");
}

QString FreshFolder() {
  static int counter = 0;
  const QString folder = QDir(QString::fromLocal8Bit(std::getenv("TMPDIR")))
                             .filePath(QStringLiteral("fresh%1").arg(++counter));
  QDir().mkpath(folder);
  return folder + QLatin1Char('/');
}

QByteArray ReadWholeFile(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

QByteArray NoiseBytes(int size) {
  QByteArray noise(size, '\0');
  for (int i = 0; i < size; ++i) {
    noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  }
  return noise;
}

void WriteWholeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

}  // namespace testing_support
