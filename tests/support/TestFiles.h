#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace testing_support {

// The program's data as checked in (data/ of the sources), ending in '/'.
QString ShippedDataFolder();
// A fresh empty folder inside this test process's own temporary folder, ending in '/'.
QString FreshFolder();
QByteArray ReadWholeFile(const QString& path);
void WriteWholeFile(const QString& path, const QByteArray& bytes);
// `size` bytes that no decoder takes for a picture or a sound, the same every time.
QByteArray NoiseBytes(int size);
// Where two byte strings first differ, for a message that can be acted on.
std::string FirstDifference(const QByteArray& a, const QByteArray& b);

}  // namespace testing_support
