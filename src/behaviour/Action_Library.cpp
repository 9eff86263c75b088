/*
 * Reads action library files into definitions, keeps the process-wide table of loaded libraries,
 * and lays that table out as palette tabs. LoadActionLibraries fills the table from the library
 * folders and records how many libraries it kept; ReloadExtensionLibraries cuts the table back to
 * that count before appending extension libraries, so it relies on LoadActionLibraries having run
 * first. Failures are reported to the user through platform::Ui messages, not returned. Palette
 * buttons point at images owned by definitions inside the table, which is why whoever reloads the
 * table must call LibrariesReloaded.
 */
#include "behaviour/Action_Library.h"

#include "model/Support_Bmp.h"
#include "model/Support_Stream.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_Random.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace behaviour {

namespace {

// The side of a palette button picture; a picture of any other size is scaled to it.
constexpr std::int32_t kImageSide = 24;
constexpr std::int32_t kDefaultImageSide = 32;
// The smallest definition record: version, name, id, image stream, two Booleans, three texts,
// kind, interface, three Booleans, two counts, execution type and two texts, four bytes each.
constexpr std::size_t kMinDefinitionRecord = 19 * 4;

// The same range applies to the library header and to each definition record.
bool ValidVersion(std::int32_t version) {
  return version >= kOldestLibraryVersion && version <= kNewestLibraryVersion;
}

// The file's picture as the palette shows it: its bottom-left colour keyed out (the pictures
// have no alpha of their own) and brought to the palette's size.
QImage PaletteImage(const QImage& decoded) {
  // A picture that did not decode becomes a transparent 32 x 32 square, which is then scaled down
  // to 24 x 24 like any other.
  QImage image = decoded.isNull()
                     ? QImage(kDefaultImageSide, kDefaultImageSide, QImage::Format_ARGB32)
                     : decoded.convertToFormat(QImage::Format_ARGB32);
  if (decoded.isNull()) {
    image.fill(0u);
  } else {
    // The key is the bottom-left pixel's colour without its alpha. Every pixel of that colour
    // becomes fully transparent wherever it lies, not only the region touching that corner.
    const QRgb key = image.pixel(0, image.height() - 1) & 0x00FFFFFFu;
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if ((row[x] & 0x00FFFFFFu) == key) {
          row[x] = 0;
        }
      }
    }
  }
  // Aspect ratio is ignored: a 16 x 32 picture is stretched to 24 x 24.
  if (image.width() != kImageSide || image.height() != kImageSide) {
    image = image.scaled(kImageSide, kImageSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

void Show(const QString& text) {
  platform::Ui::Current().Message(text);
}

}  // namespace

// ---- CActionDefinition ----

CActionDefinition::CActionDefinition(std::int32_t theid) {
  // Clear runs first, so the id and the name, for example "Action 7" for id 7, are the only fields
  // that differ from the defaults.
  Clear();
  s_id = theid;
  s_name = QStringLiteral("Action %1").arg(theid);
}

void CActionDefinition::Clear() {
  s_name.clear();
  s_id = 0;
  s_image = QImage();
  s_hidden = false;
  s_advanced = false;
  s_shortdesc.clear();
  s_listtext.clear();
  s_hinttext.clear();
  s_kind = kActionNormal;
  s_interface = 0;
  s_question = false;
  // Unlike most flags, a fresh definition allows "apply to" and "relative".
  s_applyto = true;
  s_relative = true;
  s_argumentcount = 0;
  for (std::int32_t i = 0; i < kMaxArguments; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    // Slot names count from 1, from "Argument 1:" up to "Argument 8:".
    s_arg_name[slot] = QStringLiteral("Argument %1:").arg(i + 1);
    s_arg_kind[slot] = kArgExpression;
    s_arg_default[slot] = QStringLiteral("0");
    s_arg_menu[slot] = QStringLiteral("item 1|item 2");
  }
  s_exetype = 0;
  s_functionname.clear();
  s_codestring.clear();
}

bool CActionDefinition::LoadFromStream(model::CStream& str) {
  Clear();
  const std::int32_t version = str.ReadInteger();
  if (!ValidVersion(version)) {
    return false;
  }
  s_name = str.ReadString();
  s_id = str.ReadInteger();
  const model::CStream bmp = str.ReadStream();
  s_image = model::DecodeBmp(bmp.Data(), bmp.Size());
  s_hidden = str.ReadBoolean();
  s_advanced = str.ReadBoolean();
  // Records of version 520 or later carry an extra Boolean that is read and thrown away; without
  // this read, every later field would be read one place off.
  if (version >= 520) {
    str.ReadBoolean();
  }
  s_shortdesc = str.ReadString();
  s_listtext = str.ReadString();
  s_hinttext = str.ReadString();
  s_kind = str.ReadInteger();
  s_interface = str.ReadInteger();
  s_question = str.ReadBoolean();
  s_applyto = str.ReadBoolean();
  s_relative = str.ReadBoolean();
  // Kept as stored, even when negative or above the slot count; ArgumentSlots clamps it wherever
  // it is used.
  s_argumentcount = str.ReadInteger();
  const std::int32_t records = str.ReadInteger();
  // Slots past the stored record count keep the defaults Clear gave them.
  if (records < 0 || records > kMaxArguments) {
    return false;
  }
  for (std::int32_t i = 0; i < records; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    s_arg_name[slot] = str.ReadString();
    s_arg_kind[slot] = str.ReadInteger();
    s_arg_default[slot] = str.ReadString();
    s_arg_menu[slot] = str.ReadString();
  }
  s_exetype = str.ReadInteger();
  s_functionname = str.ReadString();
  s_codestring = str.ReadString();
  return true;
}

QString CActionDefinition::GetArgName(std::int32_t ind) const {
  return ind >= 0 && ind < kMaxArguments ? s_arg_name[static_cast<std::size_t>(ind)] : QString();
}

std::int32_t CActionDefinition::GetArgKind(std::int32_t ind) const {
  return ind >= 0 && ind < kMaxArguments ? s_arg_kind[static_cast<std::size_t>(ind)]
                                         : kArgExpression;
}

QString CActionDefinition::GetArgDefault(std::int32_t ind) const {
  return ind >= 0 && ind < kMaxArguments ? s_arg_default[static_cast<std::size_t>(ind)]
                                         : QStringLiteral("0");
}

QString CActionDefinition::GetArgMenu(std::int32_t ind) const {
  return ind >= 0 && ind < kMaxArguments ? s_arg_menu[static_cast<std::size_t>(ind)] : QString();
}

// Gaps, invisible entries and labels have no button, so their image is dropped after loading.
bool CActionDefinition::HasImage() const {
  return s_kind != kActionGap && s_kind != kActionInvisible && s_kind != kActionLabel;
}

// ---- CActionLibrary ----

CActionLibrary::CActionLibrary() {
  Clear();
}

void CActionLibrary::Clear() {
  s_caption.clear();
  // A fresh library gets 10000 plus platform::RandomInt(0, 9999) as its id, version 100, and the
  // current time as its change time.
  s_id = 10000 + platform::RandomInt(0, 9999);
  s_author.clear();
  s_version = 100;
  s_lastchanged = platform::Now();
  s_information.clear();
  s_initcode.clear();
  s_advanced = false;
  s_maxid = 0;
  s_actions.clear();
}

bool CActionLibrary::LoadFromStream(model::CStream& str) {
  Clear();
  if (!ValidVersion(str.ReadInteger())) {
    return false;
  }
  s_caption = str.ReadString();
  s_id = str.ReadInteger();
  s_author = str.ReadString();
  s_version = str.ReadInteger();
  s_lastchanged = str.ReadReal();
  s_information = str.ReadString();
  s_initcode = str.ReadString();
  s_advanced = str.ReadBoolean();
  s_maxid = str.ReadInteger();
  const std::int32_t count = str.ReadInteger();
  // Every definition record takes at least 76 bytes, so a count larger than the remaining bytes
  // could hold is rejected before anything is allocated; with 760 bytes left, at most 10
  // definitions are accepted.
  if (count < 0 || static_cast<std::size_t>(count) > str.Remaining() / kMinDefinitionRecord) {
    return false;
  }
  // The loaded definitions replace s_actions only when every record loads; after a failure
  // s_actions stays empty, as Clear left it.
  std::vector<CActionDefinition> actions(static_cast<std::size_t>(count));
  for (CActionDefinition& action : actions) {
    if (!action.LoadFromStream(str)) {
      return false;
    }
    action.s_image = action.HasImage() ? PaletteImage(action.s_image) : QImage();
  }
  s_actions = std::move(actions);
  return true;
}

bool CActionLibrary::LoadFromFile(const QString& fname) {
  model::CStream file;
  if (!file.LoadFromFile(fname)) {
    return false;
  }
  // Data that end early raise StreamError inside the reads; here that becomes false like any other
  // failure.
  try {
    return LoadFromStream(file);
  } catch (const model::StreamError&) {
    return false;
  }
}

// ---- The table ----

QStringList LibraryFilesIn(const QString& folder) {
  // Hidden and unreadable files are listed too: a library that cannot be loaded is reported.
  QStringList paths;
  const QDir dir(folder);
  for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
    // The suffix is the text after the last dot, so "a.LIB" is listed and "a.lib.bak" is not.
    if (info.suffix().compare(QLatin1String("lib"), Qt::CaseInsensitive) == 0) {
      paths.append(info.filePath());
    }
  }
  return paths;
}

