#pragma once

#include "imaging/Bitmap32_Class.h"
#include "imaging/Image_Draw.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace imaging {

class CImageEditor;

// The drawing tools of the image editor. Each is a small state object with press, move and
// release handlers; the editor owns exactly one and forwards input to it in picture pixels.
// A tool calls the editor's Backup_Save once before it first changes the picture in an
// operation (the state that keeps is also the snapshot the operation redraws from) and reports
// every changed area, so only that is repainted.
class DM_Base {
 public:
  explicit DM_Base(CImageEditor& editor) : ed(editor) {}
  virtual ~DM_Base() = default;
  DM_Base(const DM_Base&) = delete;
  DM_Base& operator=(const DM_Base&) = delete;

  virtual void Draw_Start() {}
  virtual void Draw_End() {}
  virtual void Draw_Update() {}
  virtual void Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y);
  virtual void Draw_Move(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y);
  virtual void Draw_Up(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y);

  std::int32_t xstart = 0;
  std::int32_t ystart = 0;
  std::int32_t xlast = 0;
  std::int32_t ylast = 0;
  TRect32 rlast = kNoRect32;
  TRect32 rnew = kNoRect32;

 protected:
  // Hint, cursor and option groups of the tool.
  void Show(const QString& hint, const QString& cursor, std::uint32_t groups);
  // The colour of the button that started the operation, and the other one.
  TColor32 ButtonColor(std::int32_t button) const;
  TColor32 OtherColor(std::int32_t button) const;

  CImageEditor& ed;
};

class DM_GetColor final : public DM_Base {
 public:
  using DM_Base::DM_Base;
  void Draw_Start() override;
  void Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;
  void Draw_Move(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;
};

class DM_Fill final : public DM_Base {
 public:
  using DM_Base::DM_Base;
  void Draw_Start() override;
  void Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;
};

class DM_ChangeColor final : public DM_Base {
 public:
  using DM_Base::DM_Base;
  void Draw_Start() override;
  void Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;
};

// Where Shift keeps a point relative to (x0, y0): on one of the eight directions.
QPoint EightDirections(std::int32_t x0, std::int32_t y0, std::int32_t x, std::int32_t y);

// A figure dragged from the press to the pointer, redrawn from the snapshot on every move.
class DM_Drag : public DM_Base {
 public:
  using DM_Base::DM_Base;
  void Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;

 protected:
  std::int32_t m_button = -1;
};

class DM_Line final : public DM_Drag {
 public:
  using DM_Drag::DM_Drag;
  void Draw_Start() override;
  void Draw_Move(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;
};

class DM_Polygon final : public DM_Base {
 public:
  static constexpr std::int32_t kMaxPoints = 1000;

