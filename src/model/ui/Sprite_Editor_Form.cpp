/*
 * Runs the sprite editor as a Qt dialog around a CSpriteEditor. The constructor first fills the
 * editor's hooks (image editing, effects, resize, strip, colour, file loading, background choice,
 * clipboard) with the program's dialogs and functions. It then builds the menus and tool bar from
 * CSpriteEditor::Commands(), a list of frame icons, a preview panel and a status bar. Each user
 * act runs an editor command and then calls Sync, which takes the editor's pending changes and
 * brings the list, status, title and action enabling up to date. Edit begins the editor on a
 * sprite, runs the modal loop with the preview and enabling timers going, and afterwards extends
 * the caller's RLoadedFrom with frames kept in outside files before Finish decides the result.
 * EditSprite keeps a single form for the whole run.
 */
#include "model/ui/Sprite_Editor_Form.h"

#include "imaging/ui/Change_Form.h"
#include "imaging/ui/Color_Swatch.h"
#include "imaging/ui/Image_Editor_Form.h"
#include "imaging/ui/Image_Glyphs.h"
#include "imaging/ui/Resize_Form.h"
#include "imaging/ui/Transparency_Form.h"
#include "model/Background_Class.h"
#include "model/Resource_List.h"
#include "model/Resource_Tree.h"
#include "model/ui/Picture_Dialog.h"
#include "model/ui/Resource_Menu.h"
#include "model/ui/Strip_Form.h"
#include "platform/ui/Platform_Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace model {

namespace {

// Side of the list icons in pixels; IconOf fits each frame into a square of this size, keeping its
// aspect ratio.
constexpr int kIconSide = 64;
// Fixed side of the preview label; PreviewTick scales larger frames down into it but leaves
// smaller ones at their own size.
constexpr int kPreviewSide = 128;

// The tool bar: commands with the image editor's pictures for the same acts ("" a separator;
// Edit wears the paint tool's).
constexpr std::pair<const char*, const char*> kToolButtons[] = {{"CloseSaving", "Close"},
                                                                {"", ""},
                                                                {"New", "New"},
                                                                {"CreateFromFile", "Open"},
                                                                {"AddFromFile", "PasteFromFile"},
                                                                {"SaveAsPng", "Save"},
                                                                {"", ""},
                                                                {"Undo", "Undo"},
                                                                {"Redo", "Redo"},
                                                                {"", ""},
                                                                {"Cut", "Cut"},
                                                                {"Copy", "Copy"},
                                                                {"Paste", "Paste"},
                                                                {"", ""},
                                                                {"MoveLeft", "Previous"},
                                                                {"MoveRight", "Next"},
                                                                {"Edit", ""}};

// Paints the bitmap over a backdrop image of the same width and height, converted to ARGB32 first,
// and returns the result for use as a list icon.
QImage OverBackdrop(const imaging::TBitmap32& bm) {
  QImage image =
      imaging::TransparencyBackdropImage(bm.s_w, bm.s_h).convertToFormat(QImage::Format_ARGB32);
  bm.Paint(image, 0, 0, true);
  return image;
}

}  // namespace

