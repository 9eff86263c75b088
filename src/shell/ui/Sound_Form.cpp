/*
 * Builds the properties window of one sound record and keeps the record and the widgets in step.
 * ShowSound() copies the record into the widgets, and each widget's user signal writes its value
 * straight back into the record and marks it changed through Changed(). Effect, volume and pan
 * changes are also passed to the playback object so a playing preview follows them. Load and Edit
 * stop playback and then replace the sound's data from a file, while Save writes the data out. A
 * copy of the record and its name is taken in the constructor, so closeEvent can put both back
 * when the user declines to keep the changes.
 */
#include "shell/ui/Sound_Form.h"

#include "shell/Sound_Decode.h"

#include "model/Resource_List.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_Process.h"
#include "platform/Platform_TempFolder.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_FileName.h"
#include "platform/Support_Round.h"
#include "platform/ui/Platform_Widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace shell {

namespace {

using model::CSound;
using platform::Ui;

// The volume slider's range. A slider value is stored as value / 100, so 30 gives 0.30 and 100
// gives 1.00 in s_volume, and ShowSound() maps back with Round(s_volume * 100).
constexpr int kVolumeMinimum = 30;
constexpr int kVolumeMaximum = 100;
// The pan moves in steps of 0.02.
constexpr int kPanSteps = 50;

// Filter list for the load dialog: all three sound extensions together, then each on its own, then
// any file.
const QString kLoadFilter = QStringLiteral(
    "Sound files (*.wav *.mid *.mp3);;Wave files (*.wav);;Midi files (*.mid);;MP3 files "
    "(*.mp3);;All files (*)");

// Ties each effect check box's caption and object name to the bit it stands for in s_effects.
struct REffectBox {
  const char* caption;
  const char* name;
  std::int32_t bit;
};
// Index i here is index i of m_effects. The constructor's click handler and ShowSound() both rely
// on that pairing to turn boxes into bits and bits into boxes.
constexpr std::array<REffectBox, 5> kEffectBoxes = {{{"Chorus", "ChorusCheck", CSound::kChorus},
                                                     {"Echo", "EchoCheck", CSound::kEcho},
                                                     {"Flanger", "FlangerCheck", CSound::kFlanger},
                                                     {"Gargle", "GargleCheck", CSound::kGargle},
                                                     {"Reverb", "ReverbCheck", CSound::kReverb}}};

// The outside editor the preferences name for the sound's extension; empty for other kinds of
// file.
QString ExternalEditor(const QString& extension) {
  const platform::Preferences& prefs = platform::Preferences::Current();
  if (platform::SameFileExt(extension, QStringLiteral(".wav"))) {
    return prefs.WaveEditor;
  }
  if (platform::SameFileExt(extension, QStringLiteral(".mid"))) {
    return prefs.MidiEditor;
  }
  if (platform::SameFileExt(extension, QStringLiteral(".mp3"))) {
    return prefs.Mp3Editor;
  }
  // An extension without a preference entry, an empty one included, gives an empty string, which
  // EditSound() treats as having no editor.
  return {};
}

// The button has no parent yet; the layout set on the form adopts it. The object name lets it be
// found by name.
QPushButton* Button(const QString& caption, const char* name) {
  auto* button = new QPushButton(caption);
  button->setObjectName(QLatin1String(name));
  return button;
}

// A horizontal slider whose inclusive range is [minimum, maximum]; QSlider clamps any value set
// outside it.
QSlider* Slider(int minimum, int maximum, const char* name) {
  auto* slider = new QSlider(Qt::Horizontal);
  slider->setObjectName(QLatin1String(name));
  slider->setRange(minimum, maximum);
  return slider;
}

}  // namespace