void SortPathsIgnoringCase(QStringList& paths) {
  std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
    // For example, "B.lib" and "b.lib" compare equal without case, so the case-sensitive
    // comparison decides and puts "B.lib" first; this keeps the order the same from run to run.
    const int byText = a.compare(b, Qt::CaseInsensitive);
    return byText != 0 ? byText < 0 : a < b;
  });
}

void CLibraryTable::LoadActionLibraries(const TLibraryFolders& folders) {
  // When the program folder is missing, the table is left exactly as it was.
  if (!QDir(folders.programLib).exists()) {
    Show(QStringLiteral("Cannot locate action library directory."));
    return;
  }
  QStringList paths = LibraryFilesIn(folders.programLib);
  if (!folders.userLib.isEmpty()) {
    paths.append(LibraryFilesIn(folders.userLib));
  }
  SortPathsIgnoringCase(paths);

  // The table is emptied only after the folder check, so loading starts again from nothing.
  m_libraries.clear();
  for (qsizetype i = 0; i < paths.size(); ++i) {
    // Once the table holds kMaxLibraries libraries, the remaining paths are skipped after one
    // message.
    if (LibraryCount() == kMaxLibraries) {
      Show(QStringLiteral("Not all action libraries could be loaded."));
      break;
    }
    auto library = std::make_unique<CActionLibrary>();
    // A file that fails to load is left out of the table and named in a message by its file name
    // only.
    if (library->LoadFromFile(paths[i])) {
      m_libraries.push_back(std::move(library));
    } else {
      Show(QStringLiteral("Error loading action library: ") + QFileInfo(paths[i]).fileName());
    }
  }
  // Only the libraries that loaded are counted; ReloadExtensionLibraries keeps exactly this many
  // at the front of the table.
  m_baseCount = LibraryCount();
  if (m_baseCount == 0) {
    Show(QStringLiteral("No action libraries have been found."));
  }
}

