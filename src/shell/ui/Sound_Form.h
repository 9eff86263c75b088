#pragma once

#include "model/Sound_Class.h"
#include "platform/ui/Platform_Widgets.h"
#include "shell/Sound_Preview.h"

#include <QString>
#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace model {
class CResourceList;
}

namespace shell {

// The save filter for a sound's data, chosen by its extension regardless of case:
// "wave files (*.wav)", "midi files (*.mid)", "mp3 files (*.mp3)", else "all files (*)".
QString SoundSaveFilter(const QString& extension);

// The "Sound Properties" window of one sound. It edits the record in place: every change is
// stored at once and touches the resource. The window keeps a copy from when it opened, so that
// closing it other than with OK can ask whether the changes are to be kept and give the copy back
// on No. Playing goes through `engine`, which the window restarts for each preview; closing the
// window stops the sound.
class TSoundForm : public QWidget {
  Q_OBJECT

 public:
  TSoundForm(model::CResourceList& sounds, int index, CSoundPreview& engine,
             QWidget* parent = nullptr);
  ~TSoundForm() override;

  int Index() const { return m_index; }
  // OK, and the main window closing every editor at once: no question, the changes stay.
  Q_INVOKABLE void CloseKeepingChanges();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  model::CSound& Sound() const;
  void Changed();
  void ShowSound();
  void ShowTitle();
  void UpdateVisibility();

  void LoadSound();
  void SaveSound();
  void EditSound();
  void Play();
  void Stop();

  model::CResourceList& m_sounds;
  int m_index;
  CSoundPlayback m_playback;
  model::CSound m_kept;
  QString m_keptName;
  bool m_changed = false;
  platform::CEditorClosing m_closing;

  QLineEdit* m_name = nullptr;
  QLabel* m_fileName = nullptr;
  QButtonGroup* m_kind = nullptr;
  QCheckBox* m_preload = nullptr;
  QGroupBox* m_effectsGroup = nullptr;
  std::array<QCheckBox*, 5> m_effects{};
  QWidget* m_levels = nullptr;
  QSlider* m_volume = nullptr;
  QSlider* m_pan = nullptr;
};

}  // namespace shell