// Checks the extensions in the same order as ExternalEditor(); anything else, including an empty
// extension, gets the all-files filter.
QString SoundSaveFilter(const QString& extension) {
  if (platform::SameFileExt(extension, QStringLiteral(".wav"))) {
    return QStringLiteral("wave files (*.wav)");
  }
  if (platform::SameFileExt(extension, QStringLiteral(".mid"))) {
    return QStringLiteral("midi files (*.mid)");
  }
  if (platform::SameFileExt(extension, QStringLiteral(".mp3"))) {
    return QStringLiteral("mp3 files (*.mp3)");
  }
  return QStringLiteral("all files (*)");
}

TSoundForm::TSoundForm(model::CResourceList& sounds, int index, CSoundPreview& engine,
                       QWidget* parent)
    : QWidget(parent), m_sounds(sounds), m_index(index), m_playback(engine) {
  // The copy is taken before any widget exists, so it holds the record as it was when the window
  // opened; closeEvent restores from it on No.
  m_kept.Assign(Sound());
  m_keptName = sounds.NameOf(index);

  m_name = new QLineEdit(m_keptName);
  m_name->setObjectName(QStringLiteral("NameEdit"));
  auto* load = Button(QStringLiteral("&Load Sound"), "LoadButton");
  auto* play = Button(QStringLiteral("Play"), "PlayButton");
  auto* stop = Button(QStringLiteral("Stop"), "StopButton");
  auto* save = Button(QStringLiteral("Sa&ve Sound"), "SaveButton");
  auto* edit = Button(QStringLiteral("&Edit Sound"), "EditButton");
  auto* ok = Button(QStringLiteral("OK"), "OkButton");
  // Shows s_origname, the name of the file the data came from, as ShowSound() sets it.
  m_fileName = platform::PlainLabel(QString());
  m_fileName->setObjectName(QStringLiteral("FileNameLabel"));
  // A long name of the loaded file wraps instead of widening the window.
  m_fileName->setWordWrap(true);

  auto* kindGroup = new QGroupBox(QStringLiteral("Kind"));
  auto* kindLayout = new QVBoxLayout(kindGroup);
  // The button ids 0 to 3 are the s_kind values themselves: ShowSound() looks a button up by
  // s_kind, and the idClicked handler stores the id unchanged.
  m_kind = new QButtonGroup(this);
  const QString kinds[] = {QStringLiteral("Normal sound"), QStringLiteral("Background music"),
                           QStringLiteral("3D sound"), QStringLiteral("Use multimedia player")};
  for (int kind = 0; kind < 4; ++kind) {
    auto* radio = new QRadioButton(kinds[kind]);
    radio->setObjectName(QStringLiteral("KindRadio%1").arg(kind));
    m_kind->addButton(radio, kind);
    kindLayout->addWidget(radio);
  }
  m_preload = new QCheckBox(QStringLiteral("&Preload"));
  m_preload->setObjectName(QStringLiteral("PreloadCheck"));

  m_effectsGroup = new QGroupBox(QStringLiteral("Effects"));
  auto* effectsLayout = new QVBoxLayout(m_effectsGroup);
  // One box per entry of kEffectBoxes, in the same order, into the fixed-size m_effects.
  for (std::size_t i = 0; i < kEffectBoxes.size(); ++i) {
    m_effects[i] = new QCheckBox(QLatin1String(kEffectBoxes[i].caption));
    m_effects[i]->setObjectName(QLatin1String(kEffectBoxes[i].name));
    effectsLayout->addWidget(m_effects[i]);
  }

  // Volume and pan share one container so UpdateVisibility() can hide both with a single call.
  m_levels = new QWidget;
  auto* levelsLayout = new QGridLayout(m_levels);
  levelsLayout->setContentsMargins(0, 0, 0, 0);
  m_volume = Slider(kVolumeMinimum, kVolumeMaximum, "VolumeSlider");
  // The pan slider runs from -50 to 50 and is stored divided by kPanSteps, so the record holds
  // -1.0 to 1.0 in steps of 0.02.
  m_pan = Slider(-kPanSteps, kPanSteps, "PanSlider");
  levelsLayout->addWidget(platform::PlainLabel(QStringLiteral("Volume"), m_volume), 0, 0);
  levelsLayout->addWidget(m_volume, 0, 1);
  levelsLayout->addWidget(platform::PlainLabel(QStringLiteral("Pan"), m_pan), 1, 0);
  levelsLayout->addWidget(m_pan, 1, 1);

  auto* left = new QVBoxLayout;
  QHBoxLayout* nameRow = platform::NameRow(m_name);
  left->addLayout(nameRow);
  left->addWidget(load);
  auto* playRow = new QHBoxLayout;
  playRow->addWidget(play);
  playRow->addWidget(stop);
  left->addLayout(playRow);
  left->addWidget(save);
  left->addWidget(m_fileName);
  left->addWidget(kindGroup);
  left->addWidget(m_preload);
  left->addWidget(edit);
  left->addStretch(1);
  left->addWidget(ok);
  auto* right = new QVBoxLayout;
  right->addWidget(m_effectsGroup);
  right->addWidget(m_levels);
  right->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left);
  layout->addLayout(right);

  // Filled before any connect() below exists, so setting the widgets here runs no handler and
  // marks nothing changed.
  ShowSound();
  ShowTitle();

  // textEdited fires only for the user's typing, not for setText. The new title is what the main
  // window takes as a hint that the resource was renamed.
  connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
    m_sounds.SetName(m_index, text);
    Changed();
    ShowTitle();
  });
  connect(load, &QPushButton::clicked, this, &TSoundForm::LoadSound);
  connect(save, &QPushButton::clicked, this, &TSoundForm::SaveSound);
  connect(edit, &QPushButton::clicked, this, &TSoundForm::EditSound);
  connect(play, &QPushButton::clicked, this, &TSoundForm::Play);
  connect(stop, &QPushButton::clicked, this, &TSoundForm::Stop);
  connect(ok, &QPushButton::clicked, this, &TSoundForm::CloseKeepingChanges);
  // idClicked comes only from the user. UpdateVisibility() then hides the effects and levels when
  // the kind is the multimedia player, and shows them otherwise.
  connect(m_kind, &QButtonGroup::idClicked, this, [this](int kind) {
    Sound().s_kind = kind;
    Changed();
    UpdateVisibility();
  });
  // clicked, unlike toggled, does not fire when ShowSound() calls setChecked, so showing a record
  // never marks it changed.
  connect(m_preload, &QCheckBox::clicked, this, [this](bool checked) {
    Sound().s_preload = checked;
    Changed();
  });
  for (QCheckBox* box : m_effects) {
    connect(box, &QCheckBox::clicked, this, [this] {
      // The boxes say it all: stored bits without a box do not survive a click.
      std::int32_t effects = 0;
      for (std::size_t i = 0; i < kEffectBoxes.size(); ++i) {
        if (m_effects[i]->isChecked()) {
          effects |= kEffectBoxes[i].bit;
        }
      }
      // The whole mask is rebuilt from all five boxes, e.g. Echo and Reverb checked give kEcho |
      // kReverb.
      Sound().s_effects = effects;
      Changed();
      // The playing preview gets the new effects at once.
      m_playback.ApplyEffects(Sound());
    });
  }
  // valueChanged also fires for setValue, which is why ShowSound() blocks this slider's signals. A
  // value of 75 stores 0.75.
  connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
    Sound().s_volume = value / 100.0;
    Changed();
    m_playback.ApplyVolume(Sound());
  });
  // Panning rescales the whole sound for the card, so while the knob is dragged the playing
  // sound follows only when it is let go.
  connect(m_pan, &QSlider::valueChanged, this, [this](int value) {
    // For example 25 becomes 0.5 and -50 becomes -1.0.
    Sound().s_pan = static_cast<double>(value) / kPanSteps;
    Changed();
    // isSliderDown() is true while the knob is held; the sliderReleased handler below applies the
    // final value then.
    if (!m_pan->isSliderDown()) {
      m_playback.ApplyPan(Sound());
    }
  });
  connect(m_pan, &QSlider::sliderReleased, this, [this] { m_playback.ApplyPan(Sound()); });
}

