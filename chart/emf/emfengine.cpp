/*
 * Turns QPainter calls into a byte string of EMF records. updateState() just stores the painter's
 * pen, brush, transform and modes; a drawing call then has the use...() methods bring the
 * metafile's selections in line, maps its coordinates to device pixels, appends its record through
 * add() and widens the bounding box. begin() must run first, since it empties the buffers and
 * forgets what was selected. end() must run last: it builds the header, whose totals are not known
 * earlier, and puts it in front of the collected body.
 */
#include "chart/emf/emfengine.h"

#include "chart/emf/emfdevice.h"
#include "chart/imagefile.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using namespace emf;

namespace {

// Gradients and the like are left to QPainter, which hands them over as
// images. Opaque text backgrounds come as filled rectangles before the text.
constexpr QPaintEngine::PaintEngineFeatures kFeatures =
    QPaintEngine::AllFeatures &
    ~(QPaintEngine::PerspectiveTransform | QPaintEngine::PorterDuff | QPaintEngine::BlendModes |
      QPaintEngine::LinearGradientFill | QPaintEngine::RadialGradientFill |
      QPaintEngine::ConicalGradientFill | QPaintEngine::ObjectBoundingModeGradients);

// Font settings of the rotated axis fonts.
constexpr std::uint8_t DEFAULT_CHARSET = 1;
// These four are written for fonts with an escapement; for upright text useFont() writes 0, the
// default, in their place.
constexpr std::uint8_t OUT_TT_PRECIS = 4;
constexpr std::uint8_t CLIP_LH_ANGLES = 0x10;
constexpr std::uint8_t PROOF_QUALITY = 2;
constexpr std::uint8_t TRUETYPE_PITCH = 4;

constexpr std::uint32_t GM_COMPATIBLE = 1;
constexpr std::uint32_t DIB_RGB_COLORS = 0;
constexpr std::uint32_t SRCCOPY = 0x00CC0020;

// Passes on red, green and blue; a ColorRef has no place for alpha. Pure red gives 0x000000FF.
std::uint32_t ToColorRef(const QColor& c) {
    return ColorRef(c.red(), c.green(), c.blue());
}

// A custom dash pattern (dash, gap, ...) as the nearest GDI style: one dash
// and a gap of about its length are dots, longer dashes dashes; two and three
// dashes a period are dash-dot and dash-dot-dot.
std::uint32_t ToPenStyle(const QVector<qreal>& pattern) {
    // The pattern {4, 2} gives 4 > 3 and so dashes, {1, 2} gives 1 <= 3 and so dots. A pattern
    // with any other number of entries falls back to a solid line.
    switch (pattern.size()) {
    case 2:
        return pattern[0] <= 1.5 * pattern[1] ? PS_DOT : PS_DASH;
    case 4:
        return PS_DASHDOT;
    case 6:
        return PS_DASHDOTDOT;
    default:
        return PS_SOLID;
    }
}

std::uint32_t ToPenStyle(const QPen& pen) {
    switch (pen.style()) {
    case Qt::NoPen:
        return PS_NULL;
    case Qt::DashLine:
        return PS_DASH;
    case Qt::DotLine:
        return PS_DOT;
    case Qt::DashDotLine:
        return PS_DASHDOT;
    case Qt::DashDotDotLine:
        return PS_DASHDOTDOT;
    case Qt::CustomDashLine:
        return ToPenStyle(pen.dashPattern());
    default:
        return PS_SOLID;
    }
}

// An empty result means that GDI has no matching hatch; currentBrush() then fills solidly in the
// brush's colour. Qt::SolidPattern takes this way too.
std::optional<std::uint32_t> ToHatch(Qt::BrushStyle s) {
    switch (s) {
    case Qt::HorPattern:
        return HS_HORIZONTAL;
    case Qt::VerPattern:
        return HS_VERTICAL;
    case Qt::CrossPattern:
        return HS_CROSS;
    case Qt::BDiagPattern:
        return HS_BDIAGONAL;
    case Qt::FDiagPattern:
        return HS_FDIAGONAL;
    case Qt::DiagCrossPattern:
        return HS_DIAGCROSS;
    default:
        return std::nullopt;
    }
}

// A record holds coordinates of one size, so a single point outside -32768 to 32767 moves the
// whole figure to the 32-bit form.
bool FitsInt16(const QPolygon& points) {
    return std::all_of(points.begin(), points.end(), [](const QPoint& p) {
        constexpr int lo = std::numeric_limits<std::int16_t>::min();
        constexpr int hi = std::numeric_limits<std::int16_t>::max();
        return p.x() >= lo && p.x() <= hi && p.y() >= lo && p.y() <= hi;
    });
}

// The mean length factor, taken as the root of the area factor: scaling by 2 and 8 gives sqrt(16)
// = 4, a pure rotation gives 1. A mirroring transform has a negative determinant, hence the abs().
double Scale(const QTransform& t) {
    return std::sqrt(std::abs(t.determinant()));
}

} // namespace

