/*
 * Tests the project dump: DumpProjectValue builds a TDumpValue tree of a whole project, and
 * DumpProject writes it as JSON text. DumpFixture fills a project with one record of each kind,
 * with every field set away from its default and an empty slot in each list that allows one, and
 * Fill can rebuild that same project fresh for each comparison. The tests check the fixed key
 * order of every record, the escaping of text and the sizes and SHA-256 hashes written in place of
 * picture and block bytes. They also check that a save and load through a project file gives the
 * same text, that times, file versions and changed flags stay out of the dump while any stored
 * field shows, and the exact text each kind of scalar is written as.
 */
#include "behaviour/Project_Dump.h"

#include "behaviour/Behaviour_Records.h"
#include "behaviour/Object_Class.h"
#include "behaviour/TimeLine_Class.h"
#include "model/Background_Class.h"
#include "model/Font_Class.h"
#include "model/Path_Class.h"
#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Script_Class.h"
#include "model/Sound_Class.h"
#include "model/Sprite_Class.h"
#include "platform/Platform_RecordingUi.h"
#include "support/TestFiles.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace behaviour {
namespace {

// No library uses this id, so saving keeps the action's own copies of its definition.
constexpr std::int32_t kUnknownLibrary = 31999;

// Every kind of string the JSON text must escape or carry: quotes, backslashes, line breaks, a
// control character, accents and a character outside the basic plane.
const QString kAwkwardText = QStringLiteral("say \"hi\"\\\r\n\tbell\x07 \u00e9t\u00e9 \U0001F600");

model::CProjectRoomLookup Lookup(const model::CProject& project) {
  // Wraps the project in the room lookup that CRoom::Add takes when placing an instance.
  return model::CProjectRoomLookup(project);
}

// A project with one record of every kind, each field set to something other than its default,
// and an empty slot in each list that can have one.
// Projects made after this can hold objects and time lines.
struct Registered {
  Registered() { RegisterRecordClasses(); }
};

struct DumpFixture : Registered, ::testing::Test {
  // Registered is a base listed before the members, so record classes are registered before
  // `project` is built; the constructor then fills that project before any test body runs.
  DumpFixture() { Fill(*project); }

  static model::ProjectFileContext Context() {
    model::ProjectFileContext context;
    // Answers true for any package name asked about while saving or loading.
    context.isPackageInstalled = [](const QString&) { return true; };
    return context;
  }

  template <typename T>
  static T& NewResource(model::CProject& p, int kind) {
    // The leaf is added under the kind's top-level tree node and renamed res_<kind>, for example
    // res_7 for the script the JSON test reads; the record returned is the one at the list index
    // the leaf points to.
    model::CTreeNode* leaf = p.tree.AddAtNode(p.tree.TopLevel(kind), model::CResource::kLeaf, kind);
    p.tree.RenameNode(leaf, QStringLiteral("res_%1").arg(kind));
    return *p.List(kind)->GetAs<T>(leaf->res.index);
  }

  static imaging::TBitmap32 Picture(std::int32_t w, std::int32_t h, imaging::TColor32 seed) {
    imaging::TBitmap32 bitmap(w, h);
    for (std::size_t i = 0; i < bitmap.s_data.size(); ++i) {
      // Each pixel is the seed plus its index times 0x01020304, wrapping at 32 bits, so
      // neighbouring pixels differ in every byte; for seed 0x11223344, pixel 1 is 0x12243648.
      bitmap.s_data[i] = seed + static_cast<imaging::TColor32>(i) * 0x01020304u;
    }
    return bitmap;
  }

  static QImage Image(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    // A solid RGB32 image, so a single pixel change shows up in the dump.
    image.fill(colour);
    return image;
  }