TSpriteEditorForm::TSpriteEditorForm(const CResourceList& backgrounds, const CResourceTree& tree,
                                     QWidget* parent)
    : QDialog(parent), m_backgrounds(backgrounds), m_tree(tree) {
  setObjectName(QStringLiteral("SpriteEditorForm"));
  // Passes the call through to imaging::EditImage. When that reports a kept file name, the pair of
  // the current ImageIndex and that file is recorded, and Edit later turns it into extra files and
  // a reader for the caller.
  m_editor.EditImage = [this](imaging::TBitmap32& bitmap, const QString& name, bool canresize,
                              std::int32_t& nextaction, bool hasnext, bool hasprevious,
                              bool resetzoom, const imaging::TBitmap32* ghosts) {
    QString kept;
    const bool changed = imaging::EditImage(bitmap, name, canresize, nextaction, hasnext,
                                            hasprevious, resetzoom, ghosts, &kept);
    if (!kept.isEmpty()) {
      m_editor.KeptFrameFiles.emplace_back(m_editor.ImageIndex, kept);
    }
    return changed;
  };
  // QDialog's own hiding would end the modal loop the editor runs in; the window only steps
  // aside while the image editor has a frame.
  m_editor.ShowEditor = [this](bool visible) { QWidget::setVisible(visible); };
  m_editor.AskPlacement = [this] { return AskPlacement(this); };
  // True only when the change form is accepted; the form receives the picture and whether to offer
  // applying to all images.
  m_editor.AskEffect = [this](imaging::TChangeKind kind, const imaging::TBitmap32& picture,
                              bool askApplyToAll) {
    imaging::TChangeForm form(kind, picture, askApplyToAll, this);
    return form.exec() == QDialog::Accepted;
  };
  // The request is copied into the resize dialog's structure and written back only on acceptance;
  // on cancel it is left untouched and false is returned.
  m_editor.AskResize = [this](RSpriteResize& request, bool stretch) {
    imaging::RResizeRequest asked{
        request.width,          request.height, request.corner, request.quality,
        request.maintainOrigin, !stretch,       stretch,        true};
    imaging::TResizeDialog dialog(asked, this);
    dialog.setWindowTitle(stretch ? QStringLiteral("Stretch Images") : QStringLiteral("Resize"));
    if (dialog.exec() != QDialog::Accepted) {
      return false;
    }
    request = {asked.width, asked.height, asked.corner, asked.quality, asked.maintainOrigin};
    return true;
  };
  m_editor.AskStrip = [this](const imaging::TBitmap32& picture, RStripSettings& settings) {
    return AskStrip(picture, settings, this);
  };
  // Converts between platform colours and QColor both ways; a dismissed colour dialog gives
  // nullopt.
  m_editor.ChooseColor = [](platform::TColor initial) -> std::optional<platform::TColor> {
    const std::optional<QColor> chosen = imaging::AskColor(initial.ToQColor());
    return chosen ? std::optional(platform::TColor::FromQColor(*chosen)) : std::nullopt;
  };
  // Gives nullopt when the load dialog fails. On success, and only when `from` is given, it
  // records the source files and a SpriteReader over the same source, so the sprite can be read
  // again from them later.
  m_editor.LoadSprite = [](QString& folder, RLoadedFrom* from) -> std::optional<CSprite> {
    CSprite sprite;
    TPictureSource source;
    if (!LoadSpriteFromDialog(sprite, folder, &source)) {
      return std::nullopt;
    }
    if (from != nullptr) {
      *from = {source.files, SpriteReader(source)};
    }
    return sprite;
  };
  m_editor.LoadImage = [](QString& folder,
                          RPictureFrom* from) -> std::optional<imaging::TBitmap32> {
    imaging::TBitmap32 picture;
    TPictureSource source;
    if (!LoadImageFromDialog(picture, folder, &source)) {
      return std::nullopt;
    }
    // `from` is filled only when the dialog names at least one file. The reader copies the source,
    // reads its first file again and applies the same picture options, and gives nullopt when the
    // read fails.
    if (from != nullptr && !source.files.isEmpty()) {
      *from = {source.files.constFirst(), [source]() -> std::optional<imaging::TBitmap32> {
                 std::optional<imaging::TBitmap32> again = ReadImageFile(source.files.constFirst());
                 if (again) {
                   ApplyPictureOptions(*again, source.options);
                 }
                 return again;
               }};
    }
    return picture;
  };
  // The current background index is ignored. A dismissed menu maps to nullopt, and any other
  // result from the menu is passed on as the chosen index.
  m_editor.ChooseBackground = [this](std::int32_t) -> std::optional<std::int32_t> {
    const int chosen = ChooseFromMenu(m_tree, kKindBackgrounds, QStringLiteral("No background"));
    return chosen == kMenuDismissed ? std::nullopt : std::optional(chosen);
  };
  m_editor.AskTransparency = [this] { return imaging::ShowTransparencySettings(this); };
  m_editor.ClipboardHasBitmap = imaging::ClipboardHasPicture;
  m_editor.ReadClipboard = imaging::ReadClipboardPicture;
  m_editor.WriteClipboard = imaging::WriteClipboardPicture;

  // Zero margins and spacing let the menu bar and tool bar reach the window's edges.
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* menus = new QMenuBar(this);
  root->setMenuBar(menus);
  BuildCommands();
  // BuildCommands creates each top-level menu with this dialog as parent, so it must run before
  // this loop. Direct children only: submenus are children of their own menu and must not appear
  // on the bar.
  for (QMenu* menu : findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
    menus->addMenu(menu);
  }
  auto* tools = new QToolBar;
  tools->setObjectName(QStringLiteral("SpriteToolBar"));
  // Empty names give separators; names with no matching command are skipped without an entry.
  for (const auto& [name, glyph] : kToolButtons) {
    if (*name == '\0') {
      tools->addSeparator();
    } else if (QAction* action = Command(name)) {
      tools->addAction(action);
    }
  }
  // Icons are set only after the actions exist; changeEvent runs this again when the palette
  // changes.
  ApplyGlyphs();
  root->addWidget(tools);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(4, 4, 4, 4);
  body->addWidget(BuildPreviewPanel());
  m_list = new QListWidget;
  m_list->setObjectName(QStringLiteral("ImageList"));
  m_list->setViewMode(QListView::IconMode);
  m_list->setIconSize(QSize(kIconSide, kIconSide));
  m_list->setResizeMode(QListView::Adjust);
  m_list->setMovement(QListView::Static);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setMinimumSize(320, 240);
  // Sync and RefillList also move the current row; m_syncing keeps those moves from feeding back
  // into Select. With onion skin on, the preview depends on the neighbouring frames, so it is
  // redrawn at once instead of waiting for the next tick.
  connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!m_syncing) {
      m_editor.Select(row);
      Sync();
      if (m_editor.OnionSkin) {
        PreviewTick();
      }
    }
  });
  // Double-click runs the "Edit" command directly, without the busy cursor the menu action sets.
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
    m_editor.Run("Edit");
    Sync();
  });
  body->addWidget(m_list, 1);
  root->addLayout(body, 1);

  auto* status = new QStatusBar;
  // Sync fills these three labels from StatusTexts; a missing entry becomes an empty text through
  // QStringList::value.
  for (QLabel*& label : m_status) {
    label = platform::PlainLabel(QString());
    status->addWidget(label);
  }
  root->addWidget(status);

  // The preview interval comes from PreviewInterval, set in Edit and on each speed change.
  m_previewTimer = new QTimer(this);
  connect(m_previewTimer, &QTimer::timeout, this, &TSpriteEditorForm::PreviewTick);
  m_interfaceTimer = new QTimer(this);
  // Every 300 ms the enabling of all commands is evaluated again, covering state changes that
  // reach no Sync.
  m_interfaceTimer->setInterval(300);
  connect(m_interfaceTimer, &QTimer::timeout, this, &TSpriteEditorForm::UpdateEnabling);
  resize(760, 520);
}