EmfPaintEngine::EmfPaintEngine(const EmfReference& reference)
    : QPaintEngine(kFeatures), devicePixels_(reference.pixels), deviceMillimetres_(reference.millimetres),
      dpiY_(reference.dpiY) {}

// The emptied optionals equal no value, so the first use of each pen, brush, font or colour writes
// its record. Fill mode and raster operation start instead at what a fresh device context has, and
// are recorded when they first differ. Handle 0 is marked as used so that newHandle() can't give
// it out.
bool EmfPaintEngine::begin(QPaintDevice*) {
    body_.clear();
    result_.clear();
    records_ = 0;
    bounds_ = QRect();
    handlesInUse_.assign(1, true);
    penSlot_ = brushSlot_ = fontSlot_ = Selection{};
    selectedPen_.reset();
    selectedBrush_.reset();
    selectedFont_.reset();
    textColor_.reset();
    bkMode_.reset();
    bkColor_.reset();
    fillMode_ = ALTERNATE;
    rop2_ = R2_COPYPEN;
    pen_ = QPen();
    brush_ = QBrush();
    transform_ = QTransform();
    backgroundMode_ = Qt::TransparentMode;

    // Texts are positioned by their baseline's left end, as QPainter hands them over.
    Record align(EMR_SETTEXTALIGN);
    align.u32(TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    add(align);
    setActive(true);
    return true;
}

bool EmfPaintEngine::end() {
    // Release the objects still selected.
    select(penSlot_, 0, BLACK_PEN);
    // Going back to stock objects makes select() delete the created ones, so no object outlives
    // the metafile's playback.
    select(brushSlot_, 0, WHITE_BRUSH);
    select(fontSlot_, 0, DEVICE_DEFAULT_FONT);

    // Must be the last record added: the header's byte count below is taken from body_ as it then
    // stands.
    Record eof(EMR_EOF);
    eof.u32(0).u32(16).u32(20); // no palette; its offset; size of this record
    add(eof);

    // The header bypasses add(), so it is counted by hand as records_ + 1, and its fields must add
    // up to kHeaderSize.
    Record header(EMR_HEADER);
    // When nothing was drawn, this is a default QRect, written as 0, 0, -1, -1: an empty box.
    header.rect(bounds_);
    // The frame is in hundredths of a millimetre: a screen 508 mm wide gives 50800.
    header.rect(
        QRect(QPoint(0, 0), QPoint(deviceMillimetres_.width() * 100, deviceMillimetres_.height() * 100)));
    header.u32(kSignature).u32(kVersion);
    header.u32(static_cast<std::uint32_t>(kHeaderSize + body_.size()));
    header.u32(records_ + 1);
    // The table grows but never shrinks during a recording, so its size is the highest handle used
    // plus one. With handles 1 to 3 it is 4, counting the reserved entry.
    header.u16(static_cast<std::uint16_t>(handlesInUse_.size())).u16(0);
    header.u32(0).u32(0).u32(0); // no description, no palette
    header.i32(devicePixels_.width()).i32(devicePixels_.height());
    header.i32(deviceMillimetres_.width()).i32(deviceMillimetres_.height());
    header.u32(0).u32(0).u32(0); // no pixel format, no OpenGL
    // The physical size once more, now in micrometres.
    header.u32(static_cast<std::uint32_t>(deviceMillimetres_.width() * 1000));
    header.u32(static_cast<std::uint32_t>(deviceMillimetres_.height() * 1000));
    result_ = header.finish() + body_;
    body_.clear();
    setActive(false);
    return true;
}

// Writes no records, so a state that changes several times between two drawing calls costs nothing
// in the metafile. Values without their flag set keep what was stored before.
void EmfPaintEngine::updateState(const QPaintEngineState& state) {
    const DirtyFlags flags = state.state();
    if (flags & DirtyPen) pen_ = state.pen();
    if (flags & DirtyBrush) brush_ = state.brush();
    if (flags & DirtyTransform) transform_ = state.transform();
    if (flags & DirtyBackground) backgroundColor_ = state.backgroundBrush().color();
    if (flags & DirtyBackgroundMode) backgroundMode_ = state.backgroundMode();
    if (flags & DirtyCompositionMode) composition_ = state.compositionMode();
}

// ---- records and GDI objects

void EmfPaintEngine::add(Record& record) {
    // finish() pads to four bytes, which keeps the start of the next record aligned in body_.
    body_ += record.finish();
    ++records_;
}

void EmfPaintEngine::addBounds(const QRect& r) {
    bounds_ = bounds_.isNull() ? r : bounds_.united(r);
}

// Takes the lowest free index from 1 up, or extends the table when none is free. With 1 and 3 in
// use it returns 2. The result is never 0, which select() reads as "no created object".
std::uint32_t EmfPaintEngine::newHandle() {
    auto free = std::find(handlesInUse_.begin() + 1, handlesInUse_.end(), false);
    const auto index = static_cast<std::uint32_t>(free - handlesInUse_.begin());
    if (free == handlesInUse_.end())
        handlesInUse_.push_back(true);
    else
        *free = true;
    return index;
}

// Selects a created object (or the stock object when `created` is 0) and
// deletes the object it replaces.
void EmfPaintEngine::select(Selection& slot, std::uint32_t created, std::uint32_t stock) {
    // The replacement is selected first because GDI can't delete an object that is still selected.
    // The old handle becomes free only afterwards, so with pens alone the handles alternate: 1,
    // then 2 while 1 is in use, then 1 again.
    Record sel(EMR_SELECTOBJECT);
    sel.u32(created ? created : stock);
    add(sel);
    if (slot.handle) {
        Record del(EMR_DELETEOBJECT);
        del.u32(slot.handle);
        add(del);
        handlesInUse_[slot.handle] = false;
    }
    slot.handle = created;
}

EmfPaintEngine::Pen EmfPaintEngine::currentPen() const {
    Pen p;
    p.style = ToPenStyle(pen_);
    // Every invisible pen becomes the same default value, so a change of colour or width behind it
    // causes no new selection.
    if (p.style == PS_NULL) return Pen{};
    // A cosmetic pen keeps its width under any transform, others are scaled: 1.5 at scale 2
    // becomes 3. The minimum of 1 below turns Qt's zero-width hairline into one pixel.
    const double w = pen_.isCosmetic() ? pen_.widthF() : pen_.widthF() * Scale(transform_);
    p.width = std::max(1, static_cast<int>(std::lround(w)));
    p.color = ToColorRef(pen_.color());
    return p;
}

EmfPaintEngine::Brush EmfPaintEngine::currentBrush() const {
    Brush b;
    if (brush_.style() == Qt::NoBrush) return b;
    b.color = ToColorRef(brush_.color());
    if (auto hatch = ToHatch(brush_.style())) {
        b.style = BS_HATCHED;
        b.hatch = *hatch;
    } else {
        b.style = BS_SOLID;
    }
    return b;
}

// Half the pen width, rounded up: widths 1 and 2 give 1, width 3 gives 2. The callers widen their
// bounding boxes by it, as a stroke lies on both sides of its line.
int EmfPaintEngine::penMargin() const {
    const Pen p = currentPen();
    return p.style == PS_NULL ? 0 : (p.width + 1) / 2;
}

// Creates a pen just when the wanted one differs from the selected one, so a long run of lines in
// one style shares a single object. Without a stroke the stock NULL_PEN is selected, which needs
// no handle.
void EmfPaintEngine::usePen(bool stroke) {
    const Pen wanted = stroke ? currentPen() : Pen{};
    if (selectedPen_ == wanted) return;
    selectedPen_ = wanted;
    if (wanted.style == PS_NULL) {
        select(penSlot_, 0, NULL_PEN);
        return;
    }
    const std::uint32_t h = newHandle();
    Record r(EMR_CREATEPEN);
    r.u32(h).u32(wanted.style).i32(wanted.width).i32(0).u32(wanted.color);
    add(r);
    select(penSlot_, h, NULL_PEN);
}

// Works like usePen(). A shape without a fill must still select NULL_BRUSH, or it would be filled
// with the brush of the shape before it.
void EmfPaintEngine::useBrush(bool fill) {
    const Brush wanted = fill ? currentBrush() : Brush{};
    if (selectedBrush_ == wanted) return;
    selectedBrush_ = wanted;
    if (wanted.style == BS_NULL) {
        select(brushSlot_, 0, NULL_BRUSH);
        return;
    }
    const std::uint32_t h = newHandle();
    Record r(EMR_CREATEBRUSHINDIRECT);
    r.u32(h).u32(wanted.style).u32(wanted.color).u32(wanted.hatch);
    add(r);
    select(brushSlot_, h, NULL_BRUSH);
}

void EmfPaintEngine::useFont(const Font& font) {
    if (selectedFont_ == font) return;
    selectedFont_ = font;
    const bool rotated = font.escapement != 0;
    const std::uint32_t h = newHandle();
    Record r(EMR_EXTCREATEFONTINDIRECTW);
    r.u32(h);
    // Escapement and orientation get the same angle, so the characters turn together with their
    // baseline.
    r.i32(font.height).i32(0).i32(font.escapement).i32(font.escapement).i32(font.weight);
    r.u8(font.italic).u8(font.underline).u8(font.strikeOut).u8(DEFAULT_CHARSET);
    r.u8(rotated ? OUT_TT_PRECIS : 0).u8(rotated ? CLIP_LH_ANGLES : 0);
    r.u8(rotated ? PROOF_QUALITY : 0).u8(rotated ? TRUETYPE_PITCH : 0);
    // At most 31 characters leave the last two of the 64 bytes zero, which terminates the face
    // name.
    r.utf16(font.face.left(31), 64);
    // Fills the structure from the 92 bytes written so far to 320 with 228 zero bytes.
    r.zeros(kLogFontPanoseSize - kLogFontSize);
    add(r);
    select(fontSlot_, h, DEVICE_DEFAULT_FONT);
}

void EmfPaintEngine::useTextColor(std::uint32_t color) {
    if (textColor_ == color) return;
    textColor_ = color;
    Record r(EMR_SETTEXTCOLOR);
    r.u32(color);
    add(r);
}

// Background of text, hatches and pen gaps, and the raster operation.
void EmfPaintEngine::useBackground() {
    const std::uint32_t mode = backgroundMode_ == Qt::OpaqueMode ? OPAQUE : TRANSPARENT;
    if (bkMode_ != mode) {
        bkMode_ = mode;
        Record r(EMR_SETBKMODE);
        r.u32(mode);
        add(r);
    }
    const std::uint32_t color = ToColorRef(backgroundColor_);
    // The colour has no effect in transparent mode, so a change is held back until opaque mode
    // needs it.
    if (mode == OPAQUE && bkColor_ != color) {
        bkColor_ = color;
        Record r(EMR_SETBKCOLOR);
        r.u32(color);
        add(r);
    }
    // Any composition mode other than this XOR is recorded as plain copying.
    const std::uint32_t rop =
        composition_ == QPainter::RasterOp_SourceXorDestination ? R2_XORPEN : R2_COPYPEN;
    if (rop2_ != rop) {
        rop2_ = rop;
        Record r(EMR_SETROP2);
        r.u32(rop);
        add(r);
    }
}

void EmfPaintEngine::useFillMode(PolygonDrawMode mode) {
    // Convex polygons share ALTERNATE with odd-even ones; for a convex outline both rules fill the
    // same area.
    const std::uint32_t fill = mode == WindingMode ? WINDING : ALTERNATE;
    if (fillMode_ == fill) return;
    fillMode_ = fill;
    Record r(EMR_SETPOLYFILLMODE);
    r.u32(fill);
    add(r);
}

// Scaling, or a rotation by a multiple of 90 degrees: rectangles stay rectangles.
bool EmfPaintEngine::axisAligned() const {
    if (transform_.type() <= QTransform::TxScale) return true;
    // At 90 or 270 degrees m11 and m22 vanish, at 180 degrees m12 and m21 do. The fuzzy test is
    // needed because sines and cosines leave tiny remainders. A shear has another type and gives
    // false.
    return transform_.type() == QTransform::TxRotate &&
           ((qFuzzyIsNull(transform_.m12()) && qFuzzyIsNull(transform_.m21())) ||
            (qFuzzyIsNull(transform_.m11()) && qFuzzyIsNull(transform_.m22())));
}

// Rounded to whole device pixels; coordinates far outside any picture (or not
// numbers at all) are held to a range that 32-bit records can carry.
QPoint EmfPaintEngine::DevicePoint(const QPointF& p) {
    const auto coordinate = [](double v) {
        // NaN is caught first, since clamp() would let it through. The limit of 2^30 leaves room
        // in an int for the pen margins and single pixels added later.
        return std::isnan(v) ? 0 : static_cast<int>(std::lround(std::clamp(v, -1073741824.0, 1073741824.0)));
    };
    return QPoint(coordinate(p.x()), coordinate(p.y()));
}

QRect EmfPaintEngine::mappedBounds(const QRectF& r) const {
    const QRectF m = transform_.mapRect(r);
    // QRect includes its right and bottom pixels, hence the step back by one: 0 to 10 becomes
    // pixels 0 to 9, with a width of 10. Under a rotation this is the box enclosing the turned
    // rectangle.
    return QRect(DevicePoint(m.topLeft()), DevicePoint(m.bottomRight()) - QPoint(1, 1));
}

// ---- drawing

void EmfPaintEngine::drawLines(const QLineF* lines, int count) {
    if (pen_.style() == Qt::NoPen) return;
    usePen(true);
    useBackground();
    const int m = penMargin();
    for (int i = 0; i < count; ++i) {
        const QPoint a = map(lines[i].p1());
        const QPoint b = map(lines[i].p2());
        Record move(EMR_MOVETOEX);
        move.i32(a.x()).i32(a.y());
        add(move);
        Record line(EMR_LINETO);
        line.i32(b.x()).i32(b.y());
        add(line);
        // The end points may come in either order. A line from (10, 5) to (2, 5) of width 3 has
        // margin 2 and gives the box 0 to 12 by 3 to 7.
        addBounds(QRect(QPoint(std::min(a.x(), b.x()) - m, std::min(a.y(), b.y()) - m),
                        QPoint(std::max(a.x(), b.x()) + m, std::max(a.y(), b.y()) + m)));
    }
}

void EmfPaintEngine::drawRects(const QRectF* rects, int count) {
    for (int i = 0; i < count; ++i) {
        if (axisAligned()) {
            writeRectangle(rects[i]);
        } else {
            // The polygon made from a rectangle repeats its first corner as a fifth point; four
            // are enough because a GDI polygon closes itself. drawPolygon() does the mapping, so
            // the corners stay untransformed here.
            const QPolygonF corners(rects[i]);
            drawPolygon(corners.constData(), 4, ConvexMode);
        }
    }
}

// A GDI rectangle leaves out its right and bottom edge, QPainter's outline
// includes them: the box ends one pixel further.
void EmfPaintEngine::writeRectangle(const QRectF& rect) {
    if (pen_.style() == Qt::NoPen && brush_.style() == Qt::NoBrush) return;
    usePen(pen_.style() != Qt::NoPen);
    useBrush(brush_.style() != Qt::NoBrush);
    useBackground();
    const QRectF r = transform_.mapRect(rect);
    const QPoint tl = DevicePoint(r.topLeft());
    // A rectangle from x = 10 with width 20 ends at 30 and is written as 31, so the outline
    // reaches pixel 30. The bounds below take the one pixel off again, because they are inclusive.
    const QPoint br = DevicePoint(r.bottomRight()) + QPoint(1, 1);
    Record rec(EMR_RECTANGLE);
    rec.i32(tl.x()).i32(tl.y()).i32(br.x()).i32(br.y());
    add(rec);
    const int m = penMargin();
    addBounds(QRect(tl - QPoint(m, m), br - QPoint(1, 1) + QPoint(m, m)));
}

// Maps all points first, then splits by mode: a polyline is an open stroke that leaves brush and
// fill mode alone, every other mode is a closed shape with fill and outline in one record.
void EmfPaintEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) {
    if (count <= 0) return;
    QPolygon mapped(count);
    for (int i = 0; i < count; ++i)
        mapped[i] = map(points[i]);
    if (mode == PolylineMode) {
        if (pen_.style() == Qt::NoPen) return;
        usePen(true);
        useBackground();
        writePoly(EMR_POLYLINE16, EMR_POLYLINE, mapped);
        return;
    }
    if (pen_.style() == Qt::NoPen && brush_.style() == Qt::NoBrush) return;
    usePen(pen_.style() != Qt::NoPen);
    useBrush(brush_.style() != Qt::NoBrush);
    useBackground();
    useFillMode(mode);
    writePoly(EMR_POLYGON16, EMR_POLYGON, mapped);
}