  static void Fill(model::CProject& p) {
    p.gameId = 123456789;
    for (std::size_t i = 0; i < p.guid.size(); ++i) {
      // Byte i is 0xA0 + i, which the JSON test reads back as the uppercase hex string A0A1
      // through AF.
      p.guid[i] = static_cast<std::uint8_t>(0xA0 + i);
    }

    model::CGameSettings& g = p.settings;
    g.fullscreen = true;
    g.scale = 150;
    g.windowcolor = platform::TColor(1, 2, 3);
    g.displayflags = 0x80000001;
    g.loadbarmode = 2;
    g.backimage = Image(20, 4, qRgb(10, 20, 30));
    g.frontimage = Image(20, 4, qRgb(40, 50, 60));
    g.showloadimage = true;
    g.loadimage = Image(8, 6, qRgb(70, 80, 90));
    g.loadalpha = 128;
    g.gameicon = QByteArray("not really an icon");
    g.errorflags = 3;
    g.author = QStringLiteral("A. Author");
    g.version = QStringLiteral("2.5");
    g.information = kAwkwardText;
    g.versionbuild = 42;
    g.versioncompany = QStringLiteral("Company");

    const int trigger = p.triggers.Add();
    // The trigger takes slot 0, and a second trigger is added and deleted at once, so slot 1
    // remains as an empty entry that is dumped as null.
    model::CTrigger& t = *p.triggers.Get(trigger);
    t.i_name = QStringLiteral("when_ready");
    t.i_condition = QStringLiteral("return ready;");
    t.i_constname = QStringLiteral("ev_ready");
    t.i_moment = model::CTrigger::kEndOfStep;
    p.triggers.Delete(p.triggers.Add());

    p.constants.Append(QStringLiteral("SPEED"), QStringLiteral("4.5"));
    p.constants.Append(QStringLiteral("NAME"), QStringLiteral("\"x\""));

    auto& sound = NewResource<model::CSound>(p, model::kKindSounds);
    sound.s_kind = model::CSound::kBackgroundMusic;
    sound.s_extension = QStringLiteral(".ogg");
    sound.s_effects = model::CSound::kEcho | model::CSound::kReverb;
    sound.s_origname = QStringLiteral("/music/theme.ogg");
    sound.s_volume = 0.75;
    sound.s_pan = -0.25;
    sound.s_preload = false;
    // The sound data is the 13 bytes of this text; the JSON test checks its hash and that the text
    // never appears in the dump.
    sound.s_sound = std::make_unique<model::CStream>("OggS and more", 13);

    // The first sprite is deleted: its slot stays, empty.
    p.tree.DeleteNode(p.tree.AddAtNode(p.tree.TopLevel(model::kKindSprites),
                                       model::CResource::kLeaf, model::kKindSprites));
    // The first sprite slot was emptied above, so the live sprite sits in slot 1, where the
    // object's o_spriteindex and the sprite tests look for it.
    auto& sprite = NewResource<model::CSprite>(p, model::kKindSprites);
    sprite.i_bitmap = {Picture(3, 2, 0x11223344u), Picture(3, 2, 0x55667788u)};
    sprite.i_xorig = 7;
    sprite.i_yorig = -3;
    sprite.i_colkind = 2;
    sprite.i_coltolerance = 9;
    sprite.i_sepmasks = true;
    sprite.i_bboxmode = 2;
    sprite.i_bbox = {1, 0, 2, 1};

    auto& background = NewResource<model::CBackground>(p, model::kKindBackgrounds);
    background.i_bitmap = Picture(70, 80, 0x80402010u);
    background.i_istileset = true;
    background.i_tilewidth = 2;
    background.i_tileheight = 3;
    background.i_tilexoff = 1;
    background.i_tilehsep = 4;

    auto& path = NewResource<model::CPath>(p, model::kKindPaths);
    path.AddPoint(10.5, 20.25, 100);
    path.AddPoint(0.1, -7, 55.5);
    path.SetKind(model::CPath::kSmooth);
    path.SetClosed(false);
    path.SetPrecision(6);
    path.SetBackRoom(0);
    path.SetHSnap(8);
    path.SetVSnap(12);

    NewResource<model::CScript>(p, model::kKindScripts).s_text = kAwkwardText;

    auto& font = NewResource<model::CFont>(p, model::kKindFonts);
    font.SetName(QStringLiteral("DejaVu Sans"));
    font.SetSize(20);
    font.SetBold(true);
    font.SetFirst(48);
    font.SetLast(57);
    font.SetCharset(186);  // not 0, which the stored form cannot tell from the default
    font.SetAntiAlias(1);

    auto& timeline = NewResource<CTimeLine>(p, model::kKindTimeLines);
    // Two moments, 30 and 5, are added, and only moment 30 gets an action, located through Find.
    timeline.Add(30);
    timeline.Add(5);
    AddAction(*timeline.MomentEvent(timeline.Find(30)), QStringLiteral("at thirty"));

    auto& object = NewResource<CObject>(p, model::kKindObjects);
    // Sprite index 1 and mask 1 both name the live sprite, so CleanUp during saving keeps them.
    object.o_spriteindex = 1;
    object.o_solid = true;
    object.o_visible = false;
    object.o_depth = -10;
    object.o_persistent = true;
    object.o_mask = 1;
    // The alarm and create events carry actions, so they are the two events the dump lists.
    AddAction(*object.GetEventDirect(kEventAlarm, 3), QStringLiteral("alarm"));
    AddAction(*object.GetEventDirect(kEventCreate, 0), QStringLiteral("create"));
    object.GetEventDirect(kEventStep, 0);  // no actions: absent

    auto& room = NewResource<model::CRoom>(p, model::kKindRooms);
    room.r_caption = QStringLiteral("Level 1");
    room.r_speed = 60;
    room.r_width = 800;
    room.r_isometric = true;
    room.r_color = 255;
    // Only background 2 and view 1 are switched on, each pointing at resource 0.
    room.r_background[2].visible = true;
    room.r_background[2].index = 0;
    room.r_enableviews = true;
    room.r_view[1].visible = true;
    room.r_view[1].index = 0;
    room.r_code = QStringLiteral("start();");
    // The instance is placed with the project's lastInstanceId counter and the room lookup; its
    // code and lock flag are then set on a copy that SetInstance writes back.
    const int instance = room.Add(32, 48, 0, p.lastInstanceId, Lookup(p));
    model::RInstance placed = room.GetInstance(instance);
    placed.code = QStringLiteral("hp = 3;");
    placed.locked = true;
    room.SetInstance(instance, placed);
    model::RTile tile;
    tile.x = 64;
    tile.index = 0;
    tile.w = 2;
    tile.h = 3;
    tile.depth = 1000;
    // The tile is given the project's lastTileId counter, which the dump lists and one test
    // changes.
    room.AddTile(tile, p.lastTileId);
    room.r_vorzelsettings.isset = true;
    room.r_vorzelsettings.w = 900;
    room.r_vorzelsettings.show_views = true;
    room.r_vorzelsettings.yoffset = 17;

    model::CDataFile& file = *p.includedFiles.Get(p.includedFiles.Add());
    file.s_filename = QStringLiteral("levels.dat");
    file.s_origname = QStringLiteral("/data/levels.dat");
    file.s_exists = true;
    file.s_size = 6;
    file.s_store = true;
    // The stored data is the six bytes the size claims; one test changes a byte of it.
    file.s_data = model::CStream("levels", 6);
    file.s_exportaction = 3;
    file.s_exportdir = QStringLiteral("data");
    file.s_freedata = false;

    // Two names, whose order counts: swapping them must change the dump.
    p.extensions.names = {QStringLiteral("Pack One"), QStringLiteral("Pack Two")};

    p.gameInfo.rtf = QByteArray("{\\rtf1 Hello}");
    p.gameInfo.caption = QStringLiteral("About");
    p.gameInfo.width = 320;
    p.gameInfo.stayOnTop = true;
  }