TSpriteEditorForm::~TSpriteEditorForm() = default;

// The entry with an empty glyph, "Edit", takes the paint tool's picture; every other named entry
// takes the command picture of its glyph name.
void TSpriteEditorForm::ApplyGlyphs() {
  for (const auto& [name, glyph] : kToolButtons) {
    if (QAction* action = *name == '\0' ? nullptr : Command(name)) {
      action->setIcon(*glyph == '\0' ? imaging::ToolGlyph(imaging::kToolPaint)
                                     : imaging::CommandGlyph(QLatin1String(glyph)));
    }
  }
}

void TSpriteEditorForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) {
    ApplyGlyphs();
  }
}

// Returns nullptr for a name that is not among the built commands.
QAction* TSpriteEditorForm::Command(const std::string& name) const {
  const auto found = m_commands.find(name);
  return found == m_commands.end() ? nullptr : found->second;
}

// Menus are created when their name first appears in the command table, in that order. Submenus
// are keyed by (menu, submenu), so the same submenu name under two menus stays two submenus. Menu
// names missing from kCaptions are used as their own caption, without an accelerator.
void TSpriteEditorForm::BuildCommands() {
  std::map<QString, QMenu*> menus;
  std::map<std::pair<QString, QString>, QMenu*> submenus;
  static const std::map<QString, QString> kCaptions = {
      {QStringLiteral("File"), QStringLiteral("&File")},
      {QStringLiteral("Edit"), QStringLiteral("&Edit")},
      {QStringLiteral("Transform"), QStringLiteral("&Transform")},
      {QStringLiteral("Images"), QStringLiteral("&Images")},
      {QStringLiteral("Animation"), QStringLiteral("&Animation")}};
  for (const RSpriteCommand& command : CSpriteEditor::Commands()) {
    QMenu*& menu = menus[command.menu];
    if (menu == nullptr) {
      menu = new QMenu(kCaptions.count(command.menu) ? kCaptions.at(command.menu) : command.menu,
                       this);
      // Enabling is refreshed just before a menu opens instead of waiting up to 300 ms for the
      // timer.
      connect(menu, &QMenu::aboutToShow, this, &TSpriteEditorForm::UpdateEnabling);
    }
    QMenu* into = menu;
    if (!command.submenu.isEmpty()) {
      QMenu*& sub = submenus[{command.menu, command.submenu}];
      if (sub == nullptr) {
        sub = menu->addMenu(command.submenu);
      }
      into = sub;
    }
    auto* action = into->addAction(command.caption);
    action->setObjectName(QString::fromStdString(command.name));
    if (!command.shortcut.isEmpty()) {
      action->setShortcut(QKeySequence(command.shortcut));
    }
    // The name is copied into the lambda so each action keeps its own.
    const std::string name = command.name;
    connect(action, &QAction::triggered, this, [this, name] {
      // The busy cursor covers only the command itself. Sync follows every command, and
      // "CloseSaving" also accepts the dialog, which ends the exec in Edit.
      QApplication::setOverrideCursor(Qt::BusyCursor);
      m_editor.Run(name);
      QApplication::restoreOverrideCursor();
      Sync();
      if (name == "CloseSaving") {
        accept();
      }
    });
    // Adding the action to the dialog too keeps its shortcut tied to this window.
    addAction(action);
    m_commands[name] = action;
  }
}