void CLibraryTable::ReloadExtensionLibraries(const TLibraryFolders& folders, QStringList names) {
  if (!QDir(folders.programLib).exists()) {
    Show(QStringLiteral("Cannot locate action library directory."));
    return;
  }
  // Either missing program folder leaves the table unchanged, including extension libraries from
  // an earlier reload.
  if (!QDir(folders.programExtensions).exists()) {
    Show(QStringLiteral("Cannot locate action extension directory."));
    return;
  }
  // Searched in this order: program libraries, program extensions, then the user's libraries and
  // extensions when they are given. A later folder's loadable copy replaces an earlier one, so a
  // user's copy wins over the program's.
  QStringList searched = {folders.programLib, folders.programExtensions};
  for (const QString& user : {folders.userLib, folders.userExtensions}) {
    if (!user.isEmpty()) {
      searched.append(user);
    }
  }
  // Sorting the names makes the load order independent of the order the caller passed them in.
  SortPathsIgnoringCase(names);

  // Drops the extension libraries of any earlier reload while keeping the start-up ones.
  m_libraries.resize(static_cast<std::size_t>(m_baseCount));
  for (const QString& name : names) {
    // Checked before loading, so the table never holds more than it may.
    if (LibraryCount() >= kMaxLibraries) {
      Show(QStringLiteral("Not all action libraries could be loaded."));
      break;
    }
    // Each folder's copy loads into a library of its own: a damaged later copy must not wipe
    // the good one an earlier folder gave.
    std::unique_ptr<CActionLibrary> chosen;
    for (const QString& folder : searched) {
      auto library = std::make_unique<CActionLibrary>();
      if (library->LoadFromFile(QDir(folder).filePath(name))) {
        chosen = std::move(library);
      }
    }
    if (chosen) {
      m_libraries.push_back(std::move(chosen));
    } else {
      // The message shows the name as it was given, since no folder produced a loadable copy.
      Show(QStringLiteral("Error loading action library: ") + name);
    }
  }
}

