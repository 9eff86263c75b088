/*
 * Builds the dialogs that edit one action's values, and picks which one to open. EditAction reads
 * the definition's interface number and opens the argument form, the direction form or the code
 * window, or asks nothing. In the argument form, text rows are typed into directly. Every other
 * kind shows a read-only field whose click or arrow button calls Choose; Choose asks through the
 * replaceable ActionChoosers, keeps the answer in the row and redraws it with ShowValue. Neither
 * form writes to the action until accept calls Store, so Cancel leaves it as it was. TAppliesTo is
 * shared by both forms and keeps its choice in m_who.
 */
#include "behaviour/ui/Action_Form.h"

#include "behaviour/Action_Class.h"
#include "behaviour/Action_Library.h"
#include "imaging/ui/Color_Swatch.h"
#include "model/Project.h"
#include "model/ui/Resource_Menu.h"
#include "platform/Platform_CodeEdit.h"
#include "platform/Platform_Icons.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_Color.h"
#include "platform/ui/Platform_Widgets.h"

#include <QCheckBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace behaviour {

namespace {

// Arguments beyond six get no row; the constructor takes the smaller of this and the definition's
// argument count.
constexpr int kRows = 6;
// A menu argument's items are cut to this many, so an index chosen from the menu never reaches
// past it.
constexpr int kMenuItems = 64;
// The text a font row shows in its own font, in place of the stored font description.
const QString kFontSample = QStringLiteral("AaBbCcDd");

// Ties an argument kind to the project resource kind it is chosen from and to the menu entry for
// choosing none.
struct RResourceArgument {
  std::int32_t argument;
  int kind;
  const char* none;
};
constexpr RResourceArgument kResourceArguments[] = {
    {kArgSprite, model::kKindSprites, "No sprite"},
    {kArgSound, model::kKindSounds, "No sound"},
    {kArgBackground, model::kKindBackgrounds, "No background"},
    {kArgPath, model::kKindPaths, "No path"},
    {kArgScript, model::kKindScripts, "No script"},
    {kArgObject, model::kKindObjects, "No object"},
    {kArgRoom, model::kKindRooms, "No room"},
    {kArgFont, model::kKindFonts, "No font"},
    {kArgTimeLine, model::kKindTimeLines, "No time line"},
};

// Searches the table in order and returns nullptr for any kind that is not a resource, which
// Choose and ShowValue use as the test for their resource branch.
const RResourceArgument* ResourceArgument(std::int32_t kind) {
  for (const RResourceArgument& r : kResourceArguments) {
    if (r.argument == kind) {
      return &r;
    }
  }
  return nullptr;
}

// Trims spaces and parses a whole number: " 3 " gives 3, while "3a" or "1.5" give nothing, which
// the constructor turns into -1.
std::optional<int> StoredInteger(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

// Splits the definition's menu text at '|', so "left|right|up" gives three items with indexes 0 to
// 2; Choose and ShowValue both call this, so an index stored by one is read against the same list
// by the other.
QStringList MenuItems(const CActionDefinition& definition, int index) {
  QStringList items = definition.GetArgMenu(index).split(QLatin1Char('|'));
  if (items.size() > kMenuItems) {
    items.resize(kMenuItems);
  }
  return items;
}

// Builds a QFont for the dialog and the sample; a size below 1 is raised to 1 because setPointSize
// does not take sizes under 1.
QFont FontOf(const RFontArgument& font) {
  QFont shown(font.name);
  shown.setPointSize(std::max(1, font.size));
  shown.setBold(font.bold);
  shown.setItalic(font.italic);
  shown.setUnderline(font.underline);
  shown.setStrikeOut(font.strikeout);
  return shown;
}

// OK goes to the dialog's accept, which in both forms is overridden to call Store first.
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// The arrow of direction button `index` (0..8, rows from the top); the middle one a square.
platform::Drawing DirectionDrawing(int index) {
  // The index maps to a grid offset dx = index % 3 - 1, dy = index / 3 - 1, so 0 is (-1, -1), up
  // left, and 5 is (1, 0), right; the arrow is drawn pointing right around the icon centre (8, 8)
  // and rotated by atan2(dy, dx), so with y growing downward index 7, (0, 1), turns 90 degrees and
  // points down.
  return [index](QPainter& p) {
    if (index == 4) {
      p.setBrush(QColor(200, 60, 50));
      p.drawRect(QRectF(4.5, 4.5, 7, 7));
      return;
    }
    const double dx = index % 3 - 1;
    const double dy = index / 3 - 1;
    p.translate(8, 8);
    p.rotate(std::atan2(dy, dx) * 180.0 / M_PI);
    p.setBrush(QColor(70, 120, 210));
    p.drawPolygon(QPolygonF{{6, 0}, {0, -5}, {0, -2}, {-6, -2}, {-6, 2}, {0, 2}, {0, 5}});
  };
}

}  // namespace

// Built at the first call and the same object on every later call, so a test that assigns new
// functions to its members changes what every later Choose uses.
RActionChoosers& ActionChoosers() {
  static RActionChoosers choosers{
      [](const QStringList& items) -> std::optional<int> {
        QMenu menu;
        for (int i = 0; i < items.size(); ++i) {
          // The items are the library's words: an '&' is a character.
          menu.addAction(QString(items[i]).replace(QLatin1Char('&'), QStringLiteral("&&")))
              ->setData(i);
        }
        // Opens at the mouse; a dismissed menu returns nullptr and so no answer, otherwise the
        // item's position stored as its data.
        const QAction* chosen = menu.exec(QCursor::pos());
        return chosen != nullptr ? std::optional(chosen->data().toInt()) : std::nullopt;
      },
      imaging::AskColor,
      [](const QFont& start) -> std::optional<QFont> {
        // A cancelled font dialog sets ok to false and gives no answer.
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, start);
        return ok ? std::optional(chosen) : std::nullopt;
      },
  };
  return choosers;
}