  static void AddAction(CEvent& event, const QString& argument) {
    // The new action has every field set away from its default so the round trip and the dump
    // exercise each one; argstring[2] carries the text that tells the actions apart.
    CAction& action = event.Add(0, 0);
    action.act_libid = kUnknownLibrary;
    action.act_id = 604;
    action.act_kind = 7;
    action.act_isquestion = true;
    action.act_exetype = 2;
    action.act_functionname = QStringLiteral("action_execute");
    action.act_codestring = QStringLiteral("x += 1;");
    action.act_argumentcount = 3;
    action.act_argtype = {1, 2, 3, 4, 5, 6, 7, 8};
    action.act_who = -2;
    action.act_relative = true;
    action.act_argstring[2] = argument;
    action.act_isnot = true;
  }

  // The project through a file and back, into a project of its own.
  std::unique_ptr<model::CProject> Reloaded() {
    platform::RecordingUi quiet;
    // A recording UI is installed for the round trip so that any message from saving or loading is
    // collected, and none is expected.
    platform::ScopedUi installed(quiet);
    // Each call writes into a fresh folder, so a second Reloaded never reads the first file.
    const QString file = testing_support::FreshFolder() + QStringLiteral("game.vz81");
    EXPECT_TRUE(model::SaveProject(file, *project, Context(), {}));
    auto back = std::make_unique<model::CProject>();
    // Loading goes into a separate new project, so nothing is shared with the one that was saved.
    EXPECT_TRUE(model::LoadProject(file, *back, Context()));
    EXPECT_TRUE(quiet.Messages().isEmpty());
    return back;
  }

