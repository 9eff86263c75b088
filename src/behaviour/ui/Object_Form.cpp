/*
 * This is the object properties window: a properties column, an event list, the selected event's
 * action list and the action palette, all working through one CObjectEditor that holds the editing
 * state. Each control's edit calls the editor, then refills only what it affects. Refresh redoes
 * every control, FillSprite the sprite button, and FillEvents the event list and, through it, the
 * action list. m_filling is set while the code itself changes checkboxes or the event list, so the
 * signals this raises are not taken as user edits. m_chooserOpen holds off closing while a
 * resource menu is open.
 */
#include "behaviour/ui/Object_Form.h"

#include "behaviour/Action_Library.h"
#include "behaviour/Event_Names.h"
#include "behaviour/Object_Class.h"
#include "behaviour/ui/Action_List.h"
#include "behaviour/ui/Action_Palette.h"
#include "behaviour/ui/Event_Chooser.h"
#include "model/Project.h"
#include "model/Sprite_Class.h"
#include "model/ui/Resource_Menu.h"
#include "platform/Platform_Preferences.h"
#include "platform/ui/Platform_Widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace behaviour {

namespace {

// An event's picture: its type's, and for a collision the other object's sprite beside it.
QIcon EventIcon(const model::CProject& project, std::int32_t type, std::int32_t number) {
  // The pixmap is twice the type icon's width, matching the 32 by 16 icon size the event list is
  // given in MakeEvents.
  QPixmap both(32, 16);
  both.fill(Qt::transparent);
  QPainter painter(&both);
  painter.drawPixmap(0, 0, EventTypeIcon(type).pixmap(16, 16));
  if (type == kEventCollision) {
    // For a collision the event number is the other object's index. When that object or its sprite
    // does not exist, the right half stays transparent.
    const auto* other = project.objects.GetAs<CObject>(number);
    const auto* sprite =
        other != nullptr ? project.sprites.GetAs<model::CSprite>(other->o_spriteindex) : nullptr;
    if (sprite != nullptr) {
      painter.drawImage(QRect(16, 0, 16, 16), sprite->GetIcon());
    }
  }
  return QIcon(both);
}

}  // namespace

TObjectForm::TObjectForm(model::CProject& project, int index, platform::Preferences& prefs,
                         QWidget* parent)
    : QWidget(parent),
      m_project(project),
      m_prefs(prefs),
      m_editor(std::make_unique<CObjectEditor>(project, index)) {
  setObjectName(QStringLiteral("ObjectForm"));
  auto* row = new QHBoxLayout(this);
  row->addWidget(MakeProperties());
  row->addWidget(MakeEvents());
  auto* actions = new QVBoxLayout;
  actions->addWidget(platform::PlainLabel(QStringLiteral("Actions:")));
  // The action list is given the editor's actions, and palette clicks go straight into it through
  // AddFromPalette.
  m_actions = new TActionListView(project, m_editor->Actions(), TActionListView::EKind::Object);
  m_actions->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
  actions->addWidget(m_actions, 1);
  row->addLayout(actions, 1);
  m_palette = new TActionPalette(ActionLibraries(), prefs.Advanced);
  row->addWidget(m_palette);
  connect(m_palette, &TActionPalette::ActionClicked, m_actions, &TActionListView::AddFromPalette);
  // The controls built above hold nothing until this fills them from the object.
  Refresh();
}

TObjectForm::~TObjectForm() = default;