QWidget* TSpriteEditorForm::BuildPreviewPanel() {
  auto* panel = new QGroupBox(QStringLiteral(" Preview "));
  auto* column = platform::ColumnLayout(panel);
  m_showPreview = new QCheckBox(QStringLiteral("Show Preview"));
  m_showPreview->setChecked(true);
  m_preview = new QLabel;
  m_preview->setObjectName(QStringLiteral("Preview"));
  m_preview->setFixedSize(kPreviewSide, kPreviewSide);
  m_preview->setAlignment(Qt::AlignCenter);
  // The box hides the label directly; PreviewTick also checks it so that no frames are rendered
  // while it is hidden.
  connect(m_showPreview, &QCheckBox::toggled, m_preview, &QWidget::setVisible);
  m_speed = new QSpinBox;
  // The speed is limited to 1..1000. Each change is stored in the editor and the timer interval is
  // recomputed from it.
  m_speed->setRange(1, 1000);
  connect(m_speed, &QSpinBox::valueChanged, this, [this](int speed) {
    m_editor.PreviewSpeed = speed;
    m_previewTimer->setInterval(m_editor.PreviewInterval());
  });
  auto* speedRow = new QHBoxLayout;
  speedRow->addWidget(platform::PlainLabel(QStringLiteral("Speed:"), m_speed));
  speedRow->addWidget(m_speed);
  auto* color = new QPushButton(QStringLiteral("Background Color"));
  connect(color, &QPushButton::clicked, this, [this] { m_editor.ChoosePreviewColor(); });
  auto* background = new QPushButton(QStringLiteral("Background"));
  m_backgroundName = new QLineEdit;
  m_backgroundName->setReadOnly(true);
  m_backgroundName->setObjectName(QStringLiteral("BackgroundName"));
  // A click on the background name field does the same through eventFilter.
  const auto choose = [this] {
    m_editor.ChoosePreviewBackground();
    Sync();
  };
  connect(background, &QPushButton::clicked, this, choose);
  // A click on the name chooses as the button does.
  m_backgroundName->installEventFilter(this);
  m_stretch = new QCheckBox(QStringLiteral("Stretch background"));
  connect(m_stretch, &QCheckBox::toggled, this, [this](bool on) { m_editor.PreviewStretch = on; });
  m_onion = new QCheckBox(QStringLiteral("Onion skin"));
  m_onion->setObjectName(QStringLiteral("OnionSkin"));
  m_onion->setToolTip(QStringLiteral(
      "Show the current image over the previous one in red and the next one in blue, here and "
      "in the image editor"));
  m_onionPercent = new QSpinBox;
  m_onionPercent->setRange(0, 100);
  m_onionPercent->setSuffix(QStringLiteral(" %"));
  // Set before the connection below, so this first value is not written back to the editor.
  m_onionPercent->setValue(m_editor.OnionPercent);
  // Both onion settings redraw the preview at once rather than at the next tick.
  connect(m_onion, &QCheckBox::toggled, this, [this](bool on) {
    m_editor.OnionSkin = on;
    PreviewTick();
  });
  connect(m_onionPercent, &QSpinBox::valueChanged, this, [this](int percent) {
    m_editor.OnionPercent = percent;
    PreviewTick();
  });
  auto* onionRow = new QHBoxLayout;
  onionRow->addWidget(m_onion);
  onionRow->addWidget(m_onionPercent);
  column->addWidget(m_showPreview);
  column->addWidget(m_preview);
  column->addLayout(speedRow);
  column->addWidget(color);
  column->addWidget(background);
  column->addWidget(m_backgroundName);
  column->addWidget(m_stretch);
  column->addLayout(onionRow);
  column->addStretch();
  return panel;
}