TSoundForm::~TSoundForm() = default;

// Looks the record up in the list on every call instead of keeping a pointer. The entry at m_index
// has to hold a CSound, as the result is dereferenced unchecked.
CSound& TSoundForm::Sound() const {
  return *m_sounds.GetAs<CSound>(m_index);
}

// Sets both marks that closeEvent reads: the list's own change state, through Touch, and this
// window's m_changed.
void TSoundForm::Changed() {
  m_sounds.Touch(m_index);
  m_changed = true;
}

void TSoundForm::ShowSound() {
  const CSound& snd = Sound();
  // Only the sliders need blocking. Their valueChanged would write a rounded value back into the
  // record and call ApplyVolume/ApplyPan, while the other widgets' handlers listen to clicked,
  // which setChecked does not emit.
  const QSignalBlocker blockVolume(m_volume);
  const QSignalBlocker blockPan(m_pan);
  m_fileName->setText(snd.s_origname);
  // button() returns null for a kind outside 0 to 3. Then any checked radio is cleared, with
  // exclusivity off for the moment because an exclusive group will not uncheck its only checked
  // button.
  if (QAbstractButton* kind = m_kind->button(snd.s_kind)) {
    kind->setChecked(true);
  } else if (QAbstractButton* checked = m_kind->checkedButton()) {
    m_kind->setExclusive(false);
    checked->setChecked(false);
    m_kind->setExclusive(true);
  }
  m_preload->setChecked(snd.s_preload);
  for (std::size_t i = 0; i < kEffectBoxes.size(); ++i) {
    m_effects[i]->setChecked((snd.s_effects & kEffectBoxes[i].bit) != 0);
  }
  // The inverse of the slider handlers: 0.754 becomes 75, and a pan of 0.5 becomes 25. Values
  // outside the ranges are clamped by the sliders.
  m_volume->setValue(platform::Round(snd.s_volume * 100));
  m_pan->setValue(platform::Round(snd.s_pan * kPanSteps));
  UpdateVisibility();
}