QWidget* TObjectForm::MakeProperties() {
  auto* panel = new QWidget;
  QVBoxLayout* column = platform::ColumnLayout(panel);
  m_name = new QLineEdit;
  m_name->setObjectName(QStringLiteral("NameEdit"));
  m_name->setToolTip(QStringLiteral("The name of the object"));
  // textEdited comes only from typing, not from setText in Refresh, so a refill never renames the
  // object. The title is redone because it shows the name.
  connect(m_name, &QLineEdit::textEdited, this, [this](const QString& name) {
    m_editor->Rename(name);
    setWindowTitle(m_editor->Title());
  });
  column->addLayout(platform::NameRow(m_name));

  column->addWidget(platform::PlainLabel(QStringLiteral("Sprite")));
  m_sprite = new QPushButton;
  m_sprite->setObjectName(QStringLiteral("SpriteName"));
  m_sprite->setToolTip(QStringLiteral("The sprite used to represent the object"));
  connect(m_sprite, &QPushButton::clicked, this, [this] {
    // kMenuDismissed means the menu closed without a pick. Any other value, including the one for
    // the "<no sprite>" top entry, goes to the editor.
    const int chosen = Choose(model::kKindSprites, QStringLiteral("<no sprite>"));
    if (chosen != model::kMenuDismissed) {
      m_editor->SetSprite(chosen);
      FillSprite();
    }
  });
  column->addWidget(m_sprite);
  auto* spriteButtons = new QHBoxLayout;
  auto* newSprite = new QPushButton(QStringLiteral("New"));
  newSprite->setObjectName(QStringLiteral("NewSpriteBtn"));
  // A result below 0 means no sprite was made. The button is refilled either way, but the main
  // window is asked to open a sprite only for a new one.
  connect(newSprite, &QPushButton::clicked, this, [this] {
    const int sprite = m_editor->NewSprite();
    FillSprite();
    if (sprite >= 0) {
      emit SpriteRequested(sprite);
    }
  });
  m_editSprite = new QPushButton(QStringLiteral("Edit"));
  m_editSprite->setObjectName(QStringLiteral("EditSpriteBtn"));
  connect(m_editSprite, &QPushButton::clicked, this,
          [this] { emit SpriteRequested(m_editor->Object().o_spriteindex); });
  spriteButtons->addWidget(newSprite);
  spriteButtons->addWidget(m_editSprite);
  column->addLayout(spriteButtons);

  m_visible = new QCheckBox(QStringLiteral("&Visible"));
  m_visible->setObjectName(QStringLiteral("VisibleCheck"));
  connect(m_visible, &QCheckBox::toggled, this, [this](bool on) {
    // toggled also fires for the setChecked calls in Refresh, which run under m_filling; the guard
    // keeps them from being written back as edits.
    if (!m_filling) {
      m_editor->SetVisible(on);
    }
  });
  m_solid = new QCheckBox(QStringLiteral("So&lid"));
  m_solid->setObjectName(QStringLiteral("SolidCheck"));
  connect(m_solid, &QCheckBox::toggled, this, [this](bool on) {
    if (!m_filling) {
      m_editor->SetSolid(on);
    }
  });
  column->addWidget(m_visible);
  column->addWidget(m_solid);

  m_advanced = new QWidget;
  auto* advanced = new QFormLayout(m_advanced);
  advanced->setContentsMargins(0, 0, 0, 0);
  // Depth is limited to -999999999..999999999.
  m_depth = new platform::TNumberField(-999999999, 999999999);
  m_depth->setObjectName(QStringLiteral("DepthValue"));
  connect(m_depth, &platform::TNumberField::ValueEdited, this,
          [this](int depth) { m_editor->SetDepth(depth); });
  advanced->addRow(platform::PlainLabel(QStringLiteral("&Depth:"), m_depth), m_depth);
  m_persistent = new QCheckBox(QStringLiteral("P&ersistent"));
  m_persistent->setObjectName(QStringLiteral("PersistentCheck"));
  connect(m_persistent, &QCheckBox::toggled, this, [this](bool on) {
    if (!m_filling) {
      m_editor->SetPersistent(on);
    }
  });
  advanced->addRow(m_persistent);
  m_parent = new QPushButton;
  m_parent->setObjectName(QStringLiteral("ParentName"));
  m_parent->setToolTip(QStringLiteral("The parent from which events and actions are"));
  connect(m_parent, &QPushButton::clicked, this, [this] {
    const int chosen = Choose(model::kKindObjects, QStringLiteral("<no parent>"));
    if (chosen != model::kMenuDismissed) {
      // Refresh redoes every control, including the event list, after a new parent or mask; a new
      // sprite only refills its own button.
      m_editor->SetParent(chosen);
      Refresh();
    }
  });
  advanced->addRow(platform::PlainLabel(QStringLiteral("Parent:"), m_parent), m_parent);
  m_mask = new QPushButton;
  m_mask->setObjectName(QStringLiteral("MaskName"));
  m_mask->setToolTip(QStringLiteral("The image used as collision mask for the object"));
  connect(m_mask, &QPushButton::clicked, this, [this] {
    const int chosen = Choose(model::kKindSprites, QStringLiteral("<same as sprite>"));
    if (chosen != model::kMenuDismissed) {
      m_editor->SetMask(chosen);
      Refresh();
    }
  });
  advanced->addRow(platform::PlainLabel(QStringLiteral("Mask:"), m_mask), m_mask);
  // The depth, persistence, parent and mask rows are always built but shown only in advanced mode.
  m_advanced->setVisible(m_prefs.Advanced);
  column->addWidget(m_advanced);

  auto* information = new QPushButton(QStringLiteral("Show &Information"));
  information->setObjectName(QStringLiteral("ShowInformationBtn"));
  connect(information, &QPushButton::clicked, this,
          [this] { emit InformationRequested(m_editor->Index()); });
  column->addWidget(information);
  auto* ok = new QPushButton(QStringLiteral("&OK"));
  ok->setObjectName(QStringLiteral("OKBtn"));
  connect(ok, &QPushButton::clicked, this, &TObjectForm::CloseKeepingChanges);
  column->addStretch();
  column->addWidget(ok);
  return panel;
}