  using DM_Base::DM_Base;
  void Draw_Start() override;
  void Draw_End() override;
  void Draw_Update() override;
  void Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;
  void Draw_Move(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;
  void Draw();

  std::int32_t but = -1;
  std::int32_t n = 0;
  std::vector<QPoint> p;
};

// kind: 1 rectangle, 2 ellipse, 3 rounded rectangle.
class DM_Shape : public DM_Drag {
 public:
  using DM_Drag::DM_Drag;
  void Draw_Move(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;

  std::int32_t kind = 1;
};

class DM_Rectangle final : public DM_Shape {
 public:
  using DM_Shape::DM_Shape;
  void Draw_Start() override;
};

class DM_Ellipse final : public DM_Shape {
 public:
  using DM_Shape::DM_Shape;
  void Draw_Start() override;
};

class DM_RoundRect final : public DM_Shape {
 public:
  using DM_Shape::DM_Shape;
  void Draw_Start() override;
};

// The paint brushes: a 16 x 16 disc of size 0..5 as alpha; the soft 64 x 64 cone.
TBitmap32 PaintBrush(std::int32_t size);
TBitmap32 SoftBrush();

// A stroke of dabs into an overlay of the picture's size; the picture is always the snapshot
// plus the overlay, so dabs of one stroke never add up beyond the brush's own opacity. The
// overlay is kept between strokes and cleared only where the last one drew.
class DM_Brush : public DM_Base {
 public:
  using DM_Base::DM_Base;
  void Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;
  void Draw_Move(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;

  TBitmap32 bm_brush;
  TBitmap32 bm_overlay;
  double stepsize = 1;
  std::int32_t bmode = kBlendNormal;
  std::int32_t dir = -1;

 protected:
  // The dab: the button's colour made opaque, with the brush's levels as alpha.
  void MakeDab(std::int32_t button, const TBitmap32& brush);

 private:
  void Dab(std::int32_t x, std::int32_t y);
  void Put(const TRect32& r);

  std::int32_t m_button = -1;
  TRect32 m_drawn = kNoRect32;  // where the overlay holds dabs
};

class DM_Paint final : public DM_Brush {
 public:
  using DM_Brush::DM_Brush;
  void Draw_Start() override;
  void Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;
};

class DM_Spray final : public DM_Brush {
 public:
  using DM_Brush::DM_Brush;
  void Draw_Start() override;
  void Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;
};

class DM_Erase final : public DM_Brush {
 public:
  using DM_Brush::DM_Brush;
  void Draw_Start() override;
  void Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;
};

class DM_Text final : public DM_Base {
 public:
  using DM_Base::DM_Base;
  void Draw_Start() override;
  void Draw_End() override;
  void Draw_Update() override;
  void Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;
  void Draw_Move(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;
  QSize GetTextSize() const;
  void DrawText(bool showbox);

  QString text_str;
  std::int32_t text_x = 0;
  std::int32_t text_y = 0;
  std::int32_t text_but = -1;
  bool text_drawing = false;
  std::int32_t text_xoff = 0;
  std::int32_t text_yoff = 0;

 private:
  bool OverFrame(std::int32_t x, std::int32_t y) const;
  std::optional<QString> AskText(const QString& initial) const;
};

// The selection tool with its three ways of selecting (selkind 1 rectangle, 2 magic wand,
// 3 spray). selmode: 0 nothing selected, 1 a selection, 2 adding, 3 removing, 4 moving,
// 5 floating at (xsel, ysel).
class DM_Select final : public DM_Base {
 public:
  using DM_Base::DM_Base;
  void Draw_Start() override;
  void Draw_End() override;
  void Draw_Down(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;
  void Draw_Move(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;
  void Draw_Up(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y) override;

  void SetKind(std::int32_t kind);
  bool CanCut() const { return selmode == 1 || selmode == 5; }
  void CutCopy(bool cut);
  void Delete();
  void Paste();
  void PasteBitmap(const TBitmap32& bm);
  void SelectAll();
  void DoTimer();
  void Fill(std::int32_t x, std::int32_t y, bool cut);
  void Spray(std::int32_t x, std::int32_t y, bool cut);
  void CreateSelection(bool del);
  // Rebuilds the picture from bm_orig with the decorations asked for; only the area decorated
  // before and the one decorated now are rebuilt and repainted.
  void Draw(bool showmask, bool showselect, bool showrect);
  bool Selected(std::int32_t x, std::int32_t y) const;

  TBitmap32 bm_select;
  TBitmap32 bm_mask;
  TBitmap32 bm_orig;
  std::int32_t selkind = 1;
  std::int32_t selmode = 0;
  std::int32_t xsel = 0;
  std::int32_t ysel = 0;
  std::int32_t xoff = 0;
  std::int32_t yoff = 0;
  std::int32_t maskoff = 0;

 private:
  void SetHintCursor(std::uint32_t shift, bool overSelection);
  void StartSelection();
  void BeginNew(std::int32_t button, std::uint32_t shift, std::int32_t x, std::int32_t y);
  void Stamp();
  void DrawSelect();
  void DrawMask();
  void DrawRect();
  TRect32 SelectionBox() const;
  void MarkMask(const TRect32& r);

  std::int32_t m_button = -1;
  TRect32 m_maskBox = kNoRect32;  // holds every selected mask pixel
  TRect32 m_shown = kNoRect32;    // what the picture shows decorated
};

}  // namespace imaging
