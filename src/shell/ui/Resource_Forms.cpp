/*
 * Builds the export and import resource dialogs around a shared widget of check boxes, one for
 * each part of a resource file. TResourcePartBoxes keeps the boxes in an array indexed like the
 * bits of TResourceParts, and it treats a disabled box as unticked both when setting and when
 * reading. Each Ask creates a modal dialog on the stack, loads it from the caller's values and
 * copies the result back only on OK. The import dialog also carries a conflict rule and a
 * new-group check box. Its Ask takes these from a `last` record and hands the OK choice back to it
 * for the next import.
 */
#include "shell/ui/Resource_Forms.h"

#include "platform/ui/Platform_Widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace shell {

namespace {

// The object name and caption of one part's check box.
struct RPartBox {
  const char* name;
  const char* caption;
};

// In the file's order; the resource kinds in the first column, the collections in the second.
constexpr std::array<RPartBox, kPartCount> kPartBoxes{{
    {"SpritesCheck", "&Sprites"},
    {"SoundsCheck", "So&unds"},
    {"BackgroundsCheck", "&Backgrounds"},
    {"PathsCheck", "&Paths"},
    {"ScriptsCheck", "S&cripts"},
    {"FontsCheck", "&Fonts"},
    {"TimelinesCheck", "&Time Lines"},
    {"ObjectsCheck", "&Objects"},
    {"RoomsCheck", "&Rooms"},
    {"ConstantsCheck", "Co&nstants"},
    {"IncludefilesCheck", "&Included Files"},
    {"ExtensionsCheck", "E&xtension Packages"},
    {"TriggersCheck", "Tri&ggers"},
    {"HelpCheck", "Game Infor&mation"},
    {"SettingsCheck", "G&lobal Game Settings"},
}};

// An Ok/Cancel box wired to the dialog's accept and reject; both forms use it.
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

TResourcePartBoxes::TResourcePartBoxes(QWidget* parent) : QWidget(parent) {
  auto* group = new QGroupBox(QStringLiteral("Resources"));
  auto* grid = new QGridLayout(group);
  // Box `part` stands for bit `part` of TResourceParts; m_boxes and kPartBoxes use the same index.
  for (int part = 0; part < kPartCount; ++part) {
    auto* box =
        new QCheckBox(QString::fromLatin1(kPartBoxes[static_cast<std::size_t>(part)].caption));
    box->setObjectName(QString::fromLatin1(kPartBoxes[static_cast<std::size_t>(part)].name));
    const bool kind = part < kResourceKindParts;
    // Parts below kResourceKindParts go in column 0 at row `part`; the rest restart at row 0 in
    // column 1. For example, part kResourceKindParts + 2 lands at row 2, column 1.
    grid->addWidget(box, kind ? part : part - kResourceKindParts, kind ? 0 : 1);
    m_boxes[static_cast<std::size_t>(part)] = box;
  }
  auto* all = new QPushButton(QStringLiteral("Select &All"));
  all->setObjectName(QStringLiteral("AllBtn"));
  // set() asks for every part, but SetParts still leaves disabled boxes clear.
  connect(all, &QPushButton::clicked, this, [this] { SetParts(TResourceParts().set()); });
  auto* none = new QPushButton(QStringLiteral("Select Non&e"));
  none->setObjectName(QStringLiteral("NoneBtn"));
  connect(none, &QPushButton::clicked, this, [this] { SetParts({}); });
  auto* row = new QHBoxLayout;
  row->addWidget(all);
  row->addWidget(none);
  row->addStretch();
  auto* column = platform::ColumnLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(group);
  column->addLayout(row);
}

void TResourcePartBoxes::SetParts(const TResourceParts& parts) {
  for (int part = 0; part < kPartCount; ++part) {
    QCheckBox* box = m_boxes[static_cast<std::size_t>(part)];
    // A disabled box is always cleared, whatever `parts` holds.
    box->setChecked(parts[part] && box->isEnabled());
  }
}

TResourceParts TResourcePartBoxes::Parts() const {
  TResourceParts parts;
  for (int part = 0; part < kPartCount; ++part) {
    const QCheckBox* box = m_boxes[static_cast<std::size_t>(part)];
    // A disabled box counts as unticked even if it was checked.
    parts[part] = box->isEnabled() && box->isChecked();
  }
  return parts;
}

void TResourcePartBoxes::SetAvailable(const TResourceParts& available) {
  for (int part = 0; part < kPartCount; ++part) {
    QCheckBox* box = m_boxes[static_cast<std::size_t>(part)];
    box->setEnabled(available[part]);
    // A box keeps its tick only while its part is available. Becoming available never ticks a box.
    box->setChecked(box->isChecked() && available[part]);
  }
}

TExportForm::TExportForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ExportForm"));
  setWindowTitle(QStringLiteral("Exporting Resources"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(platform::PlainLabel(QStringLiteral("Indicate which resources to export:")));
  m_boxes = new TResourcePartBoxes;
  layout->addWidget(m_boxes);
  layout->addWidget(OkCancel(this));
  // Export starts with every part ticked; Ask then replaces this with the caller's parts.
  m_boxes->SetParts(TResourceParts().set());
}

// On Cancel `parts` is left as the caller passed it.
bool TExportForm::Ask(TResourceParts& parts, QWidget* parent) {
  TExportForm form(parent);
  form.Boxes().SetParts(parts);
  if (form.exec() != QDialog::Accepted) {
    return false;
  }
  parts = form.Boxes().Parts();
  return true;
}

TImportForm::TImportForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ImportForm"));
  setWindowTitle(QStringLiteral("Importing Resources"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(platform::PlainLabel(QStringLiteral("Indicate which resources to import:")));
  m_boxes = new TResourcePartBoxes;
  auto* row = new QHBoxLayout;
  row->addWidget(m_boxes);
  auto* side = new QVBoxLayout;
  row->addLayout(side);
  layout->addLayout(row);

  auto* rules = new QGroupBox(QStringLiteral("When a resource with the same name exists"));
  auto* column = new QVBoxLayout(rules);
  m_rule = new QButtonGroup(this);
  const struct {
    const char* name;
    const char* caption;
    EConflictRule rule;
  } buttons[] = {
      {"OriginalBtn", "&Keep Original", EConflictRule::KeepOriginal},
      {"ReplaceBtn", "Alwa&ys Replace", EConflictRule::AlwaysReplace},
      {"LastChangedBtn", "Keep Last Change&d", EConflictRule::KeepLastChanged},
      {"BothBtn", "Keep Bot&h", EConflictRule::KeepBoth},
  };
  for (const auto& b : buttons) {
    auto* radio = new QRadioButton(QString::fromLatin1(b.caption));
    radio->setObjectName(QString::fromLatin1(b.name));
    // The rule's enum value serves as the button id, so Offer finds the button with button(rule)
    // and Take casts checkedId back to a rule.
    m_rule->addButton(radio, static_cast<int>(b.rule));
    column->addWidget(radio);
  }
  side->addWidget(rules);
  m_group = new QCheckBox(QStringLiteral("Place new resources in a ne&w group"));
  m_group->setObjectName(QStringLiteral("GroupCheck"));
  side->addWidget(m_group);
  side->addStretch();
  layout->addWidget(OkCancel(this));
  // Every part starts available and ticked; Ask calls Offer again with the caller's choice.
  Offer(RImportChoice{TResourceParts().set(), TResourceParts().set()});
}

void TImportForm::Offer(const RImportChoice& choice) {
  m_boxes->SetAvailable(choice.available);
  m_boxes->SetParts(choice.chosen);
  m_rule->button(static_cast<int>(choice.rule))->setChecked(true);
  m_group->setChecked(choice.newGroup);
}

void TImportForm::Take(RImportChoice& choice) const {
  choice.chosen = m_boxes->Parts();
  choice.rule = static_cast<EConflictRule>(m_rule->checkedId());
  choice.newGroup = m_group->isChecked();
}

// The rule and the group box come from `last`, overriding what `choice` held. On OK the window's
// values go into both `choice` and `last`; on Cancel neither changes.
bool TImportForm::Ask(RImportChoice& choice, RImportChoice& last, QWidget* parent) {
  TImportForm form(parent);
  choice.rule = last.rule;
  choice.newGroup = last.newGroup;
  form.Offer(choice);
  if (form.exec() != QDialog::Accepted) {
    return false;
  }
  form.Take(choice);
  last.rule = choice.rule;
  last.newGroup = choice.newGroup;
  return true;
}

}  // namespace shell
