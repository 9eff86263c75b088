/*
 * Exports chosen parts of a project to a resource file and imports such a file into a project.
 * WriteResources writes every slot of each resource kind, in kPartKinds order, with its tree
 * paths. Constants, included files, extension names, triggers, game information and settings
 * follow, all compressed as one large block. CResourceImport reads this in two steps: Read parses
 * and checks the whole file into RSlots without touching the project, throwing Damaged at any
 * inconsistency. Apply then merges the chosen parts by name under an EConflictRule, builds
 * TResourceMaps from file slots to project indices and uses them to translate references in the
 * timelines, objects, rooms and paths it wrote. ExportResources and ImportResources wrap both with
 * a name-uniqueness check, the user's choice and error messages.
 */
#include "shell/Resource_Export.h"

#include "behaviour/Action_Class.h"
#include "behaviour/Extension_Packages.h"
#include "behaviour/Object_Class.h"
#include "behaviour/TimeLine_Class.h"
#include "model/DataNew_Class.h"
#include "model/Path_Class.h"
#include "model/Project.h"
#include "model/Room_Class.h"
#include "model/Support_Blocks.h"
#include "model/Trigger_Class.h"
#include "platform/Platform_Ui.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cmath>
#include <new>

namespace shell {

namespace {

// Written first and required exactly on read; any other value is reported as NewerVersion.
constexpr std::int32_t kFileVersion = 800;
// The smallest slot of each part: exists flag and name count, and the time where there is one.
constexpr std::size_t kSmallestSlot = 8;
// ReadCount uses these as bounds: with 160 bytes left, at most 10 timed slots are accepted.
constexpr std::size_t kSmallestTimedSlot = 16;

// Part index to kind; this order is the order of the file's sections, so writer and reader must
// agree on it.
constexpr std::array<int, kResourceKindParts> kPartKinds{
    model::kKindSprites,   model::kKindSounds,  model::kKindBackgrounds,
    model::kKindPaths,     model::kKindScripts, model::kKindFonts,
    model::kKindTimeLines, model::kKindObjects, model::kKindRooms};

const QString kImportFailed = QStringLiteral("Unexpected error occured while importing resources.");

void Tell(const QString& text) {
  platform::Ui::Current().Message(text, platform::Ui::MessageKind::Error);
}

// The file is refused; the text says why.
struct Damaged {
  QString reason;
};

// The Damaged thrown here is caught in Read, and its text becomes the reason.
void Require(bool condition, const char* reason) {
  if (!condition) {
    throw Damaged{QString::fromLatin1(reason)};
  }
}

platform::TDateTime ReadTime(model::CStream& str) {
  const double time = str.ReadReal();
  // NaN and infinities are refused.
  Require(std::isfinite(time), "a time is not a number");
  return time;
}

std::int32_t ReadCount(model::CStream& str, std::size_t smallest) {
  // Refuses a negative count or one that could not fit: with 100 bytes left and smallest 8, at
  // most 12 is accepted, so resize never allocates for a damaged count.
  const std::int32_t count = str.ReadInteger();
  Require(count >= 0 && static_cast<std::size_t>(count) <= str.Remaining() / smallest,
          "a count is larger than the data");
  return count;
}

// Name to the lowest slot holding it; later ones with the same name are not found.
class CFirstSlots {
 public:
  // A slot added after the index was made.
  void Add(const QString& name, int slot) {
    // The first slot of a name wins; later Adds of that name do nothing.
    if (!m_slots.contains(name)) {
      m_slots.insert(name, slot);
    }
  }
  // -1 when the name is absent.
  int Find(const QString& name) const { return m_slots.value(name, -1); }