void TSoundForm::ShowTitle() {
  setWindowTitle(QStringLiteral("Sound Properties: ") + m_sounds.NameOf(m_index));
}

void TSoundForm::UpdateVisibility() {
  // Only the multimedia-player kind hides the effects and the levels.
  const bool player = Sound().s_kind == CSound::kMultimedia;
  m_effectsGroup->setHidden(player);
  m_levels->setHidden(player);
  platform::FitToContents(this);
}

void TSoundForm::LoadSound() {
  platform::Preferences& prefs = platform::Preferences::Current();
  const auto fname =
      Ui::Current().OpenFileName(QStringLiteral("Load Sound"), kLoadFilter, prefs.SoundDir);
  if (!fname) {
    return;
  }
  // The folder is remembered as soon as a name is chosen, even if the file then turns out to be
  // missing or unreadable.
  prefs.SoundDir = QFileInfo(*fname).absolutePath();
  // Playback stops before the data can be replaced.
  Stop();
  // A typed name may not exist; nothing is loaded and nothing changes.
  if (!QFileInfo::exists(*fname)) {
    return;
  }
  // A file none of the decoders knows may still be a sound the game's player can play.
  if (!RecognisedSoundFile(*fname) &&
      !Ui::Current().AskYesNo(platform::ExtractFileName(*fname) +
                              QStringLiteral(" does not look like a sound file. Use it anyway?"))) {
    return;
  }
  // On a read failure the form is not marked changed.
  if (!Sound().LoadFromFile(*fname)) {
    Ui::Current().Message(QStringLiteral("Failed to read the sound file."), Ui::MessageKind::Error);
    return;
  }
  Changed();
  // Refreshes the file-name label and every control from what the load left in the record.
  ShowSound();
}

