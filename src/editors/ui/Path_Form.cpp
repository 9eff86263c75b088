/*
 * A Qt window for editing one path resource, built from a tool bar, a side column with name, kind,
 * closed flag, precision, point list, point fields and buttons, a view and a status bar. Every
 * edit goes through m_editor, and the form then copies the editor's state back into the widgets.
 * Refresh resyncs everything, and is used after construction and undo. Changed follows an edit of
 * the path and leaves the room picture alone. m_busy is set while widgets are filled from code, so
 * their signals do not feed back into the editor. The view paints m_picture, which RedrawView
 * composes from m_roomimg.
 */
#include "editors/ui/Path_Form.h"

#include "imaging/ui/Image_Glyphs.h"
#include "model/Project.h"
#include "model/ui/Resource_Menu.h"
#include "platform/Platform_Icons.h"
#include "platform/Platform_Preferences.h"
#include "platform/Support_Round.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <optional>

namespace editors {

namespace {

// The view's designed size, and the least it may shrink to.
constexpr QSize kViewSize(480, 360);
constexpr QSize kViewMinimum(160, 120);
// Room coordinates a number field takes; larger x and y are capped by the editor.
constexpr int kFieldCoordinate = 999999;

// These values travel as int from the view's mouse handlers to Pointer.
enum PointerEvent { kPress, kMove, kRelease };

const QColor kBlue(70, 120, 210);
const QColor kRed(215, 70, 60);
const QColor kGreen(80, 170, 80);
const QColor kYellow(240, 200, 70);
const QColor kPaper(250, 250, 250);

// The pictures of the tool bar, in the program's drawn style.

void Curve(QPainter& p) {
  // save and restore keep the brush change from leaking into the other drawings on the same
  // painter.
  p.save();
  p.setBrush(Qt::NoBrush);
  QPainterPath curve;
  curve.moveTo(2, 13);
  curve.cubicTo(4, 3, 9, 14, 14, 3);
  p.drawPath(curve);
  p.restore();
}

// Rotating about the icon centre (8, 8) in Qt's y-down space: 0 points right, 90 down, 180 left,
// 270 up.
void Arrow(QPainter& p, double angle) {
  p.save();
  p.translate(8, 8);
  p.rotate(angle);
  p.setBrush(kBlue);
  // Pointing right before the turn.
  p.drawPolygon(QPolygonF{{6, 0}, {0, -6}, {0, -2.5}, {-6, -2.5}, {-6, 2.5}, {0, 2.5}, {0, 6}});
  p.restore();
}

// The vertical form turns the mirror picture a quarter turn about the centre, so Flip shows the
// same halves top and bottom.
void Halves(QPainter& p, bool vertical) {
  p.save();
  if (vertical) {
    p.translate(8, 8);
    p.rotate(90);
    p.translate(-8, -8);
  }
  p.setBrush(kBlue);
  p.drawPolygon(QPolygonF{{6.5, 3}, {6.5, 13}, {1.5, 13}});
  p.setBrush(kYellow);
  p.drawPolygon(QPolygonF{{9.5, 3}, {9.5, 13}, {14.5, 13}});
  QPen dashed = p.pen();
  dashed.setDashPattern({1.5, 1.5});
  p.setPen(dashed);
  p.drawLine(QPointF(8, 1), QPointF(8, 15));
  p.restore();
}

// Each drawing is keyed by the object name of its tool-bar action and draws in a 16-unit square.
// The map is built once.
const std::map<QString, platform::Drawing>& Drawings() {
  static const std::map<QString, platform::Drawing> drawings{
      {QStringLiteral("Clear"),
       [](QPainter& p) {
         Curve(p);
         QPen cross = p.pen();
         cross.setColor(kRed);
         cross.setWidthF(2);
         p.setPen(cross);
         p.drawLine(QPointF(9, 9), QPointF(14, 14));
         p.drawLine(QPointF(14, 9), QPointF(9, 14));
       }},
      {QStringLiteral("Reverse"),
       [](QPainter& p) {
         p.setBrush(kBlue);
         p.drawPolygon(
             QPolygonF{{14.5, 4.5}, {10, 1}, {10, 3.5}, {2, 3.5}, {2, 5.5}, {10, 5.5}, {10, 8}});
         p.setBrush(kYellow);
         p.drawPolygon(
             QPolygonF{{1.5, 11.5}, {6, 8}, {6, 10.5}, {14, 10.5}, {14, 12.5}, {6, 12.5}, {6, 15}});
       }},
      {QStringLiteral("Shift"),
       [](QPainter& p) {
         p.setBrush(kBlue);
         p.drawPolygon(QPolygonF{{8, 1},  {11, 4},  {9, 4},  {9, 7}, {12, 7}, {12, 5},
                                 {15, 8}, {12, 11}, {12, 9}, {9, 9}, {9, 12}, {11, 12},
                                 {8, 15}, {5, 12},  {7, 12}, {7, 9}, {4, 9},  {4, 11},
                                 {1, 8},  {4, 5},   {4, 7},  {7, 7}, {7, 4},  {5, 4}});
       }},
      {QStringLiteral("Mirror"), [](QPainter& p) { Halves(p, false); }},
      {QStringLiteral("Flip"), [](QPainter& p) { Halves(p, true); }},
      {QStringLiteral("Rotate"),
       [](QPainter& p) {
         p.setBrush(Qt::NoBrush);
         // Qt arc angles are in sixteenths of a degree: this starts at the top and sweeps 270
         // degrees anticlockwise, leaving a gap for the arrow head.
         p.drawArc(QRectF(2.5, 2.5, 11, 11), 90 * 16, 270 * 16);
         p.setBrush(kBlue);
         p.drawPolygon(QPolygonF{{8, 0.5}, {12, 2.5}, {8, 5}});
       }},
      {QStringLiteral("Scale"),
       [](QPainter& p) {
         p.setBrush(kPaper);
         p.drawRect(QRectF(1.5, 1.5, 13, 13));
         p.setBrush(kBlue);
         p.drawRect(QRectF(1.5, 8.5, 6, 6));
         p.drawLine(QPointF(9, 7), QPointF(13, 3));
         p.drawPolyline(QPolygonF{{10, 3}, {13, 3}, {13, 6}});
       }},
      {QStringLiteral("ViewLeft"), [](QPainter& p) { Arrow(p, 180); }},
      {QStringLiteral("ViewRight"), [](QPainter& p) { Arrow(p, 0); }},
      {QStringLiteral("ViewUp"), [](QPainter& p) { Arrow(p, 270); }},
      {QStringLiteral("ViewDown"), [](QPainter& p) { Arrow(p, 90); }},
      {QStringLiteral("CenterView"),
       [](QPainter& p) {
         p.setBrush(kPaper);
         p.drawEllipse(QPointF(8, 8), 6, 6);
         p.setBrush(kRed);
         p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
         p.drawLine(QPointF(8, 0.5), QPointF(8, 3.5));
         p.drawLine(QPointF(8, 12.5), QPointF(8, 15.5));
         p.drawLine(QPointF(0.5, 8), QPointF(3.5, 8));
         p.drawLine(QPointF(12.5, 8), QPointF(15.5, 8));
       }},
      {QStringLiteral("Room"),
       [](QPainter& p) {
         p.setBrush(kPaper);
         p.drawRect(QRectF(1.5, 2.5, 13, 11));
         p.setBrush(kGreen);
         p.drawRect(QRectF(3.5, 9.5, 4, 4));
         p.setBrush(kYellow);
         p.drawEllipse(QPointF(11, 6.5), 2, 2);
       }},
  };
  return drawings;
}

// An unknown name gives a null QIcon.
QIcon Glyph(const QString& name) {
  // The image editor's pictures where they mean the same.
  if (name == QLatin1String("OK")) {
    return imaging::CommandGlyph(QStringLiteral("Close"));
  }
  if (name == QLatin1String("Undo") || name == QLatin1String("Grid")) {
    return imaging::CommandGlyph(name);
  }
  const auto found = Drawings().find(name);
  return found != Drawings().end() ? platform::DrawnIcon(found->second) : QIcon();
}

}  // namespace

// The view: shows the form's picture and hands the pointer to the form.
class TPathView final : public QWidget {
 public:
  // m_picture refers to the form's own picture. The form redraws it and then calls update on this
  // view.
  TPathView(const QImage& picture, std::function<void(int, QMouseEvent*)> pointer,
            std::function<void()> resized)
      : m_picture(picture), m_pointer(std::move(pointer)), m_resized(std::move(resized)) {
    setObjectName(QStringLiteral("PathView"));
    // Tracking delivers moves without a button held, so the status bar can follow the pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // paintEvent covers the whole widget, filling white where the picture is smaller, so Qt need
    // not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  QSize sizeHint() const override { return kViewSize; }
  QSize minimumSizeHint() const override { return kViewMinimum; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(0, 0, m_picture);
  }
  void mousePressEvent(QMouseEvent* event) override { m_pointer(kPress, event); }
  void mouseMoveEvent(QMouseEvent* event) override { m_pointer(kMove, event); }
  void mouseReleaseEvent(QMouseEvent* event) override { m_pointer(kRelease, event); }
  // The base handler runs first, so the callback already sees the new size.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    m_resized();
  }

