#pragma once

#include "imaging/Bitmap32_Class.h"
#include "model/Background_Class.h"
#include "model/Sprite_Class.h"

#include <QFileDialog>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QTimer;

namespace model {

// What a picture dialog reads the highlighted file as, and what it hands out.
enum class TPictureKind { Sprite = 0, Background = 1, Image = 2 };

// The clean-up a picture gets on its way in, in the order ApplyPictureOptions applies them.
struct TPictureOptions {
  bool makeOpaque = false;
  bool removeBackground = false;
  bool smoothEdges = false;
  friend bool operator==(const TPictureOptions&, const TPictureOptions&) = default;
};

// Opaque first, so that Remove Background then sees the picture's own alpha-free colours, and
// Smooth Edges last, so that it softens the edges the removal made.
void ApplyPictureOptions(imaging::TBitmap32& bitmap, const TPictureOptions& options);

// The file dialog's filter: every format our decoders read plus the kind's own file type, then
// one entry per common format. Qt's form, "Name (*.a *.b);;Name (*.c)".
QString PictureFilter(TPictureKind kind);

// PNG pictures and our own sprite and background files carry their own transparency, so
// highlighting one turns the clean-up options off. The extension is compared in any case.
bool CarriesOwnTransparency(const QString& fname);

// What highlighting a file shows and what a background or image dialog hands out: the file read
// as the kind. Anything but a regular file (a folder, a FIFO, a device) reads as nothing,
// because reading it could block. A picture read as a background goes into a copy of `start`,
// so it keeps the tile settings; a background file brings its own.
std::optional<CSprite> ReadSpriteFile(const QString& fname);
std::optional<CBackground> ReadBackgroundFile(const QString& fname, const CBackground& start);
std::optional<imaging::TBitmap32> ReadImageFile(const QString& fname);

// A new sprite of the images of `files`, in order, each image with the options applied and then
// brought once to the common size (the largest width and height), its picture at the top-left
// and the new area transparent. Settings and origins of the files are not taken over. A file
// that cannot be read, gives no images or would take the common size past what a picture may
// hold adds nothing; none when no file added anything. `added` (when given) becomes the files
// that added images, in order.
std::optional<CSprite> SpriteFromFiles(const QStringList& files, const TPictureOptions& options,
                                       QStringList* added = nullptr);

// What a load from the dialog read: the files that gave the result and the options applied to
// them, enough to read the same files the same way again.
struct TPictureSource {
  QStringList files;
  TPictureOptions options;
};

// A background read as the dialog reads it: `fname` into a copy of `start`
// (ReadBackgroundFile), then the options applied to the picture.
std::optional<CBackground> BackgroundFromFile(const QString& fname, const CBackground& start,
                                              const TPictureOptions& options);

// Readers for model::CPictureWatch that read a load's files again through the same functions
// the load used. A sprite is read again only when every one of its files still adds images, so
// that a file missing or half written cannot take subimages away. A background starts from
// the settings `start` had before the load; its picture is not used.
std::function<bool(CRecord&)> SpriteReader(const TPictureSource& source);
std::function<bool(CRecord&)> BackgroundReader(const TPictureSource& source, CBackground start);

// The open dialog of pictures: Qt's own file dialog (a native one cannot hold the panel) with a
// panel that previews the highlighted file, tells its size and sub-images, and offers the three
// clean-up options. One dialog per kind lives for the program run (CreateIt), so each keeps its
// folder and options between uses.
class TMyOpenPictureDialog final : public QFileDialog {
  Q_OBJECT

 public:
  static constexpr int kPreviewSize = 136;
  static constexpr int kPictureRoom = 128;
  static constexpr int kAnimationMs = 50;

  // The kind's dialog, made on first use.
  static TMyOpenPictureDialog& CreateIt(TPictureKind kind);

  explicit TMyOpenPictureDialog(TPictureKind kind, QWidget* parent = nullptr);
  ~TMyOpenPictureDialog() override;

  TPictureKind Kind() const { return m_kind; }

  // What the preview starts with until a file is highlighted: copies of the caller's object.
  // Each also forgets the file read last, so the same file is read again when highlighted.
  void Start(const CSprite& sprite);
  void Start(const CBackground& background);
  void Start(const imaging::TBitmap32& bitmap);

  // Reads the highlighted file, unless it is the one read last; the dialog calls it whenever
  // its current file changes. False when the file gave nothing to show.
  bool ShowFile(const QString& fname);
  // Whether the last file read gave something.
  bool FileRead() const { return m_read; }

  TPictureOptions Options() const;
  // What was read with the options applied: what the dialog hands out.
  const CSprite& Sprite() const { return m_sprite; }
  const CBackground& Background() const { return m_background; }
  const imaging::TBitmap32& Bitmap() const { return m_bitmap; }

  const QImage& PreviewImage() const { return m_preview; }
  int AnimNumb() const { return m_animNumb; }
  // The animation timer's step: the next sub-image of a sprite of two or more while the preview
  // shows.
  void NextFrame();

  // Shows the dialog modally, starting in `folder` when that names an existing folder, else
  // where the last choice was made (the user's files before the first). The chosen files, or
  // none on Cancel or when the dialog is already showing; on OK `folder` becomes the folder of
  // the chosen file.
  std::optional<QStringList> Choose(QString& folder);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void BuildPanel();
  void ApplyOptions();
  void DrawPreview();
  const imaging::TBitmap32* ShownPicture() const;

  TPictureKind m_kind;
  bool m_chosenBefore = false;
  QString m_savedFilename;
  bool m_read = false;
  CSprite m_origSprite;
  CSprite m_sprite;
  CBackground m_startBackground;
  CBackground m_origBackground;
  CBackground m_background;
  imaging::TBitmap32 m_origBitmap;
  imaging::TBitmap32 m_bitmap;
  int m_animNumb = 0;
  QImage m_preview;

  QWidget* m_picturePanel = nullptr;
  QGroupBox* m_pictureGroup = nullptr;
  QCheckBox* m_previewCheck = nullptr;
  QLabel* m_previewImage = nullptr;
  QLabel* m_sizeLabel = nullptr;
  QLabel* m_imagesLabel = nullptr;
  QCheckBox* m_transparentCheck = nullptr;
  QCheckBox* m_smoothCheck = nullptr;
  QCheckBox* m_opaqueCheck = nullptr;
  QTimer* m_animationTimer = nullptr;
};

// The dialog's entry points. Each starts the preview with a copy of the caller's object, starts
// in `folder` when that is an existing folder, and returns false on Cancel. On OK `folder`
// becomes the chosen file's folder; a chosen file that cannot be read is refused with a message
// and false, leaving the caller's object as it was. The callers pass the preference folders.
// On success `source` (when given) becomes what was read, to be read again the same way.

// `sprite` becomes a new sprite of the chosen files' images (SpriteFromFiles): its settings and
// origin are those of a cleared sprite.
bool LoadSpriteFromDialog(CSprite& sprite, QString& folder, TPictureSource* source = nullptr);
// `background` becomes what the dialog read, options applied.
bool LoadBackgroundFromDialog(CBackground& background, QString& folder,
                              TPictureSource* source = nullptr);
// `bitmap` becomes the chosen picture, options applied; `source`, when given, receives the file
// and the options.
bool LoadImageFromDialog(imaging::TBitmap32& bitmap, QString& folder,
                         TPictureSource* source = nullptr);

// The image editor's loader (imaging::SetImageLoader): the image dialog under `title`, starting
// in the folder it ended in last time, with an empty preview.
std::optional<imaging::TBitmap32> LoadImageForEditor(const QString& title);

}  // namespace model