// Icons are cached by the address of the shared image. Each entry also holds the shared_ptr, so
// the bitmap stays alive and its address cannot be reused by another image while the entry exists.
// Only downscaling is smooth: a 16x16 frame grows to 64x64 with fast (blocky) scaling, while a
// 200x100 frame shrinks smoothly to 64x32.
QIcon TSpriteEditorForm::IconOf(std::int32_t index) {
  const std::shared_ptr<const imaging::TBitmap32> image = m_editor.TheSprite.SharedImage(index);
  auto found = m_icons.find(image.get());
  if (found == m_icons.end()) {
    QImage picture = OverBackdrop(*image);
    // A null picture is not scaled and gives an empty icon.
    if (!picture.isNull()) {
      picture = picture.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio,
                               picture.width() > kIconSide || picture.height() > kIconSide
                                   ? Qt::SmoothTransformation
                                   : Qt::FastTransformation);
    }
    found =
        m_icons.emplace(image.get(), std::pair{image, QIcon(QPixmap::fromImage(picture))}).first;
  }
  return found->second.second;
}

// Called only from Sync, whose m_syncing flag absorbs the row changes that clearing and refilling
// the list cause.
void TSpriteEditorForm::RefillList() {
  const TEditSprite& sprite = m_editor.TheSprite;
  std::set<const imaging::TBitmap32*> shown;
  m_list->clear();
  for (std::int32_t i = 0; i < sprite.Count(); ++i) {
    m_list->addItem(new QListWidgetItem(IconOf(i), CSpriteEditor::ImageCaption(i)));
    shown.insert(&sprite.Image(i));
  }
  // Icons of frames no longer in the sprite go, and with them the frames they kept.
  std::erase_if(m_icons, [&shown](const auto& entry) { return shown.count(entry.first) == 0; });
}

// Returns at once when already syncing, so the row changes it causes do not re-enter it. The list
// is rebuilt only when TakeChanges reports a list change, but the row, status, title, background
// name and enabling are set on every call.
void TSpriteEditorForm::Sync() {
  if (m_syncing) {
    return;
  }
  m_syncing = true;
  const RSpriteChanges changes = m_editor.TakeChanges();
  if (changes.list) {
    RefillList();
  }
  m_list->setCurrentRow(m_editor.ImageIndex);
  const QStringList texts = m_editor.StatusTexts();
  for (std::size_t i = 0; i < m_status.size(); ++i) {
    m_status[i]->setText(texts.value(static_cast<qsizetype>(i)));
  }
  setWindowTitle(m_editor.Title());
  // A negative PreviewBackground means no background is chosen.
  m_backgroundName->setText(m_editor.PreviewBackground < 0
                                ? QStringLiteral("<no background>")
                                : m_backgrounds.NameOf(m_editor.PreviewBackground));
  UpdateEnabling();
  m_syncing = false;
}

void TSpriteEditorForm::UpdateEnabling() {
  for (const auto& [name, action] : m_commands) {
    action->setEnabled(m_editor.Enabled(name));
  }
}

// Does nothing while the preview is hidden or the sprite has no images. The background is used
// only when its index is non-negative and still exists in the list; otherwise the frame is
// previewed without one.
void TSpriteEditorForm::PreviewTick() {
  if (!m_showPreview->isChecked() || m_editor.TheSprite.Empty()) {
    return;
  }
  const imaging::TBitmap32* background = nullptr;
  if (m_editor.PreviewBackground >= 0 && m_backgrounds.Exists(m_editor.PreviewBackground)) {
    background = &m_backgrounds.GetAs<CBackground>(m_editor.PreviewBackground)->i_bitmap;
  }
  const imaging::TBitmap32 frame = m_editor.PreviewFrame(background);
  QImage image = frame.CreateBitmap();
  if (image.width() > kPreviewSide || image.height() > kPreviewSide) {
    image = image.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio);
  }
  m_preview->setPixmap(QPixmap::fromImage(image));
}

