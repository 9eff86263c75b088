/*
 * Tests the sound properties window over a resource list holding one sound. The fixture adds a
 * sound with half a second of tone, sets its fields and clears the list's changed flag. It sends
 * file dialogs, questions and messages to a RecordingUi, whose replies each test queues, and on
 * teardown it restores the preferences and removes the temp folder. The tests check that every
 * control writes straight into the sound and marks the list changed, and that the window fits for
 * each kind. They also check that loading, saving and outside editing go through files and the
 * recorded dialogs, and that playback in the preview engine follows the controls. Closing other
 * than by OK asks about the changes, and No puts the sound back.
 */
#include "shell/ui/Sound_Form.h"

#include "shell/Sound_Testing.h"

#include "model/Resource_List.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Platform_TempFolder.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace shell {
namespace {

using testing_support::Child;
using testing_support::LaidOutInFull;

using model::CSound;
using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// Half a second of a 1 kHz tone at a quarter of full scale, 16-bit stereo.
QByteArray HalfSecondTone() {
  return ToneWave(1000, 0.5);
}

// Root mean square of one channel of interleaved stereo, where frame f of channel c sits at index
// 2f+c. The first quarter of the frames is skipped and the divisor counts only the frames summed:
// with 9600 frames it sums frames 2400 to 9599 and divides by 7200. No frames gives 0 rather than
// a division by zero.
double Rms(const std::vector<float>& stereo, int channel) {
  double sum = 0;
  const std::size_t frames = stereo.size() / 2;
  for (std::size_t f = frames / 4; f < frames; ++f) {
    sum += double{stereo[f * 2 + channel]} * stereo[f * 2 + channel];
  }
  return frames > 0 ? std::sqrt(sum / static_cast<double>(frames - frames / 4)) : 0.0;
}

class SoundForm : public testing::Test {
 protected:
  // The list's factory makes every new entry a CSound, which is what lets Sound() fetch it with
  // GetAs<CSound>.
  SoundForm() : m_sounds(model::kKindSounds, [] { return std::make_unique<CSound>(); }) {
    platform::CreateTempFolder({FreshFolder()});
    m_index = m_sounds.Add();
    CSound& snd = Sound();
    snd.s_kind = CSound::kNormal;
    snd.s_extension = QStringLiteral(".wav");
    snd.s_origname = QStringLiteral("<tone>.wav");
    // After the first effect-box click only the five boxes' bits remain, so any bit here that no
    // box shows is dropped; Chorus is the one box that shows ticked.
    snd.s_effects = 0x141;
    snd.s_volume = 0.8;
    // The sliders show volume times 100 and pan times 50, so 0.8 becomes 80 and -0.5 becomes -25,
    // and in reverse 55 is 0.55 and 13 is 0.26.
    snd.s_pan = -0.5;
    snd.s_sound = std::make_unique<model::CStream>(
        HalfSecondTone().constData(), static_cast<std::size_t>(HalfSecondTone().size()));
    // Without this the set-up edits would count as changes, and the tests expect Changed() to
    // start false.
    m_sounds.SetChanged(false);
  }
  ~SoundForm() override {
    // Tests change SoundDir and WaveEditor in the current preferences; the copy taken when the
    // fixture was built is written back.
    platform::Preferences::Current() = m_prefs;
    platform::RemoveTempFolder();
  }

  CSound& Sound() { return *m_sounds.GetAs<CSound>(m_index); }
  void Click(TSoundForm& form, const char* name) { Child<QAbstractButton>(form, name)->click(); }

