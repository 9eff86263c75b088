#pragma once

// A test-only writer of whole project files in every version, written from the layouts and kept
// apart from the production writers. Shared by the tests of the project file and of round trips
// over generated projects, and by the loader benchmark.

#include "Legacy_Writers.h"

#include "model/DataNew_Class.h"
#include "model/GameInfo_Class.h"
#include "model/Project_File.h"
#include "model/Resource_List.h"
#include "model/Resource_Tree.h"
#include "model/Support_Stream.h"
#include "model/Trigger_Class.h"
#include "platform/Support_DateTime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace model::project_writer {

using legacy_writers::CurrentSection;
using legacy_writers::kCurrentOnly;
using legacy_writers::LegacyExtras;
using legacy_writers::LegacySection;

// A resource slot. Its record is either written whole by the caller (`record`, the bytes of the
// record in the form the file's version stores) or, when that is empty, made from `text` as a
// script record; a kind without a record class then reads a record no reader may accept.
struct Slot {
  Slot(QString name_, platform::TDateTime time_, QString text_, QByteArray record_ = {})
      : name(std::move(name_)), time(time_), text(std::move(text_)), record(std::move(record_)) {}

  QString name;
  platform::TDateTime time = 0;
  QString text;
  QByteArray record;
};
using Slots = std::vector<std::optional<Slot>>;

// A tree node as stored.
struct Node {
  std::int32_t rtype = CResource::kLeaf;
  std::int32_t rkind = 0;
  std::int32_t index = 0;
  QString text;
  std::vector<Node> children;
};

struct IncludedFile {
  CDataFile file;
  platform::TDateTime time = 0;
};

// A data file of the files before 540, which the reader passes over.
struct DataFile {
  QString name;
  QString fileName;
  QByteArray data;  // none when empty
};

// The resource lists in the order of their sections, with the version each had before its slots
// became compressed sub-streams.
struct ListKind {
  int kind;
  const char* name;
  std::int32_t olderVersion;
};
inline constexpr ListKind kLists[] = {{kKindSounds, "sounds", 400},
                                      {kKindSprites, "sprites", 400},
                                      {kKindBackgrounds, "backgrounds", 400},
                                      {kKindPaths, "paths", 420},
                                      {kKindScripts, "scripts", 400},
                                      {kKindFonts, "fonts", 540},
                                      {kKindTimeLines, "time lines", 500},
                                      {kKindObjects, "objects", 400},
                                      {kKindRooms, "rooms", 420}};

// The tree's top-level entries in stored order.
inline constexpr std::array<int, 12> kTreeOrder = {
    kKindSprites,   kKindSounds,  kKindBackgrounds, kKindPaths,    kKindScripts,  kKindFonts,
    kKindTimeLines, kKindObjects, kKindRooms,       kKindGameInfo, kKindSettings, kKindExtensions};

inline std::size_t TreePosition(int kind) {
  return static_cast<std::size_t>(std::ranges::find(kTreeOrder, kind) - kTreeOrder.begin());
}

// The sections of a project that the tests compare.
struct Sections {
  std::int32_t gameId = 0;
  std::array<std::uint8_t, 16> guid{};
  std::vector<std::optional<CTrigger>> triggers;
  platform::TDateTime triggersTime = 0;
  std::vector<CConstants::Constant> constants;
  platform::TDateTime constantsTime = 0;
  std::map<int, Slots> lists;
  std::int32_t lastInstanceId = 0;
  std::int32_t lastTileId = 0;
  std::vector<IncludedFile> includedFiles;
  QStringList extensions;
  CGameInformation gameInfo;
  std::vector<Node> tree;  // in kTreeOrder
};

// What a test file is written from.
struct Content : Sections {
  CGameSettings settings;
  std::vector<std::optional<DataFile>> dataFiles;
  QStringList libraryCodes;
  // What stood where the fonts' entry stands in trees before 540.
  Node dataFilesTree;
  std::int32_t fillersBefore = 0;
  std::int32_t fillersAfter = 0;
  std::int32_t key = 0;
  // When set, receives every compressed block of a resource slot, trigger, included file or game
  // information as it is written, for comparing with plain zlib over the same data.
  std::vector<QByteArray>* blocks = nullptr;
};