QWidget* TObjectForm::MakeEvents() {
  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(platform::PlainLabel(QStringLiteral("Events:")));
  m_events = new QListWidget;
  m_events->setObjectName(QStringLiteral("EventList"));
  m_events->setContextMenuPolicy(Qt::CustomContextMenu);
  m_events->setIconSize(QSize(32, 16));
  m_events->setMinimumWidth(fontMetrics().averageCharWidth() * 22);
  connect(m_events, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!m_filling) {
      m_editor->SelectEvent(row);
      m_actions->Refill();
    }
  });
  connect(m_events, &QListWidget::customContextMenuRequested, this, &TObjectForm::EventsMenu);
  column->addWidget(m_events, 1);
  auto* add = new QPushButton(QStringLiteral("Add Event"));
  add->setObjectName(QStringLiteral("AddEventBtn"));
  connect(add, &QPushButton::clicked, this, &TObjectForm::AddEvent);
  column->addWidget(add);
  auto* buttons = new QHBoxLayout;
  auto* remove = new QPushButton(QStringLiteral("Delete"));
  remove->setObjectName(QStringLiteral("DeleteEventBtn"));
  connect(remove, &QPushButton::clicked, this, &TObjectForm::DeleteEvent);
  auto* change = new QPushButton(QStringLiteral("Change"));
  change->setObjectName(QStringLiteral("ChangeEventBtn"));
  connect(change, &QPushButton::clicked, this, [this] { ChangeEvent(false); });
  buttons->addWidget(remove);
  buttons->addWidget(change);
  column->addLayout(buttons);
  return panel;
}

int TObjectForm::Choose(int kind, const QString& top) {
  m_chooserOpen = true;
  // The flag is set only while the menu is open; during that time closeEvent refuses to close the
  // window.
  const int chosen = model::ChooseFromMenu(m_project.tree, kind, top);
  m_chooserOpen = false;
  return chosen;
}

void TObjectForm::Refresh() {
  // The flag covers the checkbox updates, so their toggled signals change nothing in the editor.
  // It is cleared before FillSprite and FillEvents, and FillEvents sets it again itself.
  m_filling = true;
  // setText would also reset the caret of a name being typed, so the text is replaced only when it
  // differs.
  if (m_name->text() != m_editor->Name()) {
    m_name->setText(m_editor->Name());
  }
  setWindowTitle(m_editor->Title());
  const CObject& object = m_editor->Object();
  m_solid->setChecked(object.o_solid);
  m_visible->setChecked(object.o_visible);
  m_persistent->setChecked(object.o_persistent);
  m_depth->SetValue(object.o_depth);
  // An index below 0 means none, shown as "<no parent>" or "<same as sprite>".
  m_parent->setText(object.o_parent < 0 ? QStringLiteral("<no parent>")
                                        : m_project.objects.NameOf(object.o_parent));
  m_mask->setText(object.o_mask < 0 ? QStringLiteral("<same as sprite>")
                                    : m_project.sprites.NameOf(object.o_mask));
  m_filling = false;
  FillSprite();
  FillEvents();
}

void TObjectForm::FillSprite() {
  const int sprite = m_editor->Object().o_spriteindex;
  // An index with no sprite record, including a negative one, shows "<no sprite>" with no icon and
  // hides Edit.
  const auto* record = m_project.sprites.GetAs<model::CSprite>(sprite);
  m_sprite->setText(record != nullptr ? m_project.sprites.NameOf(sprite)
                                      : QStringLiteral("<no sprite>"));
  m_sprite->setIcon(record != nullptr ? QIcon(QPixmap::fromImage(record->GetIcon())) : QIcon());
  // The button's own shown state in this window is compared, so the refit runs only when Edit
  // actually appears or disappears.
  if (m_editSprite->isVisibleTo(this) != (record != nullptr)) {
    m_editSprite->setVisible(record != nullptr);
    // The window grows to hold the shown button.
    platform::FitToContents(this);
  }
}