  // An outside editor: a shell script running `command` on the file it is given as $1.
  static QString Editor(const char* command) {
    // The script goes into a fresh folder and is made executable by its owner. The form runs it on
    // the sound's temp file, so "printf EDITED >> $1" appends six bytes and "rm $1" deletes the
    // file.
    const QString script = FreshFolder() + QStringLiteral("editor.sh");
    WriteWholeFile(script, QByteArray("#!/bin/sh\n") + command + "\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
  }

  platform::RecordingUi m_ui;
  // Members are built in declaration order, so m_ui exists before m_scoped installs it, and
  // m_prefs is copied before any test edits the preferences.
  platform::ScopedUi m_scoped{m_ui};
  platform::Preferences m_prefs = platform::Preferences::Current();
  model::CResourceList m_sounds;
  int m_index = -1;
  // Tests pull this engine's output with Render and use HasDevice to see whether playback is open.
  CSoundPreview m_engine{Loopback()};
};

TEST_F(SoundForm, ShowsTheSound) {
  TSoundForm form(m_sounds, m_index, m_engine);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Sound Properties: sound0"));
  EXPECT_EQ(Child<QLineEdit>(form, "NameEdit")->text(), QStringLiteral("sound0"));
  auto* fileName = Child<QLabel>(form, "FileNameLabel");
  EXPECT_EQ(fileName->textFormat(), Qt::PlainText);
  EXPECT_EQ(fileName->text(), QStringLiteral("<tone>.wav"));
  EXPECT_TRUE(Child<QRadioButton>(form, "KindRadio0")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>(form, "PreloadCheck")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>(form, "ChorusCheck")->isChecked());
  EXPECT_FALSE(Child<QCheckBox>(form, "EchoCheck")->isChecked());
  EXPECT_EQ(Child<QSlider>(form, "VolumeSlider")->value(), 80);
  // A pan of -0.5 shows as -25.
  EXPECT_EQ(Child<QSlider>(form, "PanSlider")->value(), -25);
  // Showing changes nothing.
  EXPECT_FALSE(m_sounds.Changed());
  EXPECT_EQ(Sound().s_effects, 0x141);
}

TEST_F(SoundForm, EveryEditIsStoredAndTouchesTheSound) {
  TSoundForm form(m_sounds, m_index, m_engine);
  form.show();
  auto* name = Child<QLineEdit>(form, "NameEdit");
  name->selectAll();
  // Typing over the full selection replaces the name, and each key is stored at once with no OK.
  QTest::keyClicks(name, QStringLiteral("boom"));
  EXPECT_EQ(m_sounds.NameOf(m_index), QStringLiteral("boom"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Sound Properties: boom"));
  EXPECT_TRUE(m_sounds.Changed());

  // A click on an effect box sets exactly the five boxes' bits.
  Click(form, "EchoCheck");
  // The 0x141 value becomes Chorus|Echo: the click rewrites the whole field from the boxes.
  EXPECT_EQ(Sound().s_effects, CSound::kChorus | CSound::kEcho);
  Click(form, "ChorusCheck");
  EXPECT_EQ(Sound().s_effects, CSound::kEcho);

  Child<QSlider>(form, "VolumeSlider")->setValue(55);
  EXPECT_DOUBLE_EQ(Sound().s_volume, 0.55);
  Child<QSlider>(form, "PanSlider")->setValue(13);
  // Slider 13 divided by 50 gives a pan of 0.26.
  EXPECT_DOUBLE_EQ(Sound().s_pan, 0.26);
  Click(form, "PreloadCheck");
  EXPECT_FALSE(Sound().s_preload);

  Click(form, "KindRadio3");
  EXPECT_EQ(Sound().s_kind, CSound::kMultimedia);
  // The player has no volume, pan or effects.
  EXPECT_FALSE(Child<QSlider>(form, "VolumeSlider")->isVisible());
  EXPECT_FALSE(Child<QCheckBox>(form, "EchoCheck")->isVisible());
  EXPECT_TRUE(LaidOutInFull(form));
  Click(form, "KindRadio2");
  EXPECT_EQ(Sound().s_kind, CSound::kThreeD);
  EXPECT_TRUE(Child<QSlider>(form, "PanSlider")->isVisible());
  EXPECT_TRUE(LaidOutInFull(form));
}

TEST_F(SoundForm, FitsItsWindowInEveryKind) {
  // Opened as the player, whose window is the smallest, then switched to the others.
  Sound().s_kind = CSound::kMultimedia;
  Sound().s_origname = QStringLiteral("a rather long file name of a sound somebody recorded.wav");
  testing_support::TEditorArea area;
  // The form is opened as the smallest kind, so each later kind must grow the window rather than
  // start large.
  TSoundForm& form = area.Open(new TSoundForm(m_sounds, m_index, m_engine));
  EXPECT_TRUE(LaidOutInFull(form));
  // The list ends on KindRadio0 again, going from the player back to normal, after every other
  // kind.
  for (const char* kind : {"KindRadio0", "KindRadio1", "KindRadio2", "KindRadio3", "KindRadio0"}) {
    SCOPED_TRACE(kind);
    Click(form, kind);
    EXPECT_TRUE(LaidOutInFull(form));
  }
  EXPECT_TRUE(Child<QSlider>(form, "PanSlider")->isVisible());
  testing_support::SaveScreenshots(form, QStringLiteral("sound"));
}

TEST_F(SoundForm, AFileNoDecoderKnowsIsStoredOnlyWhenTheUserSaysSo) {
  const QString noise = FreshFolder() + QStringLiteral("noise.wav");
  const QByteArray bytes = testing_support::NoiseBytes(3000);
  WriteWholeFile(noise, bytes);
  TSoundForm form(m_sounds, m_index, m_engine);

  // Replies are used in order: the file dialog gets the noise path and the question gets No.
  m_ui.ReplyText(noise);
  m_ui.ReplyYesNo(false);
  Click(form, "LoadButton");
  EXPECT_EQ(
      m_ui.Questions(),
      QStringList{QStringLiteral("noise.wav does not look like a sound file. Use it anyway?")});
  // After the refusal the sound and the changed flag are both untouched.
  EXPECT_EQ(Sound().s_origname, QStringLiteral("<tone>.wav"));
  EXPECT_FALSE(m_sounds.Changed());

  m_ui.ReplyText(noise);
  m_ui.ReplyYesNo(true);
  Click(form, "LoadButton");
  EXPECT_EQ(Sound().s_origname, QStringLiteral("noise.wav"));
  EXPECT_EQ(Sound().s_sound->Size(), static_cast<std::size_t>(bytes.size()));
  EXPECT_TRUE(m_sounds.Changed());

  // A sound the decoders read is taken without a question.
  const QString tone = FreshFolder() + QStringLiteral("tone.wav");
  WriteWholeFile(tone, HalfSecondTone());
  // Clear empties the recorded questions, so the check below sees only this load.
  m_ui.Clear();
  m_ui.ReplyText(tone);
  Click(form, "LoadButton");
  EXPECT_TRUE(m_ui.Questions().isEmpty());
  EXPECT_EQ(Sound().s_origname, QStringLiteral("tone.wav"));
}

TEST_F(SoundForm, PlaysWithTheLevelsAndStops) {
  TSoundForm form(m_sounds, m_index, m_engine);
  Sound().s_effects = 0;
  Sound().s_pan = 0;
  Click(form, "PlayButton");
  ASSERT_TRUE(m_engine.HasDevice());
  // Volume 0.8 is 19.2 dB down, and the preview's master volume lifts it by 10 dB.
  const double loud = Rms(m_engine.Render(kTestRate / 5), 0);
  // The reference is the tone's own RMS, 0.25/√2 ≈ 0.177, so the expected level is -19.2 dB + 10
  // dB = -9.2 dB.
  EXPECT_NEAR(20 * std::log10(loud / (0.25 / std::sqrt(2.0))), -9.2, 0.1);

  // The slider reaches the playing sound at once: 0.55 instead of 0.8 is 24 dB less.
  Child<QSlider>(form, "VolumeSlider")->setValue(55);
  EXPECT_NEAR(20 * std::log10(Rms(m_engine.Render(kTestRate / 5), 0) / loud), -24.0, 0.1);
  Child<QSlider>(form, "PanSlider")->setValue(50);
  std::vector<float> out = m_engine.Render(kTestRate / 5);
  // Slider 50 is a pan of 1.0, so the left channel must be more than 60 dB (a factor of 1000)
  // below the right.
  EXPECT_GT(Rms(out, 1), 1000 * Rms(out, 0));
  // An effect box reaches the playing sound at once too (the engine's first sample); the value
  // becomes exactly the boxes' bits, and Chorus was ticked when the window opened.
  Child<QCheckBox>(form, "EchoCheck")->click();
  EXPECT_EQ(m_engine.SampleEffects(0),
            (std::vector<CSoundPreview::Effect>{CSoundPreview::kChorus, CSoundPreview::kEcho}));

  Click(form, "StopButton");
  // Stop closes the engine's device.
  EXPECT_FALSE(m_engine.HasDevice());

  Click(form, "PlayButton");
  EXPECT_GT(Rms(m_engine.Render(kTestRate / 5), 1), 0.001);
  // Effects and levels were changed, so closing asks; Yes keeps them. An empty Unexpected() means
  // no prompt came without a queued reply.
  m_ui.ReplyAnswer(platform::Ui::Answer::Yes);
  form.close();
  EXPECT_TRUE(m_ui.Unexpected().isEmpty());
  EXPECT_FALSE(m_engine.HasDevice());
}

TEST_F(SoundForm, LoadsFromTheFolderLastUsed) {
  const QString folder = FreshFolder();
  platform::Preferences::Current().SoundDir = folder;
  // Only the four-byte midi header; loading a .mid file switches the kind to background music.
  WriteWholeFile(folder + QStringLiteral("theme.mid"), QByteArray("MThd"));
  TSoundForm form(m_sounds, m_index, m_engine);

  // No path stands for a cancelled file dialog, which leaves everything unchanged.
  m_ui.ReplyText(std::nullopt);
  Click(form, "LoadButton");
  EXPECT_EQ(Sound().s_origname, QStringLiteral("<tone>.wav"));
  EXPECT_FALSE(m_sounds.Changed());

  m_ui.ReplyText(folder + QStringLiteral("theme.mid"));
  Click(form, "LoadButton");
  EXPECT_EQ(Sound().s_kind, CSound::kBackgroundMusic);
  EXPECT_EQ(Sound().s_origname, QStringLiteral("theme.mid"));
  EXPECT_EQ(Child<QLabel>(form, "FileNameLabel")->text(), QStringLiteral("theme.mid"));
  EXPECT_TRUE(Child<QRadioButton>(form, "KindRadio1")->isChecked());
  EXPECT_TRUE(m_sounds.Changed());
  // Compared as directories, not strings, so the folder may be stored with a different spelling of
  // the same path.
  EXPECT_EQ(QDir(platform::Preferences::Current().SoundDir), QDir(folder));
  EXPECT_TRUE(m_ui.Unexpected().isEmpty());
}

TEST_F(SoundForm, SavesTheDataWithAFilterByExtension) {
  // Extension to save filter: matching ignores case, and an unknown or empty extension gets all
  // files.
  const struct {
    const char* extension;
    const char* filter;
  } cases[] = {{".wav", "wave files (*.wav)"}, {".WAV", "wave files (*.wav)"},
               {".mid", "midi files (*.mid)"}, {".mp3", "mp3 files (*.mp3)"},
               {".ogg", "all files (*)"},      {"", "all files (*)"}};
  for (const auto& c : cases) {
    EXPECT_EQ(SoundSaveFilter(QString::fromLatin1(c.extension)), QString::fromLatin1(c.filter));
  }

  TSoundForm form(m_sounds, m_index, m_engine);
  const QString target = FreshFolder() + QStringLiteral("copy.wav");
  m_ui.ReplyText(target);
  Click(form, "SaveButton");
  EXPECT_EQ(ReadWholeFile(target), HalfSecondTone());

  // The folder does not exist, so the write fails and only an error message is shown.
  m_ui.ReplyText(FreshFolder() + QStringLiteral("no/such/folder/copy.wav"));
  Click(form, "SaveButton");
  EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("Failed to save the sound file.")});
}

TEST_F(SoundForm, EditsWithTheOutsideEditorKeepingKindAndName) {
  TSoundForm form(m_sounds, m_index, m_engine);
  // Set after the form is built; the outside edit must keep this kind rather than guess one from
  // the file.
  Sound().s_kind = CSound::kThreeD;

  Click(form, "EditButton");
  // Before a wave editor is set, Edit only shows this message.
  EXPECT_EQ(m_ui.Messages(),
            QStringList{QStringLiteral("No valid external editor has been indicated for this type "
                                       "of sound. You can specify this editor in the "
                                       "Preferences.")});

  platform::Preferences::Current().WaveEditor = Editor("printf EDITED >> \"$1\"");
  // The sound plays first to show that Edit stops playback before handing the file over.
  Click(form, "PlayButton");
  Click(form, "EditButton");
  EXPECT_FALSE(m_engine.HasDevice());
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(Sound().s_sound->Data()),
                       static_cast<qsizetype>(Sound().s_sound->Size())),
            HalfSecondTone() + "EDITED");
  EXPECT_EQ(Sound().s_kind, CSound::kThreeD);
  EXPECT_EQ(Sound().s_origname, QStringLiteral("<tone>.wav"));
  EXPECT_EQ(Sound().s_extension, QStringLiteral(".wav"));
  // The temp file handed to the editor is removed after reading back.
  EXPECT_TRUE(QDir(platform::TempFolder()).entryList(QDir::Files).isEmpty());