// m_who is -1 for Self, -2 for Other and an object index otherwise; each radio button sets it and
// Show redraws all three buttons from it.
TAppliesTo::TAppliesTo(model::CProject& project, int who, QWidget* parent)
    : QWidget(parent), m_project(project), m_who(who) {
  setObjectName(QStringLiteral("AppliesTo"));
  auto* group = new QGroupBox(QStringLiteral("Applies to"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(group);
  auto* column = new QVBoxLayout(group);
  m_self = new QRadioButton(QStringLiteral("Self"));
  m_other = new QRadioButton(QStringLiteral("Other"));
  m_object = new QRadioButton(QStringLiteral("Object:"));
  m_chooser = new QPushButton;
  m_chooser->setObjectName(QStringLiteral("AppliesToObject"));
  column->addWidget(m_self);
  column->addWidget(m_other);
  auto* row = new QHBoxLayout;
  row->addWidget(m_object);
  row->addWidget(m_chooser, 1);
  column->addLayout(row);
  connect(m_self, &QRadioButton::clicked, this, [this] {
    m_who = -1;
    Show();
  });
  connect(m_other, &QRadioButton::clicked, this, [this] {
    m_who = -2;
    Show();
  });
  // A negative index from the menu keeps the earlier choice, and Show then restores the buttons,
  // so clicking Object: and dismissing the menu undoes the click.
  const auto choose = [this] {
    const int chosen = model::ChooseFromMenu(m_project.tree, model::kKindObjects);
    if (chosen >= 0) {
      m_who = chosen;
    }
    Show();
  };
  connect(m_object, &QRadioButton::clicked, this, choose);
  connect(m_chooser, &QPushButton::clicked, this, choose);
  Show();
}

// Exactly one button is checked for any m_who; the chooser names an object only for an index of 0
// or more.
void TAppliesTo::Show() {
  m_self->setChecked(m_who == -1);
  m_other->setChecked(m_who == -2);
  m_object->setChecked(m_who >= 0);
  m_chooser->setText(m_who >= 0 ? m_project.objects.NameOf(m_who) : QString());
}

// EditAction builds this form only after it has found the action's definition.
TActionForm::TActionForm(model::CProject& project, CAction& action, QWidget* parent)
    : QDialog(parent), m_project(project), m_action(action), m_definition(*action.GetDefinition()) {
  setObjectName(QStringLiteral("ActionForm"));
  setWindowTitle(m_definition.s_shortdesc);
  auto* column = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* picture = new QLabel;
  picture->setPixmap(QPixmap::fromImage(m_definition.s_image));
  top->addWidget(picture, 0, Qt::AlignTop);
  m_appliesTo = new TAppliesTo(project, action.act_who);
  m_appliesTo->setVisible(m_definition.s_applyto);
  top->addWidget(m_appliesTo, 1);
  column->addLayout(top);

  auto* grid = new QGridLayout;
  const int count = std::min(kRows, static_cast<int>(m_definition.ArgumentCount()));
  m_rows.resize(static_cast<std::size_t>(count));
  for (int row = 0; row < count; ++row) {
    RRow& r = m_rows[static_cast<std::size_t>(row)];
    r.kind = m_definition.GetArgKind(row);
    // String and both-kind arguments are typed as free text like expressions, so they get no
    // chooser below.
    if (r.kind == kArgString || r.kind == kArgBoth) {
      r.kind = kArgExpression;
    }
    const QString stored = action.GetValue(row);
    r.field = new QLineEdit(stored);
    r.field->setObjectName(QStringLiteral("Argument%1").arg(row));
    grid->addWidget(platform::PlainLabel(m_definition.GetArgName(row), r.field), row, 0);
    grid->addWidget(r.field, row, 1);
    // Expression rows stay editable and keep no value; Store copies their text as it stands.
    if (r.kind == kArgExpression) {
      continue;
    }
    // Value and font are both parsed from the stored text whatever the kind; a text that is not a
    // number gives -1, which ShowValue shows as false, no menu item or the none text.
    r.value = StoredInteger(stored).value_or(-1);
    r.font = ParseFontArgument(stored);
    // Chosen rows are read-only, and the event filter turns a press in the field into the same
    // Choose as the arrow button.
    r.field->setReadOnly(true);
    r.field->installEventFilter(this);
    r.button = new QToolButton;
    r.button->setArrowType(Qt::DownArrow);
    r.button->setObjectName(QStringLiteral("Choose%1").arg(row));
    connect(r.button, &QToolButton::clicked, this, [this, row] { Choose(row); });
    grid->addWidget(r.button, row, 2);
    ShowValue(row);
  }
  column->addLayout(grid);
  m_relative = new QCheckBox(QStringLiteral("Relative"));
  m_relative->setObjectName(QStringLiteral("Relative"));
  m_relative->setChecked(action.act_relative);
  m_relative->setVisible(m_definition.s_relative);
  m_not = new QCheckBox(QStringLiteral("NOT"));
  m_not->setObjectName(QStringLiteral("Not"));
  m_not->setChecked(action.act_isnot);
  m_not->setVisible(m_definition.s_question);
  auto* switches = new QHBoxLayout;
  switches->addWidget(m_relative);
  switches->addWidget(m_not);
  switches->addStretch();
  column->addLayout(switches);
  column->addWidget(OkCancel(this));
}

// A press on a chooser field opens that row's chooser and is consumed; expression fields never get
// the filter, so only chooser fields reach this loop, and everything else goes on to QDialog.
bool TActionForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
      if (watched == m_rows[row].field) {
        Choose(static_cast<int>(row));
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Each kind asks its own chooser; an empty answer returns before the row is changed or marked
// touched.
void TActionForm::Choose(int row) {
  RRow& r = m_rows[static_cast<std::size_t>(row)];
  RActionChoosers& choosers = ActionChoosers();
  std::optional<int> chosen;
  if (r.kind == kArgBoolean) {
    // A boolean is stored by position: false is 0, true is 1.
    chosen = choosers.menu({QStringLiteral("false"), QStringLiteral("true")});
  } else if (r.kind == kArgMenu) {
    chosen = choosers.menu(MenuItems(m_definition, row));
  } else if (const RResourceArgument* resource = ResourceArgument(r.kind)) {
    // Only kMenuDismissed counts as no answer; any other index the menu returns is stored.
    const int index =
        model::ChooseFromMenu(m_project.tree, resource->kind, QString::fromLatin1(resource->none));
    if (index != model::kMenuDismissed) {
      chosen = index;
    }
  } else if (r.kind == kArgColor) {
    // The stored integer goes through TColor to seed the dialog and the answer comes back the same
    // way, so r.value stays in the stored colour format rather than a QRgb.
    const platform::TColor now = platform::TColor::FromInt32(r.value);
    if (const std::optional<QColor> colour = choosers.color(QColor::fromRgb(now.ToQRgb()))) {
      chosen = platform::TColor::FromQColor(*colour).ToInt32();
    }
  } else if (r.kind == kArgFontString) {
    // The font is kept in r.font; chosen = 0 only marks that an answer came, and Store writes the
    // font text for this kind, not the value.
    if (const std::optional<QFont> font = choosers.font(FontOf(r.font))) {
      r.font.name = font->family();
      r.font.size = font->pointSize();
      r.font.bold = font->bold();
      r.font.italic = font->italic();
      r.font.underline = font->underline();
      r.font.strikeout = font->strikeOut();
      chosen = 0;
    }
  }
  if (!chosen) {
    return;
  }
  r.value = *chosen;
  // Only touched rows are written by Store, so a row never chosen keeps its stored text even when
  // it did not parse.
  r.touched = true;
  ShowValue(row);
}

// Font rows show the sample in the chosen font and colour rows an empty field painted in the
// colour; the other kinds show a word for the value.
void TActionForm::ShowValue(int row) {
  RRow& r = m_rows[static_cast<std::size_t>(row)];
  if (r.kind == kArgFontString) {
    r.field->setText(kFontSample);
    r.field->setFont(FontOf(r.font));
    return;
  }
  if (r.kind == kArgColor) {
    r.field->setText(QString());
    QPalette colours = r.field->palette();
    colours.setColor(QPalette::Base,
                     QColor::fromRgb(platform::TColor::FromInt32(r.value).ToQRgb()));
    r.field->setPalette(colours);
    return;
  }
  QString shown;
  if (r.kind == kArgBoolean) {
    // Any value below 1, the -1 of unparsed text included, shows false.
    shown = r.value < 1 ? QStringLiteral("false") : QStringLiteral("true");
  } else if (r.kind == kArgMenu) {
    const QStringList items = MenuItems(m_definition, row);
    // A value outside the menu, such as -1, shows an empty field.
    shown = r.value >= 0 && r.value < items.size() ? items[r.value] : QString();
  } else if (const RResourceArgument* resource = ResourceArgument(r.kind)) {
    const model::CResourceList* list = m_project.List(resource->kind);
    // An index the resource list does not hold, -1 included, shows the none text.
    shown = list->Exists(r.value) ? list->NameOf(r.value) : QString::fromLatin1(resource->none);
  }
  r.field->setText(shown);
}

void TActionForm::Store() {
  // Applies-to is written only when the definition shows it, so a hidden TAppliesTo never
  // overwrites act_who.
  if (m_definition.s_applyto) {
    m_action.act_who = m_appliesTo->Who();
  }
  for (std::size_t row = 0; row < m_rows.size(); ++row) {
    const RRow& r = m_rows[row];
    const int index = static_cast<int>(row);
    if (r.kind == kArgExpression) {
      m_action.SetValue(index, r.field->text());
    } else if (r.touched) {
      m_action.SetValue(
          index, r.kind == kArgFontString ? FontArgumentText(r.font) : QString::number(r.value));
    }
  }
  // Relative and NOT are cleared when the definition does not offer them, whatever the hidden
  // boxes hold.
  m_action.act_relative = m_definition.s_relative && m_relative->isChecked();
  m_action.act_isnot = m_definition.s_question && m_not->isChecked();
}

void TActionForm::accept() {
  Store();
  QDialog::accept();
}

// Argument 0 holds the nine pressed directions and argument 1 the speed; button i sits at row i /
// 3, column i % 3, matching the arrow DirectionDrawing(i) draws.
TDirectionForm::TDirectionForm(model::CProject& project, CAction& action, QWidget* parent)
    : QDialog(parent), m_action(action) {
  setObjectName(QStringLiteral("DirectionForm"));
  const CActionDefinition* definition = action.GetDefinition();
  setWindowTitle(definition != nullptr ? definition->s_shortdesc : QString());
  auto* column = new QVBoxLayout(this);
  m_appliesTo = new TAppliesTo(project, action.act_who);
  column->addWidget(m_appliesTo);
  auto* grid = new QGridLayout;
  const TDirections pressed = ParseDirections(action.GetValue(0));
  for (int i = 0; i < 9; ++i) {
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("Direction%1").arg(i + 1));
    button->setCheckable(true);
    button->setChecked(pressed[static_cast<std::size_t>(i)]);
    button->setIcon(platform::DrawnIcon(DirectionDrawing(i)));
    button->setIconSize(QSize(24, 24));
    grid->addWidget(button, i / 3, i % 3);
    m_buttons[static_cast<std::size_t>(i)] = button;
  }
  auto* directions = new QHBoxLayout;
  directions->addStretch();
  directions->addLayout(grid);
  directions->addStretch();
  column->addLayout(directions);
  m_speed = new QLineEdit(action.GetValue(1));
  m_speed->setObjectName(QStringLiteral("Speed"));
  auto* speed = new QHBoxLayout;
  speed->addWidget(platform::PlainLabel(QStringLiteral("Speed:"), m_speed));
  speed->addWidget(m_speed, 1);
  column->addLayout(speed);
  m_relative = new QCheckBox(QStringLiteral("Relative"));
  m_relative->setChecked(action.act_relative);
  column->addWidget(m_relative);
  column->addWidget(OkCancel(this));
}

// Unlike TActionForm, applies-to and Relative are written whatever the definition says.
void TDirectionForm::Store() {
  TDirections pressed{};
  for (std::size_t i = 0; i < pressed.size(); ++i) {
    pressed[i] = m_buttons[i]->isChecked();
  }
  m_action.act_who = m_appliesTo->Who();
  m_action.SetValue(0, DirectionsText(pressed));
  m_action.SetValue(1, m_speed->text());
  m_action.act_relative = m_relative->isChecked();
}

void TDirectionForm::accept() {
  Store();
  QDialog::accept();
}

// Interface 1 asks nothing and counts as accepted; interfaces not listed open nothing and give
// false.
bool EditAction(model::CProject& project, CAction& action, QWidget* parent) {
  const CActionDefinition* definition = action.GetDefinition();
  if (definition == nullptr) {
    platform::Ui::Current().Message(QStringLiteral("Cannot edit unknown action."),
                                    platform::Ui::MessageKind::Error);
    return false;
  }
  switch (definition->s_interface) {
    case 0: {
      TActionForm form(project, action, parent);
      return form.exec() == QDialog::Accepted;
    }
    case 1:
      return true;
    case 2: {
      TDirectionForm form(project, action, parent);
      return form.exec() == QDialog::Accepted;
    }
    case 5:
    case 6: {
      // Interfaces 5 and 6 open the code window on argument 0, with the third field true only for
      // 5; a cancel changes nothing, otherwise both the text and applies-to are taken from the
      // result.
      const std::optional<platform::RCodeResult> edited =
          platform::EditCode({definition->s_shortdesc, action.GetValue(0),
                              definition->s_interface == 5, true, action.act_who});
      if (!edited) {
        return false;
      }
      action.SetValue(0, edited->text);
      action.act_who = edited->who;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace behaviour