// Writes one polyline or polygon, choosing the compact 16-bit record when all points fit. The
// points must be mapped already; the box is widened by the margin of the pen in force, so usePen()
// and this method have to see the same pen_.
void EmfPaintEngine::writePoly(std::uint32_t type16, std::uint32_t type32, const QPolygon& points) {
    const bool small = FitsInt16(points);
    const int m = penMargin();
    const QRect box = points.boundingRect().adjusted(-m, -m, m, m);
    Record r(small ? type16 : type32);
    r.rect(box).u32(static_cast<std::uint32_t>(points.size()));
    for (const QPoint& p : points) {
        if (small)
            r.i16(static_cast<std::int16_t>(p.x())).i16(static_cast<std::int16_t>(p.y()));
        else
            r.i32(p.x()).i32(p.y());
    }
    add(r);
    addBounds(box);
}

void EmfPaintEngine::drawPath(const QPainterPath& path) {
    const PolygonDrawMode fill = path.fillRule() == Qt::WindingFill ? WindingMode : OddEvenMode;
    const QPen pen = pen_;
    if (brush_.style() != Qt::NoBrush) {
        // drawPolygon() reads pen_, so it is switched off for the fill and put back before the
        // outline. Otherwise each fill polygon would be stroked along its closing edge too, even
        // where the subpath is open.
        pen_ = QPen(Qt::NoPen);
        for (const QPolygonF& polygon : path.toFillPolygons())
            drawPolygon(polygon.constData(), static_cast<int>(polygon.size()), fill);
        pen_ = pen;
    }
    if (pen_.style() != Qt::NoPen) {
        // The outline comes after the fill so that it stays on top. As polylines, open subpaths
        // stay open.
        for (const QPolygonF& polygon : path.toSubpathPolygons())
            drawPolygon(polygon.constData(), static_cast<int>(polygon.size()), PolylineMode);
    }
}