void TObjectForm::FillEvents() {
  // Rows follow the order of Events(), so a row number is the editor's event index for
  // SelectEvent. The flag keeps clear, addItem and setCurrentRow from selecting events in the
  // editor, and the action list is refilled once at the end.
  m_filling = true;
  m_events->clear();
  for (const CObjectEditor::REntry& entry : m_editor->Events()) {
    auto* item = new QListWidgetItem(EventIcon(m_project, entry.type, entry.number),
                                     EventShortName(m_project, entry.type, entry.number));
    if (m_prefs.ActionHints) {
      // The name is shown as it is ("<Left>"), never as rich text.
      item->setToolTip(
          platform::PlainToolTip(EventLongName(m_project, entry.type, entry.number), kHintWidth));
    }
    m_events->addItem(item);
  }
  m_events->setCurrentRow(m_editor->SelectedEvent());
  m_filling = false;
  m_actions->Refill();
}

void TObjectForm::AddEvent() {
  // The chooser gives type -1 when cancelled, and then nothing is added.
  const auto [type, number] = TEventChooserForm::Choose(m_project, m_prefs.Advanced, this);
  if (type >= 0) {
    m_editor->AddEvent(type, number);
    FillEvents();
  }
}

void TObjectForm::ChangeEvent(bool duplicate) {
  // Change and Duplicate need a selected event; otherwise the chooser is not shown.
  if (m_editor->SelectedEvent() < 0) {
    return;
  }
  const auto [type, number] = TEventChooserForm::Choose(m_project, m_prefs.Advanced, this);
  if (type < 0) {
    return;
  }
  duplicate ? m_editor->DuplicateEvent(type, number) : m_editor->ChangeEvent(type, number);
  FillEvents();
}

void TObjectForm::DeleteEvent() {
  // The list is rebuilt from the editor afterwards, so its selection follows the editor's.
  m_editor->DeleteEvent();
  FillEvents();
}

void TObjectForm::EventsMenu(QPoint at) {
  // A right click first selects the row under the pointer, or no event on empty space, and
  // refills, so the menu acts on what is shown. The last three items need a selection.
  const QModelIndex under = m_events->indexAt(at);
  m_editor->SelectEvent(under.isValid() ? under.row() : -1);
  FillEvents();
  const bool selected = m_editor->SelectedEvent() >= 0;
  QMenu menu;
  menu.addAction(QStringLiteral("Add Event"), this, &TObjectForm::AddEvent);
  menu.addAction(QStringLiteral("Change Event"), this, [this] { ChangeEvent(false); })
      ->setEnabled(selected);
  menu.addAction(QStringLiteral("Duplicate Event"), this, [this] { ChangeEvent(true); })
      ->setEnabled(selected);
  menu.addAction(QStringLiteral("Delete Event"), this, &TObjectForm::DeleteEvent)
      ->setEnabled(selected);
  // at is in viewport coordinates, the same ones indexAt used, so it is mapped from the viewport.
  // exec blocks until the menu closes.
  menu.exec(m_events->viewport()->mapToGlobal(at));
}

void TObjectForm::CloseKeepingChanges() {
  m_closing.CloseKeepingChanges(this);
}

void TObjectForm::closeEvent(QCloseEvent* event) {
  // Refused while a resource menu from Choose is open, since the button handlers use the editor
  // once that menu returns.
  if (m_chooserOpen) {
    event->ignore();
    return;
  }
  const QString question =
      QStringLiteral("Save the changes to ") + m_editor->Name() + QLatin1Char('?');
  // The question is asked only when the editor reports changes and the project's object list is
  // marked changed. The callback given to MayClose puts the editor's object back and resets the
  // title.
  if (!m_closing.MayClose(m_editor->IsChanged() && m_project.objects.Changed(), question, [this] {
        m_editor->Restore();
        setWindowTitle(m_editor->Title());
      })) {
    event->ignore();
    return;
  }
  event->accept();
}

void TObjectForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Only on becoming active. The sprite and events are refilled after Purge, but the name, checks
  // and parent and mask buttons are not redone here.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    // Other windows may have deleted objects or renamed and deleted sprites.
    m_editor->Purge();
    FillSprite();
    FillEvents();
  }
}

}  // namespace behaviour