void TSoundForm::SaveSound() {
  const CSound& snd = Sound();
  // With no data there is nothing to write, and no dialog opens.
  if (!snd.HasData()) {
    return;
  }
  const QString folder = platform::Preferences::Current().SoundDir;
  const auto fname =
      Ui::Current().SaveFileName(QStringLiteral("Save Sound"), SoundSaveFilter(snd.s_extension),
                                 folder.isEmpty() ? snd.s_origname : folder + '/' + snd.s_origname);
  // A cancelled dialog gives no name and is silent; only a failed write reports.
  if (fname && !snd.SaveToFile(*fname)) {
    Ui::Current().Message(QStringLiteral("Failed to save the sound file."), Ui::MessageKind::Error);
  }
}

void TSoundForm::EditSound() {
  Stop();
  CSound& snd = Sound();
  const QString editor = ExternalEditor(snd.s_extension);
  Ui& ui = Ui::Current();
  // The editor has to be an existing file, not just a name in the preferences.
  if (editor.isEmpty() || !QFileInfo(editor).isFile()) {
    ui.Message(QStringLiteral("No valid external editor has been indicated for this type of "
                              "sound. You can specify this editor in the Preferences."),
               Ui::MessageKind::Warning);
    return;
  }
  // The temporary file takes the record's SafeExtension, so the editor sees a file of the sound's
  // type.
  const QString fname = platform::TempFileName(snd.SafeExtension());
  const bool written = snd.HasData() ? snd.SaveToFile(fname)
                                     : QFile(fname).open(QIODevice::WriteOnly | QIODevice::NewOnly);
  if (!written) {
    ui.Message(QStringLiteral("Failed to save the sound file."), Ui::MessageKind::Error);
    return;
  }
  // The whole top-level window is hidden while the editor runs and shown again only if it was
  // visible before.
  QWidget* main = window();
  const bool wasVisible = main->isVisible();
  main->hide();
  const bool ran = platform::RunProgram(editor, {fname}, QFileInfo(editor).absolutePath(), true);
  if (wasVisible) {
    main->show();
  }
  if (!ran) {
    // When the editor cannot be started, the temporary file is removed and the record is left as
    // it was.
    QFile::remove(fname);
    ui.Message(QStringLiteral("Failed to start the editor program."), Ui::MessageKind::Error);
    return;
  }
  // A failed read-back returns before Changed(), so the window is not marked changed.
  if (!snd.ReplaceDataFromFile(fname)) {
    ui.Message(QStringLiteral("Failed to read back the sound file."), Ui::MessageKind::Error);
    return;
  }
  // The temporary file is removed only after its data has been read back.
  QFile::remove(fname);
  Changed();
  ShowSound();
}

void TSoundForm::Play() {
  m_playback.Play(Sound());
}

void TSoundForm::Stop() {
  m_playback.Stop();
}

void TSoundForm::CloseKeepingChanges() {
  // OK closes through m_closing without the question, keeping every change.
  m_closing.CloseKeepingChanges(this);
}

void TSoundForm::closeEvent(QCloseEvent* event) {
  // The question comes only when this window changed something and the list still counts as
  // changed. The callback runs when the answer is not to keep the changes, and puts the copy and
  // the name from construction back.
  const bool closes = m_closing.MayClose(
      m_changed && m_sounds.Changed(),
      QStringLiteral("Save the changes to sound %1?").arg(m_sounds.NameOf(m_index)), [this] {
        Sound().Assign(m_kept);
        m_sounds.SetName(m_index, m_keptName);
        // The title tells the tree that the name went back.
        ShowTitle();
      });
  if (!closes) {
    // An ignored event keeps the window open, and the sound keeps playing.
    event->ignore();
    return;
  }
  // Any preview of this sound stops with the window.
  Stop();
  event->accept();
}

}  // namespace shell