  platform::Preferences::Current().WaveEditor = Editor("rm \"$1\"");
  m_ui.Clear();
  Click(form, "EditButton");
  EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("Failed to read back the sound file.")});
  // The deleted file cannot be read back, so the data stays as the last edit left it: the tone
  // plus six bytes.
  EXPECT_EQ(Sound().s_sound->Size(), static_cast<std::size_t>(HalfSecondTone().size()) + 6);
}

TEST_F(SoundForm, OkClosesTheSubWindowAndKeepsTheChanges) {
  QMdiArea area;
  auto* form = new TSoundForm(m_sounds, m_index, m_engine);
  QMdiSubWindow* frame = area.addSubWindow(form);
  // Keeps the frame alive after it closes, so its visibility can be checked.
  frame->setAttribute(Qt::WA_DeleteOnClose, false);
  area.show();
  frame->show();
  Child<QSlider>(*form, "VolumeSlider")->setValue(40);
  Click(*form, "PlayButton");
  Click(*form, "OkButton");
  EXPECT_FALSE(frame->isVisible());
  EXPECT_TRUE(m_ui.Questions().isEmpty());
  EXPECT_DOUBLE_EQ(Sound().s_volume, 0.4);
  EXPECT_FALSE(m_engine.HasDevice());
}

TEST_F(SoundForm, ClosingOtherwiseAsksAboutTheChanges) {
  TSoundForm form(m_sounds, m_index, m_engine);
  form.show();
  // Unchanged: closes without a question.
  form.close();
  EXPECT_TRUE(m_ui.Questions().isEmpty());

  form.show();
  auto* name = Child<QLineEdit>(form, "NameEdit");
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("renamed"));
  Child<QSlider>(form, "VolumeSlider")->setValue(40);

  m_ui.ReplyAnswer(platform::Ui::Answer::Cancel);
  // Cancel refuses the close: close() returns false and the window stays up.
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(m_ui.Questions(), QStringList{QStringLiteral("Save the changes to sound renamed?")});

  m_ui.ReplyAnswer(platform::Ui::Answer::No);
  EXPECT_TRUE(form.close());
  // No undoes every edit since the window opened: the volume goes back to 0.8 and the name to
  // sound0.
  EXPECT_DOUBLE_EQ(Sound().s_volume, 0.8);
  EXPECT_EQ(m_sounds.NameOf(m_index), QStringLiteral("sound0"));
  // The title, which the tree follows, names the sound as it is again.
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Sound Properties: sound0"));
  // The sound data is put back as well, still the original half-second tone.
  ASSERT_TRUE(Sound().HasData());
  EXPECT_EQ(Sound().s_sound->Size(), static_cast<std::size_t>(HalfSecondTone().size()));
}

}  // namespace
}  // namespace shell
