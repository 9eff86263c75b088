/*
 * Builds the program's project: a registry lets higher layers supply the record factories for
 * objects and time lines and a hook that reads sprite, depth and visibility from an object record,
 * and the CProject constructor binds each resource list to its factory. The tree is given a
 * callback into List so it can reach the lists by kind. Reset, Changed and ClearChanged run over
 * the same nine lists from Lists() together with the single sections. CProjectRoomLookup answers
 * room queries from a project's object and sprite lists, and Project() holds the one instance for
 * the whole run.
 */
#include "model/Project.h"

#include "model/Background_Class.h"
#include "model/Font_Class.h"
#include "model/Path_Class.h"
#include "model/Project_File.h"
#include "model/Script_Class.h"
#include "model/Sound_Class.h"
#include "model/Sprite_Class.h"
#include "platform/Support_Random.h"

#include <QUuid>

#include <map>
#include <utility>

namespace model {

namespace {

template <typename T>
CResourceList::Factory FactoryOf() {
  // Each call makes a fresh default-constructed record of T.
  return [] { return std::make_unique<T>(); };
}

// A function-local static is built on first use, so a registration made before main still finds a
// constructed map.
std::map<int, ProjectRecordFactory>& Registry() {
  static std::map<int, ProjectRecordFactory> registry;
  return registry;
}

}  // namespace

void RegisterRecordClass(int kind, ProjectRecordFactory factory) {
  // Registering a kind a second time replaces its earlier factory.
  Registry()[kind] = std::move(factory);
}

namespace {

std::function<RObjectInfo(const CRecord&)>& ObjectInfo() {
  static std::function<RObjectInfo(const CRecord&)> info;
  return info;
}

}  // namespace

void RegisterObjectInfo(std::function<RObjectInfo(const CRecord&)> info) {
  // Only one hook is kept; a later registration replaces the earlier one.
  ObjectInfo() = std::move(info);
}

bool CProjectRoomLookup::ObjectExists(int obj) const {
  return m_project.objects.Exists(obj);
}

RObjectInfo CProjectRoomLookup::InfoOf(int obj) const {
  const CRecord* record = m_project.objects.Get(obj);
  // A missing record or an unregistered hook both give the default info: sprite -1, depth 0,
  // visible.
  return record != nullptr && ObjectInfo() ? ObjectInfo()(*record) : RObjectInfo{};
}

int CProjectRoomLookup::ObjectSprite(int obj) const {
  return InfoOf(obj).sprite;
}

int CProjectRoomLookup::ObjectDepth(int obj) const {
  return InfoOf(obj).depth;
}

bool CProjectRoomLookup::ObjectVisible(int obj) const {
  return InfoOf(obj).visible;
}

bool CProjectRoomLookup::SpriteBox(int spr, RSpriteBox& box) const {
  const CSprite* sprite = m_project.sprites.GetAs<CSprite>(spr);
  if (sprite == nullptr) {
    return false;
  }
  // Width, height, then the origin's x and y.
  box = {sprite->Width(), sprite->Height(), sprite->i_xorig, sprite->i_yorig};
  return true;
}

CResourceList::Factory CProject::RegisteredFactory(int kind) {
  const auto found = Registry().find(kind);
  if (found == Registry().end()) {
    // An empty factory tells the list that this kind has no record class.
    return {};
  }
  // The wrapper captures this and a copy of the registered factory and passes the project to it on
  // each call, so the list must not outlive the project; here both are members of the same object.
  return [this, factory = found->second] { return factory(*this); };
}

// Objects and time lines come from the registration; without it their lists hold empty slots
// only, and a file with such a record fails to load instead of losing it.
CProject::CProject(bool advancedMode)
    : sounds(kKindSounds, FactoryOf<CSound>()),
      sprites(kKindSprites, FactoryOf<CSprite>()),
      backgrounds(kKindBackgrounds, FactoryOf<CBackground>()),
      paths(kKindPaths, FactoryOf<CPath>()),
      scripts(kKindScripts, FactoryOf<CScript>()),
      fonts(kKindFonts, FactoryOf<CFont>()),
      timelines(kKindTimeLines, RegisteredFactory(kKindTimeLines)),
      objects(kKindObjects, RegisteredFactory(kKindObjects)),
      rooms(kKindRooms, FactoryOf<CRoom>()),
      tree([this](int kind) { return List(kind); }) {
  // Puts the new project in the same state a later Reset would.
  Reset(advancedMode);
}

std::array<CResourceList*, 9> CProject::Lists() {
  return {&sounds, &sprites, &backgrounds, &paths, &scripts, &fonts, &timelines, &objects, &rooms};
}

std::array<const CResourceList*, 9> CProject::Lists() const {
  return {&sounds, &sprites, &backgrounds, &paths, &scripts, &fonts, &timelines, &objects, &rooms};
}

CResourceList* CProject::List(int kind) {
  // Delegates to the const overload; casting the result back is valid because *this is not const
  // here.
  return const_cast<CResourceList*>(std::as_const(*this).List(kind));
}

const CResourceList* CProject::List(int kind) const {
  // A linear scan over the nine lists; the first list whose kind matches is returned.
  for (const CResourceList* list : Lists()) {
    if (list->Kind() == kind) {
      return list;
    }
  }
  return nullptr;
}

QString CProject::GuidText() const {
  // Two hex digits per byte in array order, 32 characters in all; bytes 0x0a, 0xff begin the text
  // as "0AFF".
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(guid.data()), static_cast<qsizetype>(guid.size()))
          .toHex()
          .toUpper());
}