inline Node Entry(std::int32_t rtype, int kind, const QString& text,
                  std::vector<Node> children = {}) {
  return {rtype, kind, 0, text, std::move(children)};
}

inline Node Group(int kind, const QString& text, std::vector<Node> children = {}) {
  return Entry(CResource::kGroup, kind, text, std::move(children));
}

inline Node Leaf(int kind, std::int32_t index, const QString& text) {
  return {CResource::kLeaf, kind, index, text, {}};
}

// The version of the settings and of the tree sections in a file of version `v`.
inline std::int32_t SettingsLayout(std::int32_t v) {
  return v >= 800 ? kCurrentOnly : std::min(v, 702);
}
inline std::int32_t TreeVersion(std::int32_t v) {
  return std::clamp(v, 500, 700);
}

// --- A writer of every file version, written from the layouts and kept apart from the
// production writers ---

// Integers to write in place of what a layout asks for, by the name of their place ("sounds
// count"); the names of the places met are collected, so that a test can go through them all.
using Overrides = std::map<std::string, std::int32_t>;

class ProjectWriter {
 public:
  ProjectWriter(const Content& content, std::int32_t version, const Overrides& replaced,
                std::set<std::string>* met)
      : c(content), v(version), overrides(replaced), places(met) {}

  CStream Write() {
    CStream s;
    s.WriteInteger(kProjectMagic);
    s.WriteInteger(v);
    std::optional<std::size_t> scrambledFrom;
    if (Scrambled()) {
      Integer(s, "fillers before count", c.fillersBefore);
      Integer(s, "fillers after count", c.fillersAfter);
      Fillers(s, c.fillersBefore);
      s.WriteInteger(c.key);
      Fillers(s, c.fillersAfter);
      // The byte right after the fillers stays as it is.
      scrambledFrom = s.Position() + 1;
    }
    if (v < 600) {
      s.WriteInteger(0x5EED);
    }
    s.WriteInteger(c.gameId);
    s.WriteBytes(c.guid.data(), c.guid.size());
    Settings(s);
    if (Current()) {
      Triggers(s);
      Constants(s);
    }
    for (const ListKind& list : kLists) {
      if (list.kind == kKindFonts && v < 540) {
        DataFiles(s);
      } else {
        List(s, list);
      }
    }
    s.WriteInteger(c.lastInstanceId);
    s.WriteInteger(c.lastTileId);
    if (v >= 620) {
      IncludedFiles(s);
      Extensions(s);
    }
    GameInformation(s);
    LibraryCode(s);
    Tree(s);
    if (scrambledFrom) {
      s.Encrypt2(c.key, static_cast<std::int32_t>(*scrambledFrom), 0);
    }
    return s;
  }

 private:
  bool Scrambled() const { return v >= 701 && v <= 799; }
  bool Current() const { return v >= 800; }

  void Integer(CStream& s, const std::string& place, std::int32_t value) {
    if (places != nullptr) {
      places->insert(place);
    }
    const auto found = overrides.find(place);
    s.WriteInteger(found != overrides.end() ? found->second : value);
  }

  void Append(CStream& s, const CStream& part, bool compressed) {
    if (compressed) {
      const std::size_t start = s.Position();
      s.WriteStreamC(part);
      if (c.blocks != nullptr) {
        // The zlib data alone, without their count.
        c.blocks->emplace_back(reinterpret_cast<const char*>(s.Data() + start + 4),
                               static_cast<qsizetype>(s.Position() - start - 4));
      }
    } else {
      s.WriteBytes(part.Data(), part.Size());
    }
  }

