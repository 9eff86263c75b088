/*
 * Edits the shared transparency settings in a modal dialog with two choices, a block pattern of
 * two colours or a single colour, and enables only the controls of the one selected. The two block
 * colours are chosen straight into the settings. The single colour goes into m_single and reaches
 * them only on OK. On Cancel the constructor's copy in m_original is put back, which also undoes
 * any block colour chosen meanwhile.
 */
#include "imaging/ui/Transparency_Form.h"

#include "imaging/ui/Color_Swatch.h"

#include "platform/ui/Platform_Widgets.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace imaging {

// m_original takes a copy of the settings before any edit, for reject to restore.
TTranspForm::TTranspForm(TTransparencySettings& settings, QWidget* parent, ColorChooser chooser)
    : QDialog(parent),
      m_settings(settings),
      m_original(settings),
      m_chooser(chooser ? std::move(chooser) : ColorChooser(&AskColor)),
      m_single(settings.singleColor) {
  setWindowTitle(QStringLiteral("Transparent Background Settings"));
  m_blockRadio = new QRadioButton(QStringLiteral("Block pattern"));
  m_singleRadio = new QRadioButton(QStringLiteral("Single Color"));
  m_blockSize = new QSpinBox;
  m_blockSize->setObjectName(QStringLiteral("BlockSize"));
  // Block sizes run from 2 to 999; the spin box brings a stored value from outside that range into
  // it.
  m_blockSize->setRange(2, 999);
  m_color1 = MakeSwatch("Color1");
  m_color2 = MakeSwatch("Color2");
  m_singleColor = MakeSwatch("SingleColor");

  auto* grid = new QGridLayout;
  grid->addWidget(m_blockRadio, 0, 0, 1, 2);
  grid->addWidget(platform::PlainLabel(QStringLiteral("Block size:"), m_blockSize), 1, 0);
  grid->addWidget(m_blockSize, 1, 1);
  grid->addWidget(platform::PlainLabel(QStringLiteral("Color1:")), 2, 0);
  grid->addWidget(m_color1, 2, 1);
  grid->addWidget(platform::PlainLabel(QStringLiteral("Color2:")), 3, 0);
  grid->addWidget(m_color2, 3, 1);
  grid->addWidget(m_singleRadio, 4, 0, 1, 2);
  grid->addWidget(platform::PlainLabel(QStringLiteral("Color:")), 5, 0);
  grid->addWidget(m_singleColor, 5, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* layout = platform::ColumnLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
  // The dialog takes its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  m_blockRadio->setChecked(settings.blockPattern);
  m_singleRadio->setChecked(!settings.blockPattern);
  m_blockSize->setValue(settings.blockSize);
  PaintSwatch(m_color1, settings.blockColor1);
  PaintSwatch(m_color2, settings.blockColor2);
  PaintSwatch(m_singleColor, m_single);
  // Runs once before the signal is connected, so the first state matches the stored choice.
  UpdateEnabling();

  connect(m_blockRadio, &QRadioButton::toggled, this, &TTranspForm::UpdateEnabling);
  connect(m_color1, &QPushButton::clicked, this,
          [this] { ChooseColor(m_color1, m_settings.blockColor1); });
  connect(m_color2, &QPushButton::clicked, this,
          [this] { ChooseColor(m_color2, m_settings.blockColor2); });
  connect(m_singleColor, &QPushButton::clicked, this,
          [this] { ChooseColor(m_singleColor, m_single); });
  connect(buttons, &QDialogButtonBox::accepted, this, &TTranspForm::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TTranspForm::reject);
}

void TTranspForm::UpdateEnabling() {
  const bool block = m_blockRadio->isChecked();
  m_blockSize->setEnabled(block);
  m_color1->setEnabled(block);
  m_color2->setEnabled(block);
  m_singleColor->setEnabled(!block);
}

void TTranspForm::ChooseColor(QPushButton* swatch, platform::TColor& color) {
  // A swatch answers only while its own choice is selected.
  if (!swatch->isEnabled()) {
    return;
  }
  const std::optional<QColor> chosen = m_chooser(color.ToQColor());
  if (!chosen) {
    return;
  }
  // The reference is either m_settings' own block colour or m_single, so block colours change in
  // the shared settings at once.
  color = platform::TColor::FromQColor(*chosen);
  PaintSwatch(swatch, color);
}

void TTranspForm::accept() {
  m_settings.blockPattern = m_blockRadio->isChecked();
  m_settings.blockSize = m_blockSize->value();
  m_settings.singleColor = m_single;
  QDialog::accept();
}

// Restores the copy, which also undoes block colours that ChooseColor has already written.
void TTranspForm::reject() {
  m_settings = m_original;
  QDialog::reject();
}

// True only when OK closed the dialog; the settings object is edited in place during the dialog
// until reject restores it.
bool ShowTransparencySettings(QWidget* parent) {
  TTranspForm form(TransparencySettings(), parent);
  return form.exec() == QDialog::Accepted;
}

}  // namespace imaging