// Order matters. Icons of an earlier sprite are dropped after Begin, and NoteList makes the first
// Sync rebuild the list. The controls are set from the editor's values, so their signals write
// back the same values. exec blocks until the dialog closes or "CloseSaving" accepts it.
// Afterwards the timers stop, and the icons and items are dropped so that they release their
// frames.
bool TSpriteEditorForm::Edit(CSprite& sprite, const QString& name, RLoadedFrom* from) {
  m_editor.Begin(sprite, name);
  m_icons.clear();
  m_editor.NoteList();
  m_speed->setValue(m_editor.PreviewSpeed);
  m_stretch->setChecked(m_editor.PreviewStretch);
  m_onion->setChecked(m_editor.OnionSkin);
  Sync();
  m_previewTimer->setInterval(m_editor.PreviewInterval());
  m_previewTimer->start();
  m_interfaceTimer->start();
  exec();
  m_previewTimer->stop();
  m_interfaceTimer->stop();
  m_icons.clear();
  m_list->clear();
  // The load's files are handed back only when the sprite was changed, the changes are kept, and
  // the editor recorded where they came from.
  if (from != nullptr && m_editor.IsChanged && m_editor.SaveChanges && m_editor.LoadedFrom) {
    *from = *m_editor.LoadedFrom;
  }
  if (from != nullptr && !m_editor.KeptFrameFiles.empty()) {
    // Frames an outside editor may still save into come back into the sprite one by one, after
    // whatever else the sprite was read from.
    for (const auto& [frame, file] : m_editor.KeptFrameFiles) {
      from->files << file;
    }
    // The previous reader, if any, runs first, and its failure fails the whole read. Each kept
    // file is then read; a missing or empty picture fails the read, frame indexes outside the read
    // sprite are skipped, and the picture replaces its frame. The bounding box is recomputed at
    // the end.
    from->reader = [before = from->reader, frames = m_editor.KeptFrameFiles](CRecord& record) {
      if (before && !before(record)) {
        return false;
      }
      auto& read = static_cast<CSprite&>(record);
      for (const auto& [frame, file] : frames) {
        std::optional<imaging::TBitmap32> picture = ReadImageFile(file);
        if (!picture || picture->Empty()) {
          return false;
        }
        if (frame < 0 || frame >= read.Count()) {
          continue;
        }
        // In a sprite of more than one frame, a picture of another size is resized to the sprite's
        // width and height; a single frame is taken as it is.
        if (read.Count() > 1 && (picture->s_w != read.Width() || picture->s_h != read.Height())) {
          picture->Resize(read.Width(), read.Height(), 7, imaging::kTransparent32);
        }
        read.i_bitmap[static_cast<std::size_t>(frame)] = std::move(*picture);
      }
      read.UpdateBoundingBox();
      return true;
    };
  }
  return m_editor.Finish(sprite);
}

// A mouse press on the read-only name field chooses a background as the button does, and is
// consumed by returning true.
bool TSpriteEditorForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_backgroundName && event->type() == QEvent::MouseButtonPress) {
    m_editor.ChoosePreviewBackground();
    Sync();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TSpriteEditorForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs after the base show event, once the window has its size.
  platform::KeepOnScreen(this);
}

// The editor can refuse to close; ignoring the event keeps the window open.
void TSpriteEditorForm::closeEvent(QCloseEvent* event) {
  if (!m_editor.MayClose()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

bool EditSprite(CSprite& sprite, const QString& name, const CResourceList& backgrounds,
                const CResourceTree& tree, RLoadedFrom* from) {
  // One window for the run, so the preview's speed and the dialogs' values carry over.
  static QPointer<TSpriteEditorForm> form;
  // The QPointer becomes null once the form is deleted, so a new one is made only then. The
  // parent, backgrounds and tree come from the call that creates it; later calls' backgrounds and
  // tree are not used. The form is deleted later, when the application is about to quit.
  if (!form) {
    form = new TSpriteEditorForm(backgrounds, tree, QApplication::activeWindow());
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form, &QObject::deleteLater);
  }
  return form->Edit(sprite, name, from);
}

}  // namespace model