void CProject::NewGuid() {
  const QUuid uuid = QUuid::createUuid();
  // The layout of a GUID in memory: three little-endian fields, then eight bytes.
  for (int i = 0; i < 4; ++i) {
    // Byte i takes bits 8i to 8i+7, so data1 0x11223344 fills guid[0..3] with 0x44, 0x33, 0x22,
    // 0x11.
    guid[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(uuid.data1 >> (8 * i));
  }
  for (int i = 0; i < 2; ++i) {
    guid[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(uuid.data2 >> (8 * i));
    guid[static_cast<std::size_t>(6 + i)] = static_cast<std::uint8_t>(uuid.data3 >> (8 * i));
  }
  for (int i = 0; i < 8; ++i) {
    // The last eight bytes are copied in their own order, with no byte swapping.
    guid[static_cast<std::size_t>(8 + i)] = uuid.data4[i];
  }
}

void CProject::NewIdentity() {
  // A random nine-digit game identifier.
  gameId = platform::RandomInt(100000000, 999999999);
  NewGuid();
}

void CProject::Reset(bool advancedMode) {
  fileVersion = kProjectVersion;
  NewIdentity();
  // One timestamp is taken and shared by triggers, constants and game information.
  const platform::TDateTime now = platform::Now();
  triggers.Clear();
  triggers.SetTime(now);
  constants.Clear();
  constants.SetTime(now);
  for (CResourceList* list : Lists()) {
    list->Clear();
  }
  // The same starting values as the member defaults.
  lastInstanceId = 100000;
  lastTileId = 10000000;
  includedFiles.Clear();
  extensions.names.clear();
  gameInfo.Clear();
  gameInfo.SetTime(now);
  settings.Clear();
  tree.ResetTree(advancedMode);
  // Called last because the clears above may have set changed flags.
  ClearChanged();
}

bool CProject::Changed() const {
  // Short-circuits: once a section reports a change, the rest are not asked.
  bool changed = settings.Changed() || triggers.Changed() || constants.Changed() ||
                 includedFiles.Changed() || extensions.changed || gameInfo.Changed() ||
                 tree.Changed();
  for (const CResourceList* list : Lists()) {
    // After the first changed list, the remaining lists are not asked either.
    changed = changed || list->Changed();
  }
  return changed;
}

void CProject::ClearChanged() {
  settings.SetChanged(false);
  triggers.SetChanged(false);
  constants.SetChanged(false);
  for (CResourceList* list : Lists()) {
    list->SetChanged(false);
  }
  includedFiles.SetChanged(false);
  extensions.changed = false;
  gameInfo.SetChanged(false);
  tree.SetChanged(false);
}

CProject& Project() {
  // Built on first call with advanced mode on, so every record class must already be registered by
  // then.
  static CProject project;
  return project;
}

}  // namespace model