 private:
  QHash<QString, int> m_slots;
};

// Every name is its own first slot, found or not; `nameOf` is asked for existing slots only.
template <typename NameOf>
bool FirstOfTheirNames(int count, const std::function<bool(int)>& exists, NameOf nameOf) {
  // Each name is looked up before it is added, so slots 0, 1 and 3 named a, b, a fail at slot 3;
  // missing slots are skipped.
  CFirstSlots first;
  for (int i = 0; i < count; ++i) {
    if (!exists(i)) {
      continue;
    }
    const QString name = nameOf(i);
    if (first.Find(name) >= 0) {
      return false;
    }
    first.Add(name, i);
  }
  return true;
}

CFirstSlots IndexList(const model::CResourceList& list) {
  CFirstSlots first;
  for (int i = 0; i < list.Count(); ++i) {
    if (list.Exists(i)) {
      first.Add(list.NameOf(i), i);
    }
  }
  return first;
}

// AlwaysReplace always replaces and KeepLastChanged only when the file is strictly newer; any
// other rule never replaces.
bool Replaces(EConflictRule rule, platform::TDateTime projectTime, platform::TDateTime fileTime) {
  return rule == EConflictRule::AlwaysReplace ||
         (rule == EConflictRule::KeepLastChanged && projectTime < fileTime);
}

// Every kind not listed, rooms included, falls to the rooms map.
behaviour::TIndexMap& MapOf(behaviour::TResourceMaps& maps, int kind) {
  switch (kind) {
    case model::kKindSprites:
      return maps.sprites;
    case model::kKindSounds:
      return maps.sounds;
    case model::kKindBackgrounds:
      return maps.backgrounds;
    case model::kKindPaths:
      return maps.paths;
    case model::kKindScripts:
      return maps.scripts;
    case model::kKindFonts:
      return maps.fonts;
    case model::kKindTimeLines:
      return maps.timelines;
    case model::kKindObjects:
      return maps.objects;
    default:
      return maps.rooms;
  }
}

}  // namespace

int PartKind(int part) {
  // Parts out of range give kind 0.
  return part >= 0 && part < kResourceKindParts ? kPartKinds[static_cast<std::size_t>(part)] : 0;
}

// Checks every resource list, the included files, the triggers and, when a package table is given,
// the package names.
bool NamesUnique(const model::CProject& project, const RResourceContext& context) {
  for (const int kind : kPartKinds) {
    const model::CResourceList& list = *project.List(kind);
    if (!FirstOfTheirNames(
            list.Count(), [&list](int i) { return list.Exists(i); },
            [&list](int i) { return list.NameOf(i); })) {
      return false;
    }
  }
  const model::CIncludedFiles& files = project.includedFiles;
  const model::CTriggerList& triggers = project.triggers;
  const behaviour::CPackageTable* packages = context.packages;
  return FirstOfTheirNames(
             files.Count(), [&files](int i) { return files.Exists(i); },
             [&files](int i) { return files.NameOf(i); }) &&
         FirstOfTheirNames(
             triggers.Count(), [&triggers](int i) { return triggers.Exists(i); },
             [&triggers](int i) { return triggers.Get(i)->i_name; }) &&
         (packages == nullptr || FirstOfTheirNames(
                                     packages->PackageCount(), [](int) { return true; },
                                     [packages](int i) { return packages->PackageName(i); }));
}

bool WriteResources(model::CProject& project, const TResourceParts& parts, model::CStream& file,
                    const std::function<void(int percent)>& progress) {
  // Rooms are prepared before any record is written.
  model::RoomsBeforeSave(project.rooms, model::CProjectRoomLookup(project), project.backgrounds);
  model::CStream str;
  str.WriteInteger(kFileVersion);
  // Every slot of every kind is written, chosen or not, so an import can map references by name;
  // records follow only for chosen parts.
  for (int part = 0; part < kResourceKindParts; ++part) {
    const int kind = PartKind(part);
    const model::CResourceList& list = *project.List(kind);
    str.WriteBoolean(parts[part]);
    str.WriteInteger(list.Count());
    for (int i = 0; i < list.Count(); ++i) {
      const bool exists = list.Exists(i);
      str.WriteBoolean(exists);
      str.WriteString(exists ? list.NameOf(i) : QString());
      // Missing slots keep their place with an empty name and time 0, so file slot indices equal
      // project indices.
      str.WriteReal(exists ? list.TimeOf(i) : 0);
      if (exists && parts[part] && !list.Get(i)->SaveToStream(str, false)) {
        return false;
      }
    }
    // ReadTree reads these paths until an empty path with slot -1.
    project.tree.WritePaths(str, kind);
  }

  str.WriteBoolean(parts[kPartConstants]);
  // The time is written even when the constants themselves are left out.
  str.WriteReal(project.constants.Time());
  if (parts[kPartConstants]) {
    str.WriteInteger(project.constants.Count());
    for (const model::CConstants::Constant& constant : project.constants.All()) {
      str.WriteString(constant.name);
      str.WriteString(constant.value);
    }
  }

  const model::CIncludedFiles& files = project.includedFiles;
  str.WriteBoolean(parts[kPartIncludedFiles]);
  str.WriteInteger(files.Count());
  for (int i = 0; i < files.Count(); ++i) {
    // Included files are all written as existing, so ReadSlots checks every name for duplicates.
    str.WriteBoolean(true);
    str.WriteString(files.NameOf(i));
    str.WriteReal(files.TimeOf(i));
    if (parts[kPartIncludedFiles] && !files.Get(i)->SaveToStream(str, false)) {
      return false;
    }
  }

  str.WriteBoolean(parts[kPartExtensions]);
  // Extension names are written whatever the flag; only Apply looks at whether the part was
  // included.
  str.WriteInteger(static_cast<std::int32_t>(project.extensions.names.size()));
  for (const QString& name : project.extensions.names) {
    str.WriteString(name);
  }

  const model::CTriggerList& triggers = project.triggers;
  str.WriteBoolean(parts[kPartTriggers]);
  // Triggers carry one time for the whole list and none per slot, matching ReadSlots with withTime
  // false.
  str.WriteReal(triggers.Time());
  str.WriteInteger(triggers.Count());
  for (int i = 0; i < triggers.Count(); ++i) {
    model::CTrigger* trigger = triggers.Get(i);
    str.WriteBoolean(trigger != nullptr);
    str.WriteString(trigger != nullptr ? trigger->i_name : QString());
    if (trigger != nullptr && parts[kPartTriggers] && !trigger->SaveToStream(str, false)) {
      return false;
    }
  }

  str.WriteBoolean(parts[kPartGameInfo]);
  str.WriteReal(project.gameInfo.Time());
  if (parts[kPartGameInfo]) {
    model::CStream section;
    project.gameInfo.WriteSection(section, false);
    // Nested as its own stream so the reader can check the version at the section's start.
    str.WriteStream(section);
  }

  str.WriteBoolean(parts[kPartSettings]);
  str.WriteReal(project.settings.settingschanged);
  if (parts[kPartSettings]) {
    // Writing stamps the settings with the time of saving: an export is no save.
    model::CGameSettings copy = project.settings;
    model::CStream section;
    if (!copy.WriteSection(section, false)) {
      return false;
    }
    str.WriteStream(section);
  }
  // The whole stream is compressed into file; progress is optional and gets whole percents.
  model::WriteLargeBlock(file, str, model::CoreCount(), [&](std::size_t done, std::size_t count) {
    if (progress) {
      progress(static_cast<int>(done * 100 / count));
    }
  });
  return true;
}

CResourceImport::CResourceImport() = default;
CResourceImport::~CResourceImport() = default;

CResourceImport::ERead CResourceImport::ReadFile(const QString& fileName,
                                                 const model::CProject& project) {
  model::CStream file;
  // A file that cannot be read gets a reason like any damaged one.
  if (!file.LoadFromFile(fileName)) {
    m_reason = QStringLiteral("the file cannot be read");
    return ERead::Damaged;
  }
  return Read(file, project);
}

CResourceImport::ERead CResourceImport::Read(model::CStream& file, const model::CProject& project) {
  try {
    model::CStream str = file.ReadStreamC();
    if (str.ReadInteger() != kFileVersion) {
      return ERead::NewerVersion;
    }
    for (int part = 0; part < kResourceKindParts; ++part) {
      const model::CResourceList& list = *project.List(PartKind(part));
      RSlots& kind = m_kinds[static_cast<std::size_t>(part)];
      kind.included = str.ReadBoolean();
      // Called once for each existing slot of an included part; a list that cannot make a record
      // refuses the file.
      ReadSlots(str, kind, true, [&list] {
        std::unique_ptr<model::CRecord> record = list.NewRecord();
        Require(record != nullptr, "a kind of resource cannot be read here");
        return record;
      });
      ReadTree(str, kind);
    }

    m_constantsIncluded = str.ReadBoolean();
    m_constantsTime = ReadTime(str);
    if (m_constantsIncluded) {
      // Each constant is two strings of at least 4 bytes each, hence the bound of 8.
      const std::int32_t count = ReadCount(str, 8);
      for (std::int32_t i = 0; i < count; ++i) {
        QString name = str.ReadString();
        // The name is read before the value, in the order they were written.
        m_constants.push_back({std::move(name), str.ReadString()});
      }
    }

    m_includedFiles.included = str.ReadBoolean();
    ReadSlots(str, m_includedFiles, true, [] { return std::make_unique<model::CDataFile>(); });
    for (const RSlot& slot : m_includedFiles.entries) {
      // Apply matches files by slot name, so a record under another name would be merged into the
      // wrong entry.
      Require(slot.record == nullptr ||
                  static_cast<const model::CDataFile&>(*slot.record).s_filename == slot.name,
              "an included file is listed under another name");
    }

    m_extensionsIncluded = str.ReadBoolean();
    // Each package name needs at least 4 bytes.
    const std::int32_t packages = ReadCount(str, 4);
    for (std::int32_t i = 0; i < packages; ++i) {
      m_extensions << str.ReadString();
    }

    m_triggers.included = str.ReadBoolean();
    m_triggers.time = ReadTime(str);
    ReadSlots(str, m_triggers, false, [] { return std::make_unique<model::CTrigger>(); });
    for (const RSlot& slot : m_triggers.entries) {
      Require(slot.record == nullptr ||
                  static_cast<const model::CTrigger&>(*slot.record).i_name == slot.name,
              "a trigger is listed under another name");
    }

    // Both sections must have the current layout: an older settings section would also carry
    // constants and included files, and replace the project's.
    m_gameInfo.included = str.ReadBoolean();
    m_gameInfo.time = ReadTime(str);
    if (m_gameInfo.included) {
      model::CStream section = str.ReadStream();
      // The section is rewound after the version check so ReadSection sees the version itself;
      // settings accept this version or newer.
      Require(section.ReadInteger() == kFileVersion, "the game information is of another version");
      section.SetPosition(0);
      m_gameInfo.section.emplace();
      Require(m_gameInfo.section->ReadSection(section), "the game information does not read");
    }
    m_settings.included = str.ReadBoolean();
    m_settings.time = ReadTime(str);
    if (m_settings.included) {
      model::CStream section = str.ReadStream();
      Require(section.ReadInteger() >= kFileVersion, "the settings are of an older version");
      section.SetPosition(0);
      // These receive whatever the settings reader fills in and go out of scope unused.
      model::CConstants constants;
      model::CIncludedFiles files;
      m_settings.section.emplace();
      Require(m_settings.section->ReadSection(section, constants, files),
              "the settings do not read");
    }
    return ERead::Read;
  } catch (const Damaged& damaged) {
    m_reason = damaged.reason;
  } catch (const model::StreamError& error) {
    m_reason = QString::fromUtf8(error.what());
  } catch (const std::bad_alloc&) {
    m_reason = QStringLiteral("out of memory");
  }
  return ERead::Damaged;
}

void CResourceImport::ReadSlots(model::CStream& str, RSlots& part, bool withTime,
                                const std::function<std::unique_ptr<model::CRecord>()>& make) {
  const std::int32_t count = ReadCount(str, withTime ? kSmallestTimedSlot : kSmallestSlot);
  part.entries.resize(static_cast<std::size_t>(count));
  // Resources are matched by name: two of one name would both land on the first.
  QSet<QString> names;
  for (RSlot& slot : part.entries) {
    slot.exists = str.ReadBoolean();
    slot.name = str.ReadString();
    if (withTime) {
      slot.time = ReadTime(str);
    }
    if (slot.exists) {
      // Only existing slots count, so the empty names of missing slots never clash.
      Require(!names.contains(slot.name), "two resources of one kind have the same name");
      names.insert(slot.name);
    }
    // Records are present only for included parts, as the writer put them.
    if (part.included && slot.exists) {
      slot.record = make();
      Require(slot.record->LoadFromStream(str), "a record does not read");
    }
  }
}

void CResourceImport::ReadTree(model::CStream& str, RSlots& part) {
  // Each slot is placed once; paths for an out-of-range, missing or already placed slot are read
  // and dropped.
  std::vector<bool> placed(part.entries.size(), false);
  for (;;) {
    QString path = str.ReadString();
    const std::int32_t slot = str.ReadInteger();
    if (path.isEmpty()) {
      // An empty path must pair with -1; anything else is refused.
      Require(slot == -1, "a tree list does not end as it should");
      return;
    }
    // Room for the group an import may put the resource in.
    Require(model::CResourceTree::PathLength(path) < model::CResourceTree::kMaxTreeDepth,
            "a tree path is deeper than a tree may be");
    const auto index = static_cast<std::size_t>(slot);
    if (slot >= 0 && index < part.entries.size() && part.entries[index].exists && !placed[index]) {
      placed[index] = true;
      part.tree.emplace_back(std::move(path), slot);
    }
  }
}

// Reports what the file carries, independent of the project.
TResourceParts CResourceImport::Included() const {
  TResourceParts parts;
  for (int part = 0; part < kResourceKindParts; ++part) {
    parts[part] = m_kinds[static_cast<std::size_t>(part)].included;
  }
  parts[kPartConstants] = m_constantsIncluded;
  parts[kPartIncludedFiles] = m_includedFiles.included;
  parts[kPartExtensions] = m_extensionsIncluded;
  parts[kPartTriggers] = m_triggers.included;
  parts[kPartGameInfo] = m_gameInfo.included;
  parts[kPartSettings] = m_settings.included;
  return parts;
}

bool CResourceImport::TakesPart(int part, const TResourceParts& chosen) const {
  // A part takes part only when it is both chosen and present in the file.
  return chosen[part] && Included()[part];
}

void CResourceImport::Apply(model::CProject& project, const TResourceParts& chosen,
                            EConflictRule rule, const QString& group,
                            const RResourceContext& context) {
  platform::ScopedProgress progress(QStringLiteral("Importing resources..."));
  const bool both = rule == EConflictRule::KeepBoth;
  // With group "level", file path "/x" becomes "/level/x", the group text escaped first.
  const QString under =
      group.isEmpty() ? QString() : '/' + model::CResourceTree::EscapePathText(group);
  behaviour::TResourceMaps maps;
  // The records this import wrote, whose references must be translated.
  std::array<std::vector<int>, kResourceKindParts> written;

  for (int part = 0; part < kResourceKindParts; ++part) {
    const int kind = PartKind(part);
    model::CResourceList& list = *project.List(kind);
    RSlots& file = m_kinds[static_cast<std::size_t>(part)];
    behaviour::TIndexMap& map = MapOf(maps, kind);
    // File slot to project index; -1 stays for every slot that gets no place.
    map.to.assign(file.entries.size(), -1);
    CFirstSlots names = IndexList(list);
    const bool takesPart = TakesPart(part, chosen);
    model::CTreeNode* top = project.tree.TopLevel(kind);
    // Only slots with a tree entry are imported, and that entry decides where.
    for (const auto& [path, s] : file.tree) {
      RSlot& slot = file.entries[static_cast<std::size_t>(s)];
      std::int32_t& to = map.to[static_cast<std::size_t>(s)];
      const int e = names.Find(slot.name);
      if (!takesPart) {
        // An unchosen part still maps each slot to the project's same-named resource, so
        // references into it resolve.
        to = e;
        continue;
      }
      list.SetChanged(true);
      // New names, or any name under KeepBoth, get a new tree leaf whose index becomes the slot;
      // paths not starting with '/', or ones the tree refuses, are skipped with -1.
      if (e < 0 || both) {
        const model::CTreeNode* leaf =
            path.startsWith('/') ? project.tree.CreateFromPath(top, kind, under + path) : nullptr;
        if (leaf == nullptr) {
          continue;
        }
        to = leaf->res.index;
        list.PutRecord(to, std::move(slot.record));
        list.SetName(to, slot.name);
        list.SetTime(to, slot.time);
        // Under KeepBoth with a taken name, Add does nothing, so later lookups still find the
        // project's earlier slot.
        names.Add(slot.name, to);
      } else if (Replaces(rule, list.TimeOf(e), slot.time)) {
        to = e;
        list.PutRecord(e, std::move(slot.record));
        list.SetTime(e, slot.time);
      } else {
        continue;
      }
      // Remembered so its references are translated at the end.
      written[static_cast<std::size_t>(part)].push_back(to);
    }
    // Kinds take up to 80 percent: the last part reports 8 * 80 / 9 = 71.
    progress.Step(part * 80 / kResourceKindParts);
  }

  if (TakesPart(kPartConstants, chosen)) {
    model::CConstants& constants = project.constants;
    std::vector<model::CConstants::Constant> merged = constants.All();
    QHash<QString, int> last;
    for (std::size_t i = 0; i < merged.size(); ++i) {
      // QHash::insert overwrites, so each name maps to its last constant.
      last.insert(merged[i].name, static_cast<int>(i));
    }
    // Every constant is weighed against the project's time before the import.
    const platform::TDateTime before = constants.Time();
    platform::TDateTime time = before;
    for (model::CConstants::Constant& constant : m_constants) {
      const int e = last.value(constant.name, -1);
      if (e < 0 || both) {
        last.insert(constant.name, static_cast<int>(merged.size()));
        merged.push_back(std::move(constant));
        // Added constants raise the list time to the file's time when it is later; replacements
        // set it outright.
        time = std::max(time, m_constantsTime);
      } else if (Replaces(rule, before, m_constantsTime)) {
        // Every same-named constant is weighed with the file's single constants time.
        merged[static_cast<std::size_t>(e)].value = constant.value;
        time = m_constantsTime;
      }
    }
    constants.ReplaceAll(std::move(merged));
    constants.SetTime(time);
    constants.SetChanged(true);
  }

  if (TakesPart(kPartIncludedFiles, chosen)) {
    model::CIncludedFiles& files = project.includedFiles;
    CFirstSlots names;
    for (int i = 0; i < files.Count(); ++i) {
      // Unlike the resource lists, every entry is indexed without an existence check.
      names.Add(files.NameOf(i), i);
    }
    for (RSlot& slot : m_includedFiles.entries) {
      if (slot.record == nullptr) {
        continue;
      }
      auto* record = static_cast<model::CDataFile*>(slot.record.get());
      const int e = names.Find(slot.name);
      if (e < 0 || both) {
        slot.record.release();
        // Ownership leaves the slot and passes to the list through Append.
        const int added = files.Append(std::unique_ptr<model::CDataFile>(record));
        files.SetTime(added, slot.time);
        names.Add(slot.name, added);
      } else if (Replaces(rule, files.TimeOf(e), slot.time)) {
        // Replacing copies content into the existing entry; the slot keeps its record.
        files.Get(e)->Assign(*record);
        files.SetTime(e, slot.time);
      }
    }
    files.SetChanged(true);
  }

  if (TakesPart(kPartExtensions, chosen)) {
    if (behaviour::CPackageTable* packages = context.packages) {
      for (const QString& name : m_extensions) {
        const int index = packages->FindPackage(name);
        // Names not found in the table are ignored; reloadLibraries runs when given, even without
        // a table.
        if (index >= 0 && !packages->IsUsed(index)) {
          packages->SetUsed(index);
        }
      }
    }
    if (context.reloadLibraries) {
      context.reloadLibraries();
    }
  }

  {
    // Runs even when triggers are not chosen, because maps.triggers is needed for Adjust.
    model::CTriggerList& triggers = project.triggers;
    behaviour::TIndexMap& map = maps.triggers;
    map.to.assign(m_triggers.entries.size(), -1);
    CFirstSlots names;
    for (int i = 0; i < triggers.Count(); ++i) {
      if (triggers.Exists(i)) {
        names.Add(triggers.Get(i)->i_name, i);
      }
    }
    const bool takesPart = TakesPart(kPartTriggers, chosen);
    const platform::TDateTime before = triggers.Time();
    platform::TDateTime time = before;
    for (std::size_t s = 0; s < m_triggers.entries.size(); ++s) {
      const RSlot& slot = m_triggers.entries[s];
      // Missing slots map to -1.
      const int e = slot.exists ? names.Find(slot.name) : -1;
      if (!takesPart) {
        map.to[s] = e;
        continue;
      }
      if (slot.record == nullptr) {
        continue;
      }
      const auto& record = static_cast<const model::CTrigger&>(*slot.record);
      if (e < 0 || both) {
        // Add gives a fresh index, and the record is copied into it.
        map.to[s] = triggers.Add();
        triggers.Get(map.to[s])->Assign(record);
        names.Add(slot.name, map.to[s]);
        time = std::max(time, m_triggers.time);
      } else if (Replaces(rule, before, m_triggers.time)) {
        map.to[s] = e;
        triggers.Get(e)->Assign(record);
        time = m_triggers.time;
      }
    }
    if (takesPart) {
      triggers.SetTime(time);
      triggers.SetChanged(true);
      // Only when triggers took part.
      model::NamesChanged();
    }
  }

  // KeepBoth never replaces these whole sections, so game information and settings then stay as
  // they are.
  if (TakesPart(kPartGameInfo, chosen) &&
      Replaces(rule, project.gameInfo.Time(), m_gameInfo.time)) {
    project.gameInfo = std::move(*m_gameInfo.section);
    project.gameInfo.SetTime(m_gameInfo.time);
    project.gameInfo.SetChanged(true);
  }
  if (TakesPart(kPartSettings, chosen) &&
      Replaces(rule, project.settings.settingschanged, m_settings.time)) {
    project.settings = std::move(*m_settings.section);
    // The file's time overwrites the time the settings section carried.
    project.settings.settingschanged = m_settings.time;
    project.settings.SetChanged(true);
  }
  progress.Step(90);

  // Counts after the import, for Adjust's use.
  maps.objectCount = project.objects.Count();
  maps.triggerCount = project.triggers.Count();
  // Replaced records are translated too, since they were also added to written.
  for (const int i : written[kPartTimeLines]) {
    project.timelines.GetAs<behaviour::CTimeLine>(i)->Adjust(maps);
  }
  for (const int i : written[kPartObjects]) {
    project.objects.GetAs<behaviour::CObject>(i)->Adjust(maps);
  }
  for (const int i : written[kPartRooms]) {
    project.rooms.GetAs<model::CRoom>(i)->Adjust(maps.backgrounds.to, maps.objects.to,
                                                 project.lastInstanceId, project.lastTileId);
  }
  for (const int i : written[kPartPaths]) {
    model::CPath* path = project.paths.GetAs<model::CPath>(i);
    // A negative back room means none and is left as it is.
    if (path->BackRoom() >= 0) {
      path->SetBackRoom(maps.rooms(path->BackRoom()));
    }
  }
  progress.Step(100);
}

bool ExportResources(model::CProject& project, const QString& fileName,
                     const std::function<bool(TResourceParts& parts)>& choose,
                     const RResourceContext& context) {
  // Import matches by name, so a file written with duplicate names could not be mapped back.
  if (!NamesUnique(project, context)) {
    Tell(
        QStringLiteral("Not all resources have different names. Resources can only be exported "
                       "if all have different names."));
    return false;
  }
  TResourceParts parts;
  // Every part is preselected; choose may clear some, and it returns false to cancel.
  parts.set();
  if (!choose(parts)) {
    return false;
  }
  bool written = false;
  try {
    platform::ScopedProgress progress(QStringLiteral("Exporting resources..."));
    model::CStream file;
    written = WriteResources(project, parts, file,
                             [&progress](int percent) { progress.Step(percent); }) &&
              file.SaveToFile(fileName);
  } catch (const std::exception&) {
    written = false;
  }
  if (!written) {
    Tell(QStringLiteral("Unexpected error occured while exporting resources."));
  }
  return written;
}

bool ImportResources(model::CProject& project, const QString& fileName,
                     const std::function<bool(RImportChoice& choice)>& choose,
                     const RResourceContext& context, QString* reason) {
  if (!NamesUnique(project, context)) {
    Tell(
        QStringLiteral("Not all current resources have different names. Resources can only be "
                       "imported if all have different names."));
    return false;
  }
  CResourceImport import;
  CResourceImport::ERead read = CResourceImport::ERead::Damaged;
  {
    // The progress scope ends before any message or question.
    platform::ScopedProgress progress(QStringLiteral("Reading resources..."));
    read = import.ReadFile(fileName, project);
  }
  if (reason != nullptr) {
    *reason = import.Reason();
  }
  if (read == CResourceImport::ERead::NewerVersion) {
    Tell(QStringLiteral(
        "This file is created with a newer version of Vorzel and cannot be imported."));
    return false;
  }
  if (read == CResourceImport::ERead::Damaged) {
    Tell(kImportFailed);
    return false;
  }
  RImportChoice choice;
  choice.available = import.Included();
  choice.chosen = choice.available;
  if (!choose(choice)) {
    return false;
  }
  try {
    import.Apply(project, choice.chosen, choice.rule,
                 choice.newGroup ? QFileInfo(fileName).completeBaseName() : QString(), context);
  } catch (const std::exception&) {
    Tell(kImportFailed);
    return false;
  }
  return true;
}

}  // namespace shell