  // The record of the one existing slot of a list in the dump.
  static const TDumpValue& Record(const TDumpValue& dump, const QString& list) {
    // Returns the "record" member of the first non-null entry; when there is none it records a
    // failure and returns the list itself, so callers still get a reference.
    const TDumpValue& entries = *dump.Member(list);
    for (int i = 0; i < entries.Count(); ++i) {
      if (entries.At(i).GetType() == TDumpValue::Type::kObject) {
        return *entries.At(i).Member(QStringLiteral("record"));
      }
    }
    ADD_FAILURE() << list.toStdString() << " has no record";
    return entries;
  }

  std::unique_ptr<model::CProject> project = std::make_unique<model::CProject>();
};

TEST_F(DumpFixture, EveryRecordListsItsFieldsInTheirFixedOrder) {
  // The top-level keys come in a fixed order that does not depend on the values.
  const TDumpValue dump = DumpProjectValue(*project);
  EXPECT_EQ(dump.Keys(),
            QStringList({"gameId",     "guid",          "settings",    "triggers", "constants",
                         "sounds",     "sprites",       "backgrounds", "paths",    "scripts",
                         "fonts",      "timelines",     "objects",     "rooms",    "lastInstanceId",
                         "lastTileId", "includedFiles", "extensions",  "gameInfo", "tree"}));
  EXPECT_EQ(dump.Member(QStringLiteral("settings"))->Keys(), QStringList({"fullscreen",
                                                                          "interpolate",
                                                                          "noborder",
                                                                          "showcursor",
                                                                          "scale",
                                                                          "sizeable",
                                                                          "stayontop",
                                                                          "windowcolor",
                                                                          "setresolution",
                                                                          "colordepth",
                                                                          "resolution",
                                                                          "frequency",
                                                                          "nobuttons",
                                                                          "displayflags",
                                                                          "noscreensaver",
                                                                          "keyscreenmode",
                                                                          "keyhelp",
                                                                          "keyquit",
                                                                          "keysaveload",
                                                                          "keyscreenshot",
                                                                          "closeasesc",
                                                                          "priority",
                                                                          "freeze",
                                                                          "loadbarmode",
                                                                          "backimage",
                                                                          "frontimage",
                                                                          "showloadimage",
                                                                          "loadimage",
                                                                          "loadtransparent",
                                                                          "loadalpha",
                                                                          "scaleprogress",
                                                                          "gameicon",
                                                                          "displayerrors",
                                                                          "writeerrors",
                                                                          "aborterrors",
                                                                          "errorflags",
                                                                          "author",
                                                                          "version",
                                                                          "information",
                                                                          "versionmajor",
                                                                          "versionminor",
                                                                          "versionrelease",
                                                                          "versionbuild",
                                                                          "versioncompany",
                                                                          "versionproduct",
                                                                          "versioncopyright",
                                                                          "versiondescription"}));

  // Each list's record keys in their fixed order; every list here has exactly one live slot for
  // Record to find.
  const struct {
    const char* list;
    QStringList keys;
  } records[] = {
      {"sounds",
       {"s_kind", "s_extension", "s_effects", "s_origname", "s_volume", "s_pan", "s_preload",
        "s_sound"}},
      {"sprites",
       {"i_xorig", "i_yorig", "i_colkind", "i_coltolerance", "i_sepmasks", "i_bboxmode", "i_bbox",
        "i_bitmap"}},
      {"backgrounds",
       {"i_bitmap", "i_istileset", "i_tilewidth", "i_tileheight", "i_tilexoff", "i_tileyoff",
        "i_tilehsep", "i_tilevsep"}},
      {"paths",
       {"i_points", "i_kind", "i_closed", "i_precision", "i_backroom", "i_hsnap", "i_vsnap"}},
      {"scripts", {"s_text"}},
      {"fonts",
       {"s_name", "s_size", "s_bold", "s_italic", "s_first", "s_last", "s_charset", "s_AntiAlias"}},
      {"timelines", {"s_moments"}},
      {"objects",
       {"o_spriteindex", "o_solid", "o_visible", "o_depth", "o_persistent", "o_parent", "o_mask",
        "o_events"}},
      {"rooms",
       {"r_caption", "r_speed", "r_width", "r_height", "r_vsnap", "r_hsnap", "r_isometric",
        "r_persistent", "r_color", "r_showcolor", "r_background", "r_enableviews",
        "r_clearViewBackground", "r_view", "r_code", "r_instance", "r_tile", "r_vorzelsettings"}},
  };
  for (const auto& [list, keys] : records) {
    EXPECT_EQ(Record(dump, QLatin1String(list)).Keys(), keys) << list;
  }

  const TDumpValue& object = Record(dump, QStringLiteral("objects"));
  const TDumpValue& events = *object.Member(QStringLiteral("o_events"));
  ASSERT_EQ(events.Count(), 2);  // the event without actions is left out
  EXPECT_EQ(events.At(0).Keys(), QStringList({"etype", "enumb", "e_actions"}));
  EXPECT_EQ(events.At(0).Member(QStringLiteral("e_actions"))->At(0).Keys(),
            QStringList({"act_libid", "act_id", "act_kind", "act_userelative", "act_isquestion",
                         "act_useapplyto", "act_exetype", "act_functionname", "act_codestring",
                         "act_argumentcount", "act_argtype", "act_who", "act_relative",
                         "act_argstring", "act_isnot"}));
  const TDumpValue& room = Record(dump, QStringLiteral("rooms"));
  // All eight backgrounds are listed, although only one is visible.
  EXPECT_EQ(room.Member(QStringLiteral("r_background"))->Count(), 8);
  EXPECT_EQ(room.Member(QStringLiteral("r_instance"))->At(0).Keys(),
            QStringList({"x", "y", "index", "id", "code", "locked"}));
  EXPECT_EQ(room.Member(QStringLiteral("r_tile"))->At(0).Keys(),
            QStringList({"x", "y", "index", "xo", "yo", "w", "h", "depth", "id", "locked"}));
  EXPECT_EQ(
      dump.Member(QStringLiteral("includedFiles"))->At(0).Keys(),
      QStringList({"s_filename", "s_origname", "s_exists", "s_size", "s_store", "s_data",
                   "s_exportaction", "s_exportdir", "s_overwrite", "s_freedata", "s_removeend"}));
  EXPECT_EQ(dump.Member(QStringLiteral("triggers"))->At(0).Keys(),
            QStringList({"i_name", "i_condition", "i_constname", "i_moment"}));
  // The trigger deleted in Fill and the emptied first sprite slot stay in their lists as nulls,
  // keeping later indices in place.
  EXPECT_EQ(dump.Member(QStringLiteral("triggers"))->At(1).GetType(), TDumpValue::Type::kNull);
  EXPECT_EQ(dump.Member(QStringLiteral("sprites"))->At(0).GetType(), TDumpValue::Type::kNull);
}

TEST_F(DumpFixture, TextIsJsonHoldingTheValuesAndHashes) {
  // The text must parse as JSON with no error before any value is read.
  const QByteArray text = DumpProject(*project);
  QJsonParseError error;
  const QJsonObject json = QJsonDocument::fromJson(text, &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();

  const QJsonObject script =
      json[QStringLiteral("scripts")][0][QStringLiteral("record")].toObject();
  EXPECT_EQ(script[QStringLiteral("s_text")].toString(), kAwkwardText);
  // Sixteen guid bytes 0xA0 to 0xAF, each written as two uppercase hex digits.
  EXPECT_EQ(json[QStringLiteral("guid")].toString(),
            QStringLiteral("A0A1A2A3A4A5A6A7A8A9AAABACADAEAF"));
  // The entry name is the tree name NewResource gave it.
  EXPECT_EQ(json[QStringLiteral("scripts")][0][QStringLiteral("name")].toString(),
            QStringLiteral("res_7"));

  // Pictures and blocks: sizes and the SHA-256 of the bytes, never the bytes.
  const QJsonObject sound = json[QStringLiteral("sounds")][0][QStringLiteral("record")].toObject();
  EXPECT_EQ(
      sound[QStringLiteral("s_sound")].toObject(),
      (QJsonObject{
          {"size", 13},
          {"sha256",
           QString::fromLatin1(
               QCryptographicHash::hash("OggS and more", QCryptographicHash::Sha256).toHex())}}));
  // The bytes blue, green, red, alpha of every pixel in turn; the background is larger than
  // what the dump hashes in one go.
  const auto expected = [](const imaging::TBitmap32& picture) {
    QByteArray pixels;
    for (const imaging::TColor32 pixel : picture.s_data) {
      // Each pixel contributes four bytes in this order, which the dump's hash must match exactly.
      pixels.append(static_cast<char>(imaging::Blue32(pixel)))
          .append(static_cast<char>(imaging::Green32(pixel)))
          .append(static_cast<char>(imaging::Red32(pixel)))
          .append(static_cast<char>(imaging::Alpha32(pixel)));
    }
    return QJsonObject{
        {"width", picture.s_w},
        {"height", picture.s_h},
        {"sha256", QString::fromLatin1(
                       QCryptographicHash::hash(pixels, QCryptographicHash::Sha256).toHex())}};
  };
  // Slot 1 holds the live sprite, and its frame 0 is the first picture set in Fill.
  EXPECT_EQ(
      json[QStringLiteral("sprites")][1][QStringLiteral("record")][QStringLiteral("i_bitmap")][0]
          .toObject(),
      expected(Picture(3, 2, 0x11223344u)));
  EXPECT_EQ(
      json[QStringLiteral("backgrounds")][0][QStringLiteral("record")][QStringLiteral("i_bitmap")]
          .toObject(),
      expected(Picture(70, 80, 0x80402010u)));
  // Only the hash and size of the sound data appear, never its raw bytes.
  EXPECT_FALSE(text.contains("OggS"));
  EXPECT_EQ(json[QStringLiteral("settings")][QStringLiteral("loadimage")][QStringLiteral("width")]
                .toInt(),
            8);
}

TEST_F(DumpFixture, SavingAndLoadingGivesTheSameDump) {
  const QByteArray before = DumpProject(*project);
  // Reloaded saves to a fresh file and returns the loaded copy, which replaces the fixture's
  // project.
  project = Reloaded();
  EXPECT_EQ(DumpProject(*project), before);
  // Saving stamps the settings and loading stamps times; none of it shows in a second pass.
  EXPECT_EQ(DumpProject(*Reloaded()), before);
}

// What the file version alone decides, or what a file without it gets at loading time, must not
// reach the dump, or two loads of the same model would differ.
TEST_F(DumpFixture, TimesVersionsAndChangedFlagsAreLeftOut) {
  // Each change touches only state that the dump must ignore.
  const std::pair<const char*, std::function<void(model::CProject&)>> cases[] = {
      {"file version", [](model::CProject& p) { p.fileVersion = 530; }},
      {"settings saved", [](model::CProject& p) { p.settings.lastchanged = 1.5; }},
      {"settings changed", [](model::CProject& p) { p.settings.MarkChanged(); }},
      {"slot time", [](model::CProject& p) { p.sprites.SetTime(1, 2.5); }},
      {"object time", [](model::CProject& p) { p.objects.Touch(0); }},
      {"trigger time", [](model::CProject& p) { p.triggers.SetTime(3.5); }},
      {"constants time", [](model::CProject& p) { p.constants.MarkChanged(); }},
      {"included file time", [](model::CProject& p) { p.includedFiles.SetTime(0, 4.5); }},
      {"game information time", [](model::CProject& p) { p.gameInfo.MarkChanged(); }},
      {"tree changed", [](model::CProject& p) { p.tree.SetChanged(true); }},
      {"room extents",
       [](model::CProject& p) {
         p.rooms.GetAs<model::CRoom>(0)->r_extents = {-100, -100, 5000, 5000};
       }},
      {"room window maximised",
       [](model::CProject& p) {
         p.rooms.GetAs<model::CRoom>(0)->r_vorzelsettings.maximised = true;
       }},
  };
  const QByteArray before = DumpProject(*project);
  for (const auto& [what, change] : cases) {
    // Each case gets a freshly filled project, so one change cannot leak into the next and each is
    // compared against the untouched dump.
    model::CProject changed;
    Fill(changed);
    change(changed);
    EXPECT_EQ(DumpProject(changed), before) << what;
  }
}

TEST_F(DumpFixture, ChangingAnyStoredFieldChangesTheDump) {
  using P = model::CProject;
  // Accessors to the live sprite in slot 1, the object and the room, as Fill placed them.
  const auto sprite = [](P& p) { return p.sprites.GetAs<model::CSprite>(1); };
  const auto object = [](P& p) { return p.objects.GetAs<CObject>(0); };
  const auto room = [](P& p) { return p.rooms.GetAs<model::CRoom>(0); };
  // Each case changes one stored value by as little as possible, so the dump must show fine
  // differences.
  const std::pair<const char*, std::function<void(P&)>> cases[] = {
      {"game identifier", [](P& p) { ++p.gameId; }},
      {"guid byte", [](P& p) { p.guid[15] ^= 1; }},
      {"settings boolean", [](P& p) { p.settings.keyhelp = false; }},
      {"settings picture pixel",
       [](P& p) { p.settings.loadimage.setPixel(7, 5, qRgb(70, 80, 91)); }},
      {"settings icon byte", [](P& p) { p.settings.gameicon[0] = 'N'; }},
      {"trigger moment", [](P& p) { p.triggers.Get(0)->i_moment = model::CTrigger::kBeginOfStep; }},
      {"constant value",
       [](P& p) {
         // 4.50 equals 4.5 as a number, so this shows that constants are dumped as their text.
         p.constants.ReplaceAll({{"SPEED", "4.50"}, {"NAME", "\"x\""}});
       }},
      {"sound volume, last bit",
       [](P& p) {
         auto* s = p.sounds.GetAs<model::CSound>(0);
         // One step toward 1.0 is the smallest change a double allows, so reals must be written in
         // full precision.
         s->s_volume = std::nextafter(s->s_volume, 1.0);
       }},
      {"sound data byte", [](P& p) { p.sounds.GetAs<model::CSound>(0)->s_sound->Data()[0] = 'o'; }},
      {"sprite origin", [sprite](P& p) { sprite(p)->i_xorig = 8; }},
      {"sprite box", [sprite](P& p) { sprite(p)->i_bbox.Bottom = 2; }},
      {"sprite pixel alpha", [sprite](P& p) { sprite(p)->i_bitmap[1].s_data[5] ^= 0x01000000u; }},
      {"sprite frame order",
       [sprite](P& p) { std::swap(sprite(p)->i_bitmap[0], sprite(p)->i_bitmap[1]); }},
      {"background tile separation",
       [](P& p) { p.backgrounds.GetAs<model::CBackground>(0)->i_tilevsep = 1; }},
      {"path point speed",
       [](P& p) {
         auto* path = p.paths.GetAs<model::CPath>(0);
         // This speed is one unit in the last place above 55.5.
         path->ChangePoint(1, 0.1, -7, 55.500000000000007);
       }},
      {"script text", [](P& p) { p.scripts.GetAs<model::CScript>(0)->s_text += QLatin1Char(' '); }},
      {"font italic", [](P& p) { p.fonts.GetAs<model::CFont>(0)->SetItalic(true); }},
      {"moment step", [](P& p) { p.timelines.GetAs<CTimeLine>(0)->Change(30, 31); }},
      {"object parent", [object](P& p) { object(p)->o_parent = 0; }},
      {"action argument",
       [object](P& p) {
         object(p)->GetEventDirect(kEventAlarm, 3)->GetAction(0)->act_argstring[7] = "1";
       }},
      {"action argument kind",
       [object](P& p) {
         object(p)->GetEventDirect(kEventCreate, 0)->GetAction(0)->act_argtype[0] = 0;
       }},
      {"event number",
       [object](P& p) {
         // The alarm event is copied out, the alarm list cleared, and the copy put back at number
         // 4: the same actions under a different number.
         CEvent moved = *object(p)->GetEventDirect(kEventAlarm, 3);
         object(p)->o_events[kEventAlarm].clear();
         *object(p)->GetEventDirect(kEventAlarm, 4) = moved;
       }},
      {"room view", [room](P& p) { room(p)->r_view[7].hborder = 0; }},
      {"instance code", [room](P& p) { room(p)->r_instance[0].code.clear(); }},
      {"tile depth", [room](P& p) { room(p)->r_tile[0].depth = 999; }},
      {"room editor offset", [room](P& p) { room(p)->r_vorzelsettings.xoffset = 1; }},
      {"instance counter", [](P& p) { ++p.lastInstanceId; }},
      {"tile counter", [](P& p) { ++p.lastTileId; }},
      {"resource name", [](P& p) { p.fonts.SetName(0, QStringLiteral("fnt_other")); }},
      {"deleted resource", [](P& p) { p.scripts.Delete(0); }},
      {"included file data", [](P& p) { p.includedFiles.Get(0)->s_data.Data()[5] = 'S'; }},
      {"extension order",
       [](P& p) {
         p.extensions.names = {QStringLiteral("Pack Two"), QStringLiteral("Pack One")};
       }},
      {"game information text", [](P& p) { p.gameInfo.rtf.append(' '); }},
      {"tree entry text",
       [](P& p) { p.tree.TopLevel(model::kKindRooms)->text = QStringLiteral("Levels"); }},
  };
  const QByteArray before = DumpProject(*project);
  for (const auto& [what, change] : cases) {
    model::CProject changed;
    Fill(changed);
    // A fresh Fill must first reproduce the dump exactly, so any difference afterwards comes from
    // the change alone.
    ASSERT_EQ(DumpProject(changed), before) << what;
    change(changed);
    EXPECT_NE(DumpProject(changed), before) << what;
  }
}

// Simple mode keeps the entries of the advanced kinds in a hidden tree; their resources still
// have their places there.
TEST_F(DumpFixture, TheHiddenTreeIsDumpedToo) {
  // The false argument gives a simple-mode project, whose advanced kinds live in the hidden tree.
  model::CProject simple(false);
  // One script leaf is added so that a hidden entry has a child to show.
  simple.tree.AddAtNode(simple.tree.TopLevel(model::kKindScripts), model::CResource::kLeaf,
                        model::kKindScripts);
  const QJsonObject tree =
      QJsonDocument::fromJson(DumpProject(simple)).object()[QStringLiteral("tree")].toObject();
  // Seven top-level entries stay visible.
  EXPECT_EQ(tree[QStringLiteral("visible")].toArray().size(), 7);
  const QJsonArray hidden = tree[QStringLiteral("hidden")].toArray();
  std::vector<int> kinds;
  for (const QJsonValue& entry : hidden) {
    kinds.push_back(entry[QStringLiteral("rkind")].toInt());
  }
  // Hidden top-level entries are listed in kind order; 7 is the scripts kind, the res_7 of the
  // JSON test.
  EXPECT_EQ(kinds, (std::vector<int>{7, 8, 9, 12, 13}));
  // The script leaf added above appears under the first hidden entry.
  EXPECT_EQ(hidden[0][QStringLiteral("children")].toArray().size(), 1);
}

TEST(DumpValue, ScalarsAreWrittenExactlyAndAlwaysAsValidJson) {
  const struct {
    TDumpValue value;
    QByteArray text;
  } cases[] = {
      {TDumpValue::Null(), "null"},
      {TDumpValue::Boolean(false), "false"},
      {TDumpValue::Integer(-2147483648LL), "-2147483648"},
      {TDumpValue::Real(0.1), "0.10000000000000001"},
      {TDumpValue::Real(1), "1"},
      {TDumpValue::Real(-0.0), "0"},  // equal to 0.0, so the same text
      {TDumpValue::Real(1e300), "1.0000000000000001e+300"},
      {TDumpValue::Real(std::numeric_limits<double>::quiet_NaN()), "\"NaN\""},
      {TDumpValue::Real(-std::numeric_limits<double>::infinity()), "\"-Infinity\""},
      {TDumpValue::String(QStringLiteral("a\"b\\c\x01\x1f")), "\"a\\\"b\\\\c\\u0001\\u001f\""},
      {TDumpValue::String(QString(QChar(0xD800)) + QLatin1Char('x')), "\"\\ud800x\""},
      {TDumpValue::String(QStringLiteral("\u00e9\U0001F600")), "\"\xc3\xa9\xf0\x9f\x98\x80\""},
      {TDumpValue::Array(), "[]"},
      {TDumpValue::Object(), "{}"},
  };
  for (const auto& [value, text] : cases) {
    // Every top-level text ends with a newline.
    EXPECT_EQ(value.ToJson(), text + '\n');
  }
  TDumpValue nested = TDumpValue::Object();
  nested.Add(QStringLiteral("b"), TDumpValue::Array().Append(TDumpValue::Integer(1)));
  nested.Add(QStringLiteral("a"), TDumpValue::Object());
  // Members keep insertion order, b before a, with two spaces of indentation per level, and empty
  // containers are written as {} or [].
  EXPECT_EQ(nested.ToJson(), "{\n  \"b\": [\n    1\n  ],\n  \"a\": {}\n}\n");
}

}  // namespace
}  // namespace behaviour
