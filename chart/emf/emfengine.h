#pragma once
// The paint engine behind EmfDevice. It turns painter calls into EMF records:
// GDI objects (pens, brushes, fonts) are created when the painter's state
// differs from what is selected, drawing calls become lines, polylines,
// polygons, rectangles, ellipses, bitmaps and UTF-16 text. Coordinates are
// transformed here (the engine declares PrimitiveTransform), which lets
// rotated text become a font with an escapement instead of outlines.

#include "chart/emf/emfrecord.h"

#include <QByteArray>
#include <QColor>
#include <QPaintEngine>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <vector>

struct EmfReference;

class EmfPaintEngine : public QPaintEngine {
  public:
    explicit EmfPaintEngine(const EmfReference& reference);

    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;

    // The integer variants and ellipses come through QPaintEngine's defaults,
    // which convert them to the calls below.
    using QPaintEngine::drawLines;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;
    void drawLines(const QLineF* lines, int count) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawPath(const QPainterPath& path) override;
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override;
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags flags = Qt::AutoColor) override;
    Type type() const override { return QPaintEngine::User; }

    // The metafile of the last begin()/end(); empty while recording.
    const QByteArray& result() const { return result_; }

    struct Pen {
        std::uint32_t style = emf::PS_NULL;
        std::int32_t width = 0;
        std::uint32_t color = 0;
        bool operator==(const Pen&) const = default;
    };
    struct Brush {
        std::uint32_t style = emf::BS_NULL;
        std::uint32_t color = 0;
        std::uint32_t hatch = 0;
        bool operator==(const Brush&) const = default;
    };
    struct Font {
        QString face;
        std::int32_t height = 0;
        std::int32_t escapement = 0;
        std::int32_t weight = 400;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
        bool operator==(const Font&) const = default;
    };

  private:
    // One GDI object kind: the handle selected now (0 for a stock object).
    struct Selection {
        std::uint32_t handle = 0;
    };

    void add(emf::Record& record);
    void addBounds(const QRect& r);
    std::uint32_t newHandle();
    void select(Selection& slot, std::uint32_t created, std::uint32_t stock);

    void usePen(bool stroke);
    void useBrush(bool fill);
    void useFont(const Font& font);
    void useTextColor(std::uint32_t color);
    void useBackground();
    void useFillMode(PolygonDrawMode mode);

    Pen currentPen() const;
    Brush currentBrush() const;
    int penMargin() const;
    bool axisAligned() const;
    QPoint map(const QPointF& p) const { return DevicePoint(transform_.map(p)); }
    static QPoint DevicePoint(const QPointF& p);
    QRect mappedBounds(const QRectF& r) const;

    void writePoly(std::uint32_t type16, std::uint32_t type32, const QPolygon& points);
    void writeRectangle(const QRectF& r);
    void writeImage(const QRectF& target, const QImage& image);

    QSize devicePixels_;
    QSize deviceMillimetres_;
    int dpiY_;

    QByteArray body_;
    QByteArray result_;
    std::uint32_t records_ = 0;
    QRect bounds_;
    std::vector<bool> handlesInUse_; // index 0 is reserved

    // painter state
    QPen pen_;
    QBrush brush_;
    QTransform transform_;
    Qt::BGMode backgroundMode_ = Qt::TransparentMode;
    QColor backgroundColor_ = Qt::white;
    QPainter::CompositionMode composition_ = QPainter::CompositionMode_SourceOver;

    // what the metafile has selected
    Selection penSlot_, brushSlot_, fontSlot_;
    std::optional<Pen> selectedPen_;
    std::optional<Brush> selectedBrush_;
    std::optional<Font> selectedFont_;
    std::optional<std::uint32_t> textColor_, bkMode_, bkColor_, fillMode_, rop2_;
};
