#pragma once

// A test-only writer of extension package files (".vex") from the layout, kept apart from the
// program's own writers, so that the reader is checked against the format and not against itself.

#include "model/Support_Stream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace behaviour::package_writer {

struct Function {
  QString name;
  QString extname;
  std::int32_t kind = 0;
  QString helpline;
  bool hidden = false;
  std::int32_t argcount = -1;
  std::int32_t returntype = 2;
};

struct Constant {
  QString name;
  QString value;
  bool hidden = false;
};

struct Include {
  QString filename;
  std::int32_t kind = 1;
  std::vector<Function> functions;
  std::vector<Constant> constants;
  QByteArray content;
};

struct Package {
  QString name;
  QString folder = QStringLiteral("ext");
  QString helpfile;
  QByteArray help;
  bool hidden = false;
  QStringList uses;
  std::vector<Include> includes;
  // Written in place of the include count when set: a hostile count.
  std::optional<std::int32_t> includeCount;
};

// A package of one file with one function `function(x)` of one argument, its content the
// package's name.
inline Package Simple(const QString& name, const QString& function, const QStringList& uses = {},
                      bool hidden = false) {
  Package p;
  p.name = name;
  p.hidden = hidden;
  p.uses = uses;
  Include include;
  include.filename = name + QStringLiteral(".dll");
  include.functions = {{function, function, 1, function + QStringLiteral("(x)"), false, 1, 2}};
  include.content = name.toUtf8();
  p.includes = {include};
  return p;
}

// The package record, as a ".ved" holds it.
inline model::CStream Record(const Package& p) {
  model::CStream s;
  s.WriteInteger(700);
  s.WriteBoolean(false);
  for (const QString& text :
       {p.name, p.folder, QStringLiteral("2.1"), QStringLiteral("Ann"), QStringLiteral("1/2/2026"),
        QStringLiteral("Free"), QStringLiteral("Does things"), p.helpfile}) {
    s.WriteString(text);
  }
  s.WriteBoolean(p.hidden);
  s.WriteInteger(static_cast<std::int32_t>(p.uses.size()));
  for (const QString& use : p.uses) {
    s.WriteString(use);
  }
  s.WriteInteger(p.includeCount.value_or(static_cast<std::int32_t>(p.includes.size())));
  for (const Include& include : p.includes) {
    s.WriteInteger(700);
    s.WriteString(include.filename);
    s.WriteString(QStringLiteral("C:\\work\\") + include.filename);
    s.WriteInteger(include.kind);
    s.WriteString(QStringLiteral("init_") + include.filename);
    s.WriteString(QString());
    s.WriteInteger(static_cast<std::int32_t>(include.functions.size()));
    for (const Function& f : include.functions) {
      s.WriteInteger(700);
      s.WriteString(f.name);
      s.WriteString(f.extname);
      s.WriteInteger(f.kind);
      s.WriteString(f.helpline);
      s.WriteBoolean(f.hidden);
      s.WriteInteger(f.argcount);
      for (int i = 0; i < 17; ++i) {
        s.WriteInteger(i % 2 + 1);
      }
      s.WriteInteger(f.returntype);
    }
    s.WriteInteger(static_cast<std::int32_t>(include.constants.size()));
    for (const Constant& c : include.constants) {
      s.WriteInteger(700);
      s.WriteString(c.name);
      s.WriteString(c.value);
      s.WriteBoolean(c.hidden);
    }
  }
  return s;
}

inline QByteArray Bytes(const model::CStream& s) {
  return QByteArray(reinterpret_cast<const char*>(s.Data()), static_cast<qsizetype>(s.Size()));
}

// The ".vex": magic, 701, key, then the scrambled record and blocks.
inline QByteArray PackageFile(const Package& p, std::int32_t key = 4321) {
  model::CStream s;
  s.WriteInteger(1234321);
  s.WriteInteger(701);
  s.WriteInteger(key);
  const model::CStream record = Record(p);
  s.WriteBytes(record.Data(), record.Size());
  const auto block = [&s](const QByteArray& content) {
    s.WriteStreamC(model::CStream(content.constData(), static_cast<std::size_t>(content.size())));
  };
  if (!p.helpfile.isEmpty()) {
    block(p.help);
  }
  for (const Include& include : p.includes) {
    block(include.content);
  }
  s.Encrypt(key, 12, 0);
  return Bytes(s);
}

}  // namespace behaviour::package_writer
