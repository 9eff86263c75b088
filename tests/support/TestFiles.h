#pragma once

#include <QByteArray>
#include <QString>

namespace testing_support {

// The folder of checked-in fixtures (tests/data), ending in '/'.
QString DataFolder();
// A fresh empty folder inside this test process's own temporary folder, ending in '/'.
QString FreshFolder();
QByteArray ReadWholeFile(const QString& path);
void WriteWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace testing_support