void EmfPaintEngine::drawTextItem(const QPointF& p, const QTextItem& textItem) {
    const QString text = textItem.text();
    if (text.isEmpty()) return;
    const QFont qfont = textItem.font();
    const double scale = Scale(transform_);
    // pixelSize() is -1 for a font set in points, which is then converted: 10 points at 96 dpi are
    // 13.33 pixels.
    const double pixels = qfont.pixelSize() > 0 ? qfont.pixelSize() : qfont.pointSizeF() * dpiY_ / 72.0;

    Font font;
    font.face = qfont.family();
    // A negative height asks GDI for the character height rather than the cell height, which would
    // include internal leading.
    font.height = -static_cast<int>(std::lround(pixels * scale));
    // counterclockwise on the page, in tenths of a degree
    const double degrees = std::atan2(-transform_.m12(), transform_.m11()) * 180.0 / std::numbers::pi;
    // Brings the angle into 0 to 3599. Text turned by rotate(-90) reads upwards and gives 900;
    // rotate(90) gives -900, which becomes 2700.
    font.escapement = (static_cast<int>(std::lround(degrees * 10.0)) % 3600 + 3600) % 3600;
    font.weight = qfont.weight();
    font.italic = qfont.italic();
    font.underline = qfont.underline();
    font.strikeOut = qfont.strikeOut();
    useFont(font);
    useTextColor(ToColorRef(pen_.color()));
    useBackground();

    // advances of the characters, from the rounded running widths
    const QFontMetricsF metrics(qfont, paintDevice());
    // Rounding the running width keeps errors from adding up. Characters 6.4 pixels wide end at 6,
    // 13 and 19, so the advances are 6, 7 and 6; rounded singly they would total 18.
    std::vector<std::int32_t> dx(static_cast<std::size_t>(text.size()));
    long previous = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const long end = std::lround(metrics.horizontalAdvance(text.left(i + 1)) * scale);
        dx[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(end - previous);
        previous = end;
    }

    const QPoint ref = map(p);
    const QRectF box(p.x(), p.y() - textItem.ascent(), textItem.width(),
                     textItem.ascent() + textItem.descent());
    const QRect bounds = mappedBounds(box);
    // Rounded up to four bytes so that the advances after the text are aligned: 5 characters take
    // 10 bytes and are stored in 12.
    const int stringBytes = static_cast<int>((text.size() * 2 + 3) / 4 * 4);
    // Size of the fields before the text, counted from the record's start. It must change with any
    // field added or removed below.
    constexpr int kTextOffset = 76;

    Record r(EMR_EXTTEXTOUTW);
    r.rect(bounds).u32(GM_COMPATIBLE);
    // Hundredths of a millimetre per pixel: 508 mm across 1920 pixels give about 26.46.
    r.f32(static_cast<float>(deviceMillimetres_.width() * 100.0 / devicePixels_.width()));
    r.f32(static_cast<float>(deviceMillimetres_.height() * 100.0 / devicePixels_.height()));
    r.i32(ref.x()).i32(ref.y()).u32(static_cast<std::uint32_t>(text.size()));
    r.u32(kTextOffset).u32(0).zeros(16); // no options, no clipping rectangle
    r.u32(static_cast<std::uint32_t>(kTextOffset + stringBytes));
    r.utf16(text, stringBytes);
    for (std::int32_t d : dx)
        r.i32(d);
    add(r);
    addBounds(bounds);
}