const CActionLibrary* CLibraryTable::GetLibrary(std::int32_t index) const {
  return index >= 0 && index < LibraryCount() ? m_libraries[static_cast<std::size_t>(index)].get()
                                              : nullptr;
}

const CActionDefinition* CLibraryTable::FindActionDefinition(std::int32_t libid,
                                                             std::int32_t actid) const {
  // Libraries are searched in table order. When two libraries share an id, a later one is searched
  // only if the earlier ones have no definition with that action id.
  for (const auto& library : m_libraries) {
    if (library->s_id != libid) {
      continue;
    }
    for (const CActionDefinition& action : library->s_actions) {
      if (action.s_id == actid) {
        return &action;
      }
    }
  }
  return nullptr;
}

// Empty codes are included too, so each entry's position matches its library's table index.
QStringList CLibraryTable::InitCodes() const {
  QStringList codes;
  for (const auto& library : m_libraries) {
    codes.append(library->s_initcode);
  }
  return codes;
}

// Created on first use and shared by every caller in the process.
CLibraryTable& ActionLibraries() {
  static CLibraryTable table;
  return table;
}

// ---- The palette ----

std::vector<TPaletteTab> ActionPaletteLayout(const CLibraryTable& table, bool advancedMode) {
  std::vector<TPaletteTab> tabs;
  // Each library that is shown gets its own tab, even when none of its actions produce an item.
  for (std::int32_t l = 0; l < table.LibraryCount(); ++l) {
    const CActionLibrary& library = *table.GetLibrary(l);
    if (library.s_advanced && !advancedMode) {
      continue;
    }
    TPaletteTab tab;
    tab.caption = library.s_caption;
    std::int32_t y = 0;
    std::int32_t c = 0;
    // Moves to the next of the three columns; leaving the last column wraps to the first and moves
    // one 32-pixel row down. Three buttons land at x 0, 32 and 64 on y 0, and the fourth at x 0, y
    // 32.
    const auto nextCell = [&] {
      if (c == kPaletteColumns - 1) {
        y += kPaletteCell;
      }
      c = (c + 1) % kPaletteColumns;
    };
    for (const CActionDefinition& action : library.s_actions) {
      if (action.s_hidden || (action.s_advanced && !advancedMode)) {
        continue;
      }
      switch (action.s_kind) {
        case kActionGap:
          // A gap takes up one cell but adds no item.
          nextCell();
          break;
        // An invisible entry takes up no space at all.
        case kActionInvisible:
          break;
        case kActionLabel: {
          // A label starts on a fresh row when the current row is partly filled. It is raised 2
          // pixels and its line is placed 6 pixels below its top, and the next row starts 16
          // pixels lower. After two buttons on row 0, the label sits at y 30, its line at 36, and
          // the next buttons at y 46.
          if (c != 0) {
            y += kPaletteCell;
          }
          c = 0;
          y -= 2;
          TPaletteItem label;
          label.kind = TPaletteItem::Kind::Label;
          label.x = 4;
          label.y = y;
          label.lineY = y + 6;
          label.width = kPaletteLineWidth;
          label.text = QLatin1Char(' ') + action.s_name + QLatin1Char(' ');
          tab.items.push_back(label);
          y += 16;
          break;
        }
        default: {
          TPaletteItem button;
          button.x = kPaletteCell * c;
          button.y = y;
          button.width = kPaletteButton;
          button.libid = library.s_id;
          button.actid = action.s_id;
          button.text = action.s_shortdesc;
          // Points into the definition held by the table, so it stays valid only until the table
          // is reloaded; LibrariesReloaded tells the palettes to lay out again.
          button.image = &action.s_image;
          tab.items.push_back(button);
          nextCell();
          break;
        }
      }
    }
    tabs.push_back(std::move(tab));
  }
  return tabs;
}

CLibraryNotifier& LibraryNotifier() {
  static CLibraryNotifier notifier;
  return notifier;
}

void LibrariesReloaded() {
  // Emitted on the shared notifier, so every palette connected to Reloaded lays out its tabs
  // again.
  emit LibraryNotifier().Reloaded();
}

}  // namespace behaviour
