/*
 * Small file helpers for tests. Read and write failures go through gtest macros and are reported
 * in the running test instead of being returned.
 */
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
  // Counts per process, giving fresh1, fresh2 and so on inside TMPDIR.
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
    // Gives bytes in 0 to 250: byte 0 is 13, byte 1 is 7932 % 251 = 151.
    noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  }
  return noise;
}

void WriteWholeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // ASSERT_ returns only from this function, so the caller keeps running after a failed write.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

std::string FirstDifference(const QByteArray& a, const QByteArray& b) {
  qsizetype at = 0;
  // When one string is a prefix of the other, the reported position is the shorter size.
  while (at < a.size() && at < b.size() && a[at] == b[at]) {
    ++at;
  }
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
         ", first difference at byte " + std::to_string(at);
}

}  // namespace testing_support