void EmfPaintEngine::drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) {
    drawImage(r, pm.toImage(), sr);
}

void EmfPaintEngine::drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                               Qt::ImageConversionFlags) {
    // Grows a fractional source to whole pixels: from 0.5 with width 10 it covers 0 to 11. The
    // usual case of the full image avoids a copy.
    const QRect source = sr.toAlignedRect();
    writeImage(r, source == image.rect() ? image : image.copy(source));
}

// A bitmap as a 24-bit DIB stretched into the (transformed) target box.
void EmfPaintEngine::writeImage(const QRectF& target, const QImage& image) {
    if (image.isNull()) return;
    useBackground();
    const QRect box = mappedBounds(target);
    const QByteArray info = BitmapInfoHeader24(image);
    const QByteArray bits = BitmapRows24(image);
    // Bytes of fixed fields before the bitmap header. Both offsets below count from the record's
    // start, so header and pixel rows must follow in just this order.
    constexpr int kBitsHeader = 80;

    Record r(EMR_STRETCHDIBITS);
    r.rect(box).i32(box.left()).i32(box.top());
    r.i32(0).i32(0).i32(image.width()).i32(image.height());
    r.u32(kBitsHeader).u32(static_cast<std::uint32_t>(info.size()));
    r.u32(static_cast<std::uint32_t>(kBitsHeader + info.size())).u32(static_cast<std::uint32_t>(bits.size()));
    r.u32(DIB_RGB_COLORS).u32(SRCCOPY).i32(box.width()).i32(box.height());
    r.bytes(info).bytes(bits);
    add(r);
    addBounds(box);
}