 private:
  const QImage& m_picture;
  std::function<void(int, QMouseEvent*)> m_pointer;
  std::function<void()> m_resized;
};

// The editor starts with the designed view size; the real size arrives through ViewResized when
// the view is shown or resized. BuildTools and BuildSide must come before Refresh, which touches
// m_undo, m_grid, m_kind and the fields. ApplyGlyphs needs the tool bar's named actions.
TPathForm::TPathForm(model::CProject& project, int index, QWidget* parent)
    : QWidget(parent), m_project(project), m_editor(project, index, kViewSize) {
  setObjectName(QStringLiteral("PathForm"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  BuildTools();
  root->addWidget(m_tools);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(4, 4, 4, 4);
  body->addWidget(platform::ScrolledPage(BuildSide()));
  m_view = new TPathView(
      m_picture, [this](int what, QMouseEvent* event) { Pointer(what, event); },
      [this] { ViewResized(); });
  body->addWidget(m_view, 1);
  root->addLayout(body, 1);

  auto* status = new QStatusBar;
  status->setSizeGripEnabled(false);
  // Four labels, filled by ShowStatus in this order. Only the last stretches.
  const char* names[] = {"StatusX", "StatusY", "StatusArea", "StatusRoom"};
  const int widths[] = {70, 70, 220, 120};
  for (std::size_t i = 0; i < m_status.size(); ++i) {
    m_status[i] = platform::PlainLabel(QString());
    m_status[i]->setObjectName(QLatin1String(names[i]));
    m_status[i]->setMinimumWidth(widths[i]);
    status->addWidget(m_status[i], i == m_status.size() - 1 ? 1 : 0);
  }
  root->addWidget(status);

  ApplyGlyphs();
  Refresh();
  // The name, not the first field of the tool bar, has the focus when the window opens.
  setFocusProxy(m_name);
  m_name->setFocus();
  platform::FitToContents(this);
}

TPathForm::~TPathForm() = default;

QWidget* TPathForm::BuildSide() {
  auto* side = new QWidget;
  auto* column = platform::ColumnLayout(side);

  m_name = new QLineEdit;
  m_name->setObjectName(QStringLiteral("Name"));
  // textEdited fires only for the user's typing, not for setText in Refresh, so filling the field
  // does not rename the path again.
  connect(m_name, &QLineEdit::textEdited, this, [this](const QString& name) {
    m_editor.Rename(name);
    ShowTitle();
  });
  column->addLayout(platform::NameRow(m_name));

  auto* kindGroup = new QGroupBox(QStringLiteral(" connection kind "));
  auto* kindLayout = new QVBoxLayout(kindGroup);
  m_kind = new QButtonGroup(this);
  const char* kinds[] = {"&Straight lines", "S&mooth curve"};
  const char* kindNames[] = {"Straight", "Smooth"};
  // Button ids 0 and 1 are the kind values, which lets Refresh pick the button with
  // m_kind->button(path.Kind()).
  for (int kind = 0; kind < 2; ++kind) {
    auto* button = new QRadioButton(QString::fromLatin1(kinds[kind]));
    button->setObjectName(QLatin1String(kindNames[kind]));
    m_kind->addButton(button, kind);
    kindLayout->addWidget(button);
  }
  connect(m_kind, &QButtonGroup::idClicked, this, [this](int kind) {
    if (!m_busy) {
      m_editor.SetKind(kind);
      Changed();
    }
  });
  column->addWidget(kindGroup);

  m_closed = new QCheckBox(QStringLiteral("Closed"));
  m_closed->setObjectName(QStringLiteral("Closed"));
  // clicked, unlike toggled, is not sent by setChecked in Refresh.
  connect(m_closed, &QCheckBox::clicked, this, [this](bool closed) {
    m_editor.SetClosed(closed);
    Changed();
  });
  column->addWidget(m_closed);

  m_precision = new platform::TNumberField(CPathEditor::kMinPrecision, model::CPath::kMaxPrecision);
  m_precision->setObjectName(QStringLiteral("Precision"));
  connect(m_precision, &platform::TNumberField::ValueEdited, this, [this](int precision) {
    m_editor.SetPrecision(precision);
    Changed();
  });
  auto* precisionRow = new QHBoxLayout;
  precisionRow->addWidget(platform::PlainLabel(QStringLiteral("P&recision:"), m_precision));
  precisionRow->addWidget(m_precision);
  precisionRow->addStretch();
  column->addLayout(precisionRow);

  m_points = new QListWidget;
  m_points->setObjectName(QStringLiteral("Points"));
  m_points->setUniformItemSizes(true);
  // The entries are padded for columns that line up.
  m_points->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_points->setMinimumHeight(100);
  // setCurrentRow in FillPointList emits this signal too; m_busy keeps it from selecting again and
  // redrawing.
  connect(m_points, &QListWidget::currentRowChanged, this, [this](int row) {
    if (m_busy) {
      return;
    }
    m_editor.Select(row);
    FillFields();
    UpdateEnabling();
    RedrawView();
  });
  column->addWidget(m_points);

  m_x = new platform::TNumberField(-kFieldCoordinate, kFieldCoordinate);
  m_x->setObjectName(QStringLiteral("PointX"));
  m_y = new platform::TNumberField(-kFieldCoordinate, kFieldCoordinate);
  m_y->setObjectName(QStringLiteral("PointY"));
  m_speed = new platform::TNumberField(CPathEditor::kMinSpeed, CPathEditor::kMaxSpeed);
  m_speed->setObjectName(QStringLiteral("PointSpeed"));
  // With nothing selected, these values are the ones Add uses.
  m_x->SetValue(0);
  m_y->SetValue(0);
  m_speed->SetValue(CPathEditor::kDefaultSpeed);
  auto* fields = new QFormLayout;
  fields->addRow(platform::PlainLabel(QStringLiteral("&X:"), m_x), m_x);
  fields->addRow(platform::PlainLabel(QStringLiteral("&Y:"), m_y), m_y);
  fields->addRow(platform::PlainLabel(QStringLiteral("s&p:"), m_speed), m_speed);
  for (platform::TNumberField* field : {m_x, m_y, m_speed}) {
    // Editing any of the three fields rewrites the whole selected point from all three.
    connect(field, &platform::TNumberField::ValueEdited, this, &TPathForm::EditFields);
  }
  column->addLayout(fields);

  auto* add = new QPushButton(QStringLiteral("&Add"));
  add->setObjectName(QStringLiteral("AddPoint"));
  connect(add, &QPushButton::clicked, this, [this] { AddOrInsert(false); });
  m_insert = new QPushButton(QStringLiteral("&Insert"));
  m_insert->setObjectName(QStringLiteral("InsertPoint"));
  connect(m_insert, &QPushButton::clicked, this, [this] { AddOrInsert(true); });
  m_delete = new QPushButton(QStringLiteral("&Delete"));
  m_delete->setObjectName(QStringLiteral("DeletePoint"));
  connect(m_delete, &QPushButton::clicked, this, [this] {
    m_editor.DeletePoint();
    Changed();
  });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(m_insert);
  buttons->addWidget(m_delete);
  column->addLayout(buttons);
  return side;
}

// The action's object name is also the key for its glyph. With a member function, triggering it
// runs that editor method and then Changed; with nullptr the caller connects the action itself.
QAction* TPathForm::Tool(const char* name, const QString& hint, void (CPathEditor::*run)()) {
  QAction* action = m_tools->addAction(QString::fromLatin1(name));
  action->setObjectName(QLatin1String(name));
  action->setToolTip(hint);
  action->setStatusTip(hint);
  if (run != nullptr) {
    connect(action, &QAction::triggered, this, [this, run] {
      (m_editor.*run)();
      Changed();
    });
  }
  return action;
}

void TPathForm::BuildTools() {
  m_tools = new QToolBar(this);
  m_tools->setObjectName(QStringLiteral("PathToolBar"));
  m_tools->setToolButtonStyle(Qt::ToolButtonIconOnly);
  QToolBar* bar = m_tools;

  connect(Tool("OK", QStringLiteral("Close the form, saving the changes"), nullptr),
          &QAction::triggered, this, &TPathForm::CloseKeepingChanges);
  m_undo = Tool("Undo", QStringLiteral("Undo the last changes in the path"), nullptr);
  connect(m_undo, &QAction::triggered, this, [this] {
    m_editor.Undo();
    // Undo may restore the name, kind, flags and snaps as well as points, so everything is
    // resynced.
    Refresh();
  });
  bar->addSeparator();
  Tool("Clear", QStringLiteral("Clear the path"), &CPathEditor::ClearPoints);
  Tool("Reverse", QStringLiteral("Reverse the path"), &CPathEditor::Reverse);
  Tool("Shift", QStringLiteral("Shift the path"), &CPathEditor::Shift);
  Tool("Mirror", QStringLiteral("Mirror the path horizontally"), &CPathEditor::Mirror);
  Tool("Flip", QStringLiteral("Flip the path vertically"), &CPathEditor::Flip);
  Tool("Rotate", QStringLiteral("Rotate the path"), &CPathEditor::Rotate);
  Tool("Scale", QStringLiteral("Scale the path"), &CPathEditor::Scale);
  bar->addSeparator();
  // Moving the view leaves the path alone, so only the room picture and the status are redrawn.
  // m_viewOpened keeps later resizes from putting the view back.
  const auto view = [this](const char* name, const QString& hint, void (CPathEditor::*move)()) {
    connect(Tool(name, hint, nullptr), &QAction::triggered, this, [this, move] {
      (m_editor.*move)();
      m_viewOpened = true;
      RedrawRoom();
      ShowStatus();
    });
  };
  view("ViewLeft", QStringLiteral("Shift the view to the left"), &CPathEditor::ViewLeft);
  view("ViewRight", QStringLiteral("Shift the view to the right"), &CPathEditor::ViewRight);
  view("ViewUp", QStringLiteral("Shift the view to the top"), &CPathEditor::ViewUp);
  view("ViewDown", QStringLiteral("Shift the view to the bottom"), &CPathEditor::ViewDown);
  view("CenterView", QStringLiteral("Center the view around the path"), &CPathEditor::CenterView);
  bar->addSeparator();
  m_grid = Tool("Grid", QStringLiteral("Toggle the showing of the grid"), nullptr);
  m_grid->setCheckable(true);
  m_grid->setChecked(m_editor.ShowGrid());
  connect(m_grid, &QAction::toggled, this, [this](bool on) {
    m_editor.SetShowGrid(on);
    RedrawView();
  });
  connect(Tool("Room", QStringLiteral("Indicate the room to show as background"), nullptr),
          &QAction::triggered, this, &TPathForm::ChooseRoom);

  // Typed anywhere in this window, and only in it: two open path windows must not share them.
  for (const auto& [action, key] :
       {std::pair{m_undo, QStringLiteral("Ctrl+Z")}, std::pair{m_grid, QStringLiteral("Ctrl+G")}}) {
    action->setShortcut(QKeySequence(key));
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
  }

  m_hsnap = new platform::TNumberField(CPathEditor::kMinSnap, CPathEditor::kMaxSnap);
  m_hsnap->setObjectName(QStringLiteral("SnapX"));
  m_vsnap = new platform::TNumberField(CPathEditor::kMinSnap, CPathEditor::kMaxSnap);
  m_vsnap->setObjectName(QStringLiteral("SnapY"));
  connect(m_hsnap, &platform::TNumberField::ValueEdited, this, [this](int snap) {
    m_editor.SetHSnap(snap);
    Changed();
  });
  connect(m_vsnap, &platform::TNumberField::ValueEdited, this, [this](int snap) {
    m_editor.SetVSnap(snap);
    Changed();
  });
  bar->addWidget(platform::PlainLabel(QStringLiteral("  Snap &X: "), m_hsnap));
  bar->addWidget(m_hsnap);
  bar->addWidget(platform::PlainLabel(QStringLiteral("  Snap &Y: "), m_vsnap));
  bar->addWidget(m_vsnap);
}

void TPathForm::ApplyGlyphs() {
  // Actions without an object name, such as separators, are skipped; changeEvent reruns this on
  // palette changes.
  for (QAction* action : m_tools->actions()) {
    if (!action->objectName().isEmpty()) {
      action->setIcon(Glyph(action->objectName()));
    }
  }
}

void TPathForm::Refresh() {
  // m_busy is cleared before FillPointList, which sets and clears it itself.
  m_busy = true;
  const QString name = m_editor.Name();
  // Setting the same text again would disturb the line edit the user may be typing in.
  if (m_name->text() != name) {
    m_name->setText(name);
  }
  const model::CPath& path = m_editor.Path();
  if (QAbstractButton* kind = m_kind->button(path.Kind())) {
    kind->setChecked(true);
  }
  m_closed->setChecked(path.Closed());
  m_precision->SetValue(path.Precision());
  m_hsnap->SetValue(path.HSnap());
  m_vsnap->SetValue(path.VSnap());
  m_grid->setChecked(m_editor.ShowGrid());
  m_busy = false;
  ShowTitle();
  FillPointList();
  FillFields();
  UpdateEnabling();
  RedrawRoom();
  ShowStatus();
}

// Any edit counts as using the view, so later resizes no longer reopen it.
void TPathForm::Changed() {
  m_viewOpened = true;
  FillPointList();
  FillFields();
  UpdateEnabling();
  RedrawView();
  ShowStatus();
}

// When the count is unchanged, only the differing rows are rewritten, which keeps the list's
// scroll and row items. Otherwise the list is rebuilt.
void TPathForm::FillPointList() {
  m_busy = true;
  const QStringList texts = m_editor.PointTexts();
  if (m_points->count() == texts.size()) {
    for (int row = 0; row < texts.size(); ++row) {
      if (m_points->item(row)->text() != texts[row]) {
        m_points->item(row)->setText(texts[row]);
      }
    }
  } else {
    m_points->clear();
    m_points->addItems(texts);
  }
  // A selection of -1 leaves no current row.
  m_points->setCurrentRow(m_editor.Selected());
  m_busy = false;
}

void TPathForm::FillFields() {
  const int selected = m_editor.Selected();
  // With no point selected, the fields keep whatever they last showed.
  if (selected < 0) {
    return;
  }
  const model::RWayPoint point = m_editor.Path().Point(selected);
  // A field the user is typing in keeps its text while it says the same number.
  const auto show = [](platform::TNumberField* field, double value) {
    const int rounded = platform::Round(value);
    // Value is empty for an invalid text, which never equals the rounded number, so such a field
    // is overwritten.
    if (field->Value() != rounded) {
      field->SetValue(rounded);
    }
  };
  show(m_x, point.x);
  show(m_y, point.y);
  show(m_speed, point.speed);
}

void TPathForm::ShowTitle() {
  setWindowTitle(QStringLiteral("Path Properties: ") + m_editor.Name());
}

void TPathForm::ShowStatus() {
  m_status[0]->setText(m_editor.StatusX());
  m_status[1]->setText(m_editor.StatusY());
  m_status[2]->setText(m_editor.StatusArea());
  m_status[3]->setText(m_editor.StatusRoom());
}

void TPathForm::UpdateEnabling() {
  const bool selected = m_editor.Selected() >= 0;
  m_insert->setEnabled(selected);
  m_delete->setEnabled(selected);
  m_undo->setEnabled(m_editor.CanUndo());
}

// The room picture depends on the preferences, the chosen room and the view position, so it is
// rebuilt only when one of those may have changed.
void TPathForm::RedrawRoom() {
  const platform::Preferences& prefs = platform::Preferences::Current();
  m_roomimg =
      m_editor.RoomPicture(prefs.FillRoomWithBackground, prefs.RoomBackgroundFullColourDefault);
  RedrawView();
}

void TPathForm::RedrawView() {
  m_editor.Draw(m_picture, m_roomimg);
  m_view->update();
}

void TPathForm::EditFields() {
  const int selected = m_editor.Selected();
  if (selected < 0) {
    return;
  }
  // A field whose text is no number within its range keeps the point's value.
  const model::RWayPoint point = m_editor.Path().Point(selected);
  const int x = m_x->Value().value_or(platform::Round(point.x));
  const int y = m_y->Value().value_or(platform::Round(point.y));
  const int speed = m_speed->Value().value_or(platform::Round(point.speed));
  // When EditPoint reports no change, nothing is redrawn.
  if (m_editor.EditPoint(x, y, speed)) {
    Changed();
  }
}

void TPathForm::AddOrInsert(bool insert) {
  // A field in the error colour is not used: the focus goes there instead.
  for (platform::TNumberField* field : {m_x, m_y, m_speed}) {
    // An empty Value means the text is no number within range.
    if (!field->Value()) {
      field->setFocus();
      field->selectAll();
      return;
    }
  }
  if (insert) {
    m_editor.InsertPoint(*m_x->Value(), *m_y->Value(), *m_speed->Value());
  } else {
    m_editor.AddPoint(*m_x->Value(), *m_y->Value(), *m_speed->Value());
  }
  Changed();
}

void TPathForm::ChooseRoom() {
  // While the room menu is open, closeEvent refuses to close the window.
  m_dontclose = true;
  const int room =
      model::ChooseFromMenu(m_project.tree, model::kKindRooms, QStringLiteral("No Room"));
  m_dontclose = false;
  // "No Room" is a real choice; only a dismissed menu leaves the room as it was.
  if (room == model::kMenuDismissed) {
    return;
  }
  m_editor.SetBackRoom(room);
  RedrawRoom();
  ShowStatus();
}

void TPathForm::ViewResized() {
  m_editor.SetViewSize(m_view->size());
  // Until the user has done something with the path or the view, the view follows the
  // opening rule at the size it finally gets.
  if (!m_viewOpened) {
    // OpenView reapplies the opening placement of the view until the user has acted.
    m_editor.OpenView();
  }
  RedrawRoom();
  ShowStatus();
}

void TPathForm::Pointer(int what, QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const bool alt = event->modifiers().testFlag(Qt::AltModifier);
  std::optional<EPathButton> button;
  // Move events carry no button, so button stays empty for them; press and release without a known
  // button are ignored.
  switch (event->button()) {
    case Qt::LeftButton:
      button = EPathButton::Left;
      break;
    case Qt::RightButton:
      button = EPathButton::Right;
      break;
    case Qt::MiddleButton:
      button = EPathButton::Middle;
      break;
    default:
      break;
  }
  switch (what) {
    case kPress:
      if (!button) {
        return;
      }
      m_viewOpened = true;
      m_editor.MousePress(*button, at.x(), at.y(), event->modifiers().testFlag(Qt::ShiftModifier),
                          alt);
      // The middle button pans the view and changes no point, so only the status is refreshed.
      if (*button == EPathButton::Middle) {
        ShowStatus();
      } else {
        Changed();
      }
      break;
    case kMove: {
      m_editor.MouseMove(at.x(), at.y(), alt);
      // Panning moves the view, so the room picture itself must be rebuilt.
      if (m_editor.Panning()) {
        RedrawRoom();
      } else if (m_editor.Dragging() && m_editor.Selected() >= 0) {
        // The list entry follows at the release; the fields and the view at once.
        FillFields();
        RedrawView();
      }
      ShowStatus();
      break;
    }
    case kRelease:
      if (!button) {
        return;
      }
      m_editor.MouseRelease(*button);
      // After a drag the list entry is brought up to date here.
      if (*button != EPathButton::Middle) {
        FillPointList();
      }
      break;
  }
}

void TPathForm::CloseKeepingChanges() {
  m_closing.CloseKeepingChanges(this);
}

void TPathForm::closeEvent(QCloseEvent* event) {
  if (m_dontclose) {
    event->ignore();
    return;
  }
  const QString question =
      QStringLiteral("Save the changes to ") + m_editor.Name() + QLatin1Char('?');
  // The question is asked only when the editor and the project's paths both report changes. The
  // callback restores the saved path when the user chooses not to keep the changes.
  if (!m_closing.MayClose(m_editor.IsChanged() && m_project.paths.Changed(), question, [this] {
        m_editor.RestoreSaved();
        // The title tells the tree that the name went back.
        ShowTitle();
      })) {
    event->ignore();
    return;
  }
  event->accept();
}

void TPathForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // ActivationChange covers top-level activation; the room may have been edited in another window
  // meanwhile.
  if (event->type() == QEvent::PaletteChange) {
    ApplyGlyphs();
  } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    m_editor.RoomChanged();
    RedrawRoom();
  }
}

void TPathForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Another window may have changed the room while this one was in the background; a
  // sub-window tells of its activation through its state.
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
      frame != nullptr && !m_watchingActivation) {
    m_watchingActivation = true;
    connect(frame, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
              if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive)) {
                m_editor.RoomChanged();
                RedrawRoom();
              }
            });
  }
  // Showing fixes the view's first real size and draws the picture for it.
  ViewResized();
}

}  // namespace editors