  static void Fillers(CStream& s, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
      s.WriteInteger((i * 7919 + 13) % 268435455);
    }
  }

  void Settings(CStream& s) {
    LegacyExtras extras;
    extras.constants = c.constants;
    extras.includePaths.clear();
    for (const IncludedFile& included : c.includedFiles) {
      extras.includePaths.push_back(included.file.s_origname);
    }
    CStream section = Current() ? CurrentSection(c.settings)
                                : LegacySection(SettingsLayout(v), c.settings, extras);
    section.SetPosition(0);
    Integer(s, "settings version", section.ReadInteger());
    s.WriteBytes(section.Data() + 4, section.Size() - 4);
  }

  void Triggers(CStream& s) {
    Integer(s, "triggers version", 800);
    Integer(s, "triggers count", static_cast<std::int32_t>(c.triggers.size()));
    for (const std::optional<CTrigger>& trigger : c.triggers) {
      CStream slot;
      slot.WriteBoolean(trigger.has_value());
      if (trigger) {
        Integer(slot, "trigger record version", 800);
        slot.WriteString(trigger->i_name);
        slot.WriteString(trigger->i_condition);
        slot.WriteInteger(trigger->i_moment);
        slot.WriteString(trigger->i_constname);
      }
      Append(s, slot, true);
    }
    s.WriteReal(c.triggersTime);
  }

  void Constants(CStream& s) {
    Integer(s, "constants version", 800);
    Integer(s, "constants count", static_cast<std::int32_t>(c.constants.size()));
    for (const CConstants::Constant& constant : c.constants) {
      s.WriteString(constant.name);
      s.WriteString(constant.value);
    }
    s.WriteReal(c.constantsTime);
  }

  void List(CStream& s, const ListKind& list) {
    const std::string name = list.name;
    const auto found = c.lists.find(list.kind);
    const Slots none;
    const Slots& entries = found != c.lists.end() ? found->second : none;
    Integer(s, name + " version", Current() ? 800 : list.olderVersion);
    Integer(s, name + " count", static_cast<std::int32_t>(entries.size()));
    for (const std::optional<Slot>& slot : entries) {
      CStream body;
      body.WriteBoolean(slot.has_value());
      if (slot) {
        body.WriteString(slot->name);
        if (Current()) {
          body.WriteReal(slot->time);
        }
        if (slot->record.isEmpty()) {
          Integer(body, name + " record version", Current() ? 800 : 400);
          body.WriteString(slot->text);
        } else {
          body.WriteBytes(reinterpret_cast<const std::uint8_t*>(slot->record.constData()),
                          static_cast<std::size_t>(slot->record.size()));
        }
      }
      Append(s, body, Current());
    }
  }

  void DataFiles(CStream& s) {
    Integer(s, "data files version", 440);
    Integer(s, "data files count", static_cast<std::int32_t>(c.dataFiles.size()));
    for (const std::optional<DataFile>& file : c.dataFiles) {
      s.WriteBoolean(file.has_value());
      if (!file) {
        continue;
      }
      s.WriteString(file->name);
      Integer(s, "data file record version", 440);
      s.WriteString(file->fileName);
      s.WriteBoolean(!file->data.isEmpty());
      if (!file->data.isEmpty()) {
        s.WriteStreamC(
            CStream(file->data.constData(), static_cast<std::size_t>(file->data.size())));
      }
      s.WriteInteger(2);
      s.WriteBoolean(true);
      s.WriteBoolean(false);
      s.WriteBoolean(true);
    }
  }

  void IncludedFiles(CStream& s) {
    const std::int32_t version = Current() ? 800 : 620;
    Integer(s, "included files version", version);
    Integer(s, "included files count", static_cast<std::int32_t>(c.includedFiles.size()));
    for (const IncludedFile& included : c.includedFiles) {
      const CDataFile& f = included.file;
      CStream record;
      if (Current()) {
        record.WriteReal(included.time);
      }
      Integer(record, "included file record version", version);
      record.WriteString(f.s_filename);
      record.WriteString(f.s_origname);
      record.WriteBoolean(f.s_exists);
      record.WriteInteger(f.s_size);
      record.WriteBoolean(f.s_store);
      if (f.s_exists && f.s_store) {
        // Version 620 kept the data compressed.
        if (Current()) {
          record.WriteStream(f.s_data);
        } else {
          record.WriteStreamC(f.s_data);
        }
      }
      record.WriteInteger(f.s_exportaction);
      record.WriteString(f.s_exportdir);
      record.WriteBoolean(f.s_overwrite);
      record.WriteBoolean(f.s_freedata);
      record.WriteBoolean(f.s_removeend);
      Append(s, record, Current());
    }
  }

  void Extensions(CStream& s) {
    Integer(s, "extensions version", 700);
    Integer(s, "extensions count", static_cast<std::int32_t>(c.extensions.size()));
    for (const QString& name : c.extensions) {
      s.WriteString(name);
    }
  }

  void GameInformation(CStream& s) {
    const std::int32_t version = Current() ? 800 : v >= 600 ? 600 : 430;
    const CGameInformation& info = c.gameInfo;
    Integer(s, "game information version", version);
    CStream body;
    body.WriteInteger(info.backgroundColor.ToInt32());
    body.WriteBoolean(info.inGameWindow);
    if (version >= 600) {
      body.WriteString(info.caption);
      body.WriteInteger(info.left);
      body.WriteInteger(info.top);
      body.WriteInteger(info.width);
      body.WriteInteger(info.height);
      body.WriteBoolean(info.showBorder);
      body.WriteBoolean(info.sizeable);
      body.WriteBoolean(info.stayOnTop);
      body.WriteBoolean(info.pauseGame);
    }
    if (version == 800) {
      body.WriteReal(info.Time());
    }
    body.WriteStream(CStream(info.rtf.constData(), static_cast<std::size_t>(info.rtf.size())));
    Append(s, body, version == 800);
  }

  void LibraryCode(CStream& s) {
    Integer(s, "library code version", 500);
    Integer(s, "library code count", static_cast<std::int32_t>(c.libraryCodes.size()));
    for (const QString& code : c.libraryCodes) {
      s.WriteString(code);
    }
  }

  static void RoomLeaves(const Node& node, std::vector<std::int32_t>& rooms) {
    for (const Node& child : node.children) {
      if (child.rtype == CResource::kLeaf) {
        rooms.push_back(child.index);
      }
      RoomLeaves(child, rooms);
    }
  }

  void TreeNode(CStream& s, const Node& node) {
    s.WriteInteger(node.rtype);
    s.WriteInteger(node.rkind);
    s.WriteInteger(node.index);
    s.WriteString(node.text);
    Integer(s, "tree child count", static_cast<std::int32_t>(node.children.size()));
    for (const Node& child : node.children) {
      TreeNode(s, child);
    }
  }

  void Tree(CStream& s) {
    const std::int32_t version = TreeVersion(v);
    Integer(s, "tree version", version);
    std::vector<std::int32_t> rooms;
    RoomLeaves(c.tree[TreePosition(kKindRooms)], rooms);
    Integer(s, "room order count", static_cast<std::int32_t>(rooms.size()));
    for (const std::int32_t room : rooms) {
      s.WriteInteger(room);
    }
    for (std::size_t position = 0; position < kTreeOrder.size(); ++position) {
      if (kTreeOrder[position] == kKindExtensions && version < 700) {
        continue;
      }
      const bool dataFiles = kTreeOrder[position] == kKindFonts && version < 540;
      TreeNode(s, dataFiles ? c.dataFilesTree : c.tree[position]);
    }
  }

  const Content& c;
  const std::int32_t v;
  const Overrides& overrides;
  std::set<std::string>* places;
};

inline CStream ProjectFile(const Content& content, std::int32_t version,
                           const Overrides& overrides = {},
                           std::set<std::string>* places = nullptr) {
  return ProjectWriter(content, version, overrides, places).Write();
}

inline QByteArray Bytes(const CStream& stream) {
  return QByteArray(reinterpret_cast<const char*>(stream.Data()),
                    static_cast<qsizetype>(stream.Size()));
}

}  // namespace model::project_writer
