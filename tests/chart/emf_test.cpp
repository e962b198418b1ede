// The EMF paint device with plain QPainter drawings: file structure, GDI
// objects, coordinates and text.
#include "chart/emf/emfdevice.h"
#include "chart/emf/emfrecord.h"
#include "tests/chart/emfreader.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <functional>
#include <map>
#include <set>

using namespace emf;

namespace {

// The tests paint with an ordinary QPainter on an EmfDevice, usually through Record, then walk the
// resulting bytes with EmfRecords and check raw fields. A field's position is its byte offset
// within the record added to the view's offset; header fields are read directly from the start of
// the data, because the header is record 0. Views hold positions, not bytes, so they are of use
// only with the array they came from. The fixed reference below keeps the expected frame and font
// heights independent of the machine; only the last test asks for the real screen.
const EmfReference kReference{QSize(1280, 1024), QSize(338, 270), 96, 96};

// The inner block destroys the painter, which ends painting on the device, before data() is read.
// Without it the bytes would be taken while the picture is still open.
QByteArray Record(const std::function<void(QPainter&)>& draw, const EmfReference& ref = kReference) {
    EmfDevice device(ref);
    {
        QPainter p(&device);
        draw(p);
    }
    return device.data();
}

// Views come back in file order, which lets a test pair the i-th font with the i-th text. Their
// offsets still count from the start of d.
std::vector<EmfRecordView> OfType(const QByteArray& d, std::uint32_t type) {
    std::vector<EmfRecordView> out;
    for (const EmfRecordView& r : EmfRecords(d))
        if (r.type == type) out.push_back(r);
    return out;
}

// Takes four consecutive values as left, top, right and bottom. Building the QRect from two corner
// points keeps right() and bottom() equal to the stored numbers; a width and height would give one
// less than left + width.
QRect RectAt(const QByteArray& d, qsizetype at) {
    return QRect(QPoint(EmfI32(d, at), EmfI32(d, at + 4)), QPoint(EmfI32(d, at + 8), EmfI32(d, at + 12)));
}

void DrawSample(QPainter& p) {
    p.setPen(QPen(Qt::blue, 2));
    p.setBrush(Qt::yellow);
    p.drawRect(10, 20, 100, 50);
    p.drawLine(1, 2, 30, 40);
    p.setFont(QFont("Arial", 10));
    p.drawText(QPoint(50, 300), "Frequency");
}

TEST(EmfDevice, HeaderCountsAndRecordSizesWalkToTheEnd) {
    const QByteArray d = Record(DrawSample);
    const auto records = EmfRecords(d);
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records.front().type, EMR_HEADER);
    EXPECT_EQ(records.front().offset, 0);
    EXPECT_EQ(records.front().size, 108u);
    EXPECT_EQ(records.back().type, EMR_EOF);
    // EmfRecords stops silently at a bad size, so it is this sum reaching d.size() that shows the
    // walk went through the whole file.
    EXPECT_EQ(records.back().offset + records.back().size, d.size()) << "the sizes walk exactly to the end";
    EXPECT_EQ(OfType(d, EMR_HEADER).size(), 1u);
    EXPECT_EQ(OfType(d, EMR_EOF).size(), 1u);

    EXPECT_EQ(EmfU32(d, 40), kSignature);
    EXPECT_EQ(EmfU32(d, 44), 0x10000u);
    EXPECT_EQ(EmfU32(d, 48), static_cast<std::uint32_t>(d.size())) << "byte count";
    EXPECT_EQ(EmfU32(d, 52), records.size()) << "record count";
    // The reference size in hundredths of a millimetre: 338 * 100 = 33800 and 270 * 100 = 27000.
    // The fields at 100 and 104 multiply the same millimetres by 1000.
    EXPECT_EQ(RectAt(d, 24), QRect(QPoint(0, 0), QPoint(33800, 27000))) << "frame in 0.01 mm";
    EXPECT_EQ(EmfI32(d, 72), 1280);
    EXPECT_EQ(EmfI32(d, 76), 1024);
    EXPECT_EQ(EmfI32(d, 80), 338);
    EXPECT_EQ(EmfI32(d, 84), 270);
    EXPECT_EQ(EmfU32(d, 100), 338000u) << "micrometres";
    EXPECT_EQ(EmfU32(d, 104), 270000u);
    // the EOF record's last field repeats its size
    EXPECT_EQ(EmfU32(d, records.back().offset + 16), 20u);
}

TEST(EmfDevice, BoundsCoverTheDrawingAndAreEmptyWithoutOne) {
    const QByteArray d = Record([](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(10, 20, 100, 50);
    });
    const QRect bounds = RectAt(d, 8);
    // The outline covers columns 10 to 110 and rows 20 to 70, hence 101 by 51 pixels. The bounds
    // may be larger, but the right edge is held to 112.
    EXPECT_TRUE(bounds.contains(QRect(10, 20, 101, 51)))
        << bounds.left() << "," << bounds.top() << " " << bounds.right() << "," << bounds.bottom();
    EXPECT_LE(bounds.right(), 112);

    const QByteArray empty = Record([](QPainter&) {});
    // With nothing drawn, right and bottom lie one before left and top, the inclusive form of an
    // empty rectangle. Four zeros would claim one pixel.
    EXPECT_EQ(RectAt(empty, 8), QRect(QPoint(0, 0), QPoint(-1, -1)));
    EXPECT_EQ(EmfU32(empty, 48), static_cast<std::uint32_t>(empty.size()));
}

TEST(EmfDevice, ObjectsAreSelectedOnlyWhileAliveAndAllDeletedAtTheEnd) {
    const QByteArray d = Record([](QPainter& p) {
        for (int i = 0; i < 5; ++i) {
            p.setPen(QPen(QColor(i * 40, 0, 0), i + 1));
            p.setBrush(i % 2 ? QBrush(Qt::green) : QBrush(Qt::NoBrush));
            p.drawRect(i * 10, 0, 8, 8);
            p.setFont(QFont("Arial", 8 + i));
            p.drawText(0, 50 + i * 20, "x");
        }
    });
    // Replays the handle table: a create adds the handle, a delete removes it and a select must
    // find it present. A number may come back after its deletion, but not before.
    std::set<std::uint32_t> alive;
    std::uint32_t highest = 0;
    for (const EmfRecordView& r : EmfRecords(d)) {
        const std::uint32_t h = EmfU32(d, r.offset + 8);
        switch (r.type) {
        case EMR_CREATEPEN:
        case EMR_CREATEBRUSHINDIRECT:
        case EMR_EXTCREATEFONTINDIRECTW:
            EXPECT_FALSE(alive.count(h)) << "handle " << h << " reused while alive";
            EXPECT_GT(h, 0u);
            alive.insert(h);
            highest = std::max(highest, h);
            break;
        case EMR_SELECTOBJECT:
            // Stock objects such as the null pen have the top bit set and are not created in the
            // file, so they pass without being in the set.
            EXPECT_TRUE((h & 0x80000000u) || alive.count(h)) << "selects dead handle " << h;
            break;
        case EMR_DELETEOBJECT:
            EXPECT_EQ(alive.erase(h), 1u);
            break;
        }
    }
    EXPECT_TRUE(alive.empty());
    // Handle 0 is reserved for the metafile itself, so the table has one entry more than the
    // highest handle: 4 gives 5. The count is a 16-bit field, and the mask drops the reserved half
    // above it.
    EXPECT_EQ(EmfU32(d, 56) & 0xFFFF, highest + 1) << "handle table size";
}

TEST(EmfDevice, PensCarryStyleWidthAndColour) {
    const struct {
        Qt::PenStyle qt;
        std::uint32_t gdi;
    } cases[] = {{Qt::SolidLine, PS_SOLID},
                 {Qt::DashLine, PS_DASH},
                 {Qt::DotLine, PS_DOT},
                 {Qt::DashDotLine, PS_DASHDOT},
                 {Qt::DashDotDotLine, PS_DASHDOTDOT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gdi);
        const QByteArray d = Record([&](QPainter& p) {
            p.setPen(QPen(QColor(0x12, 0x34, 0x56), 3, c.qt));
            p.drawLine(0, 0, 10, 10);
        });
        const auto pens = OfType(d, EMR_CREATEPEN);
        ASSERT_EQ(pens.size(), 1u);
        EXPECT_EQ(pens[0].size, 28u);
        // The record holds the handle at 8, the style at 12, the width as the x of a point at 16,
        // that point's unused y at 20 and the colour at 24.
        EXPECT_EQ(EmfU32(d, pens[0].offset + 12), c.gdi);
        EXPECT_EQ(EmfI32(d, pens[0].offset + 16), 3);
        // GDI colours are 0x00BBGGRR, so red 0x12 is the lowest byte and blue 0x56 the third.
        EXPECT_EQ(EmfU32(d, pens[0].offset + 24), 0x563412u);
    }
    // no pen: the stock null pen, and a line without pen draws nothing
    const QByteArray d = Record([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawRect(0, 0, 5, 5);
        p.drawLine(0, 0, 10, 10);
    });
    EXPECT_TRUE(OfType(d, EMR_CREATEPEN).empty());
    EXPECT_TRUE(OfType(d, EMR_LINETO).empty());
    bool nullPen = false;
    for (const auto& r : OfType(d, EMR_SELECTOBJECT))
        nullPen |= EmfU32(d, r.offset + 8) == NULL_PEN;
    EXPECT_TRUE(nullPen);
}

// The chart's broken one-pixel lines are custom dash patterns.
TEST(EmfDevice, DashPatternsBecomeTheNearestPenStyle) {
    const struct {
        QVector<qreal> pattern;
        std::uint32_t gdi;
    } cases[] = {{{18, 6}, PS_DASH},
                 {{3, 3}, PS_DOT},
                 {{9, 6, 3, 6}, PS_DASHDOT},
                 {{9, 3, 3, 3, 3, 3}, PS_DASHDOTDOT},
                 {{1, 2, 3, 4, 5, 6, 7, 8}, PS_SOLID}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gdi);
        const QByteArray d = Record([&](QPainter& p) {
            QPen pen(Qt::black, 1);
            // This call turns the pen's style into Qt::CustomDashLine, so the GDI style has to
            // come from the pattern. In these cases two entries give a dash or a dot by their
            // lengths, four and six the dash-dot forms, and eight fall back to solid.
            pen.setDashPattern(c.pattern);
            p.setPen(pen);
            p.drawLine(0, 0, 100, 0);
        });
        const auto pens = OfType(d, EMR_CREATEPEN);
        ASSERT_EQ(pens.size(), 1u);
        EXPECT_EQ(EmfU32(d, pens[0].offset + 12), c.gdi);
    }
}

// Rectangles under a quarter turn (the rotated texts' backgrounds) stay rectangles.
TEST(EmfDevice, QuarterTurnedRectanglesStayRectangles) {
    const QByteArray d = Record([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.translate(100, 200);
        p.rotate(-90);
        // The turn by -90 sends a local (x, y) to (y, -x). So x from -10 to 10 becomes y from 190
        // to 210, and y from 0 to 13 becomes x from 100 to 113; the stored right and bottom are
        // one more, 114 and 211.
        p.drawRect(QRectF(-10, 0, 20, 13));
        p.rotate(30);
        p.drawRect(QRectF(0, 0, 10, 10));
    });
    const auto rects = OfType(d, EMR_RECTANGLE);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(RectAt(d, rects[0].offset + 8), QRect(QPoint(100, 190), QPoint(114, 211)));
    EXPECT_EQ(OfType(d, EMR_POLYGON16).size(), 1u) << "any other angle: a polygon";
}

TEST(EmfDevice, SolidAndHollowBrushes) {
    const QByteArray d = Record([](QPainter& p) {
        p.setBrush(QColor(255, 0, 0));
        p.drawRect(0, 0, 10, 10);
        p.setBrush(Qt::NoBrush);
        p.drawRect(20, 0, 10, 10);
    });
    const auto brushes = OfType(d, EMR_CREATEBRUSHINDIRECT);
    ASSERT_EQ(brushes.size(), 1u);
    EXPECT_EQ(EmfU32(d, brushes[0].offset + 12), BS_SOLID);
    EXPECT_EQ(EmfU32(d, brushes[0].offset + 16), 0x0000FFu);

    // the brush selected at each rectangle: the created one, then the null brush
    std::vector<std::uint32_t> atRectangle;
    std::uint32_t brush = 0;
    // Keeps the last brush selected. Pens and fonts go through the same select record, so only the
    // null brush and the one created handle are let through.
    for (const EmfRecordView& r : EmfRecords(d)) {
        const std::uint32_t h = EmfU32(d, r.offset + 8);
        if (r.type == EMR_SELECTOBJECT && (h == NULL_BRUSH || h == EmfU32(d, brushes[0].offset + 8)))
            brush = h;
        if (r.type == EMR_RECTANGLE) atRectangle.push_back(brush);
    }
    ASSERT_EQ(atRectangle.size(), 2u);
    EXPECT_EQ(atRectangle[0], EmfU32(d, brushes[0].offset + 8));
    EXPECT_EQ(atRectangle[1], NULL_BRUSH);
}

TEST(EmfDevice, LinesRectanglesAndPolylinesKeepTheirPixels) {
    const QByteArray d = Record([](QPainter& p) {
        p.drawLine(1, 2, 30, 40);
        p.drawRect(10, 20, 100, 50);
        p.translate(5, 5);
        p.drawPolyline(QPolygon({QPoint(0, 0), QPoint(10, 3), QPoint(20, -4)}));
        p.drawPolyline(QPolygon({QPoint(0, 0), QPoint(40000, 3)}));
    });
    const auto move = OfType(d, EMR_MOVETOEX);
    const auto line = OfType(d, EMR_LINETO);
    // The one move and one line belong to drawLine; the polylines must not be broken up into such
    // records.
    ASSERT_EQ(move.size(), 1u);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(QPoint(EmfI32(d, move[0].offset + 8), EmfI32(d, move[0].offset + 12)), QPoint(1, 2));
    EXPECT_EQ(QPoint(EmfI32(d, line[0].offset + 8), EmfI32(d, line[0].offset + 12)), QPoint(30, 40));

    // QPainter's outline covers x..x+w; a GDI rectangle stops before its right edge
    const auto rect = OfType(d, EMR_RECTANGLE);
    ASSERT_EQ(rect.size(), 1u);
    EXPECT_EQ(RectAt(d, rect[0].offset + 8), QRect(QPoint(10, 20), QPoint(111, 71)));

    const auto poly16 = OfType(d, EMR_POLYLINE16);
    ASSERT_EQ(poly16.size(), 1u);
    const qsizetype at = poly16[0].offset;
    ASSERT_EQ(EmfU32(d, at + 24), 3u);
    // Reads four bytes, keeps the low two and sign-extends them. The points start at 28, after the
    // bounds at 8 and the count at 24, and take four bytes each.
    const auto s16 = [&](qsizetype o) { return static_cast<std::int16_t>(EmfU32(d, o) & 0xFFFF); };
    EXPECT_EQ(QPoint(s16(at + 28), s16(at + 30)), QPoint(5, 5));
    EXPECT_EQ(QPoint(s16(at + 32), s16(at + 34)), QPoint(15, 8));
    EXPECT_EQ(QPoint(s16(at + 36), s16(at + 38)), QPoint(25, 1));
    EXPECT_TRUE(RectAt(d, at + 8).contains(QRect(QPoint(5, 1), QPoint(25, 8))));

    // coordinates beyond 16 bits use the 32-bit record
    const auto poly32 = OfType(d, EMR_POLYLINE);
    ASSERT_EQ(poly32.size(), 1u);
    // 40000 + 5 exceeds 32767, the largest signed 16-bit value. Points here take 8 bytes, so the
    // second x is at 28 + 8 = 36.
    EXPECT_EQ(EmfI32(d, poly32[0].offset + 36), 40005);
}

TEST(EmfDevice, CoordinatesFarOutsideAreHeldToTheRecordRange) {
    const QByteArray d = Record([](QPainter& p) {
        // 1e12 does not fit a 32-bit integer, and a plain conversion would be undefined; the
        // device holds such values at plus or minus 2^30.
        p.drawLine(QPointF(0, 0), QPointF(1e12, -1e12));
        p.drawPolyline(QPolygonF({QPointF(0, 0), QPointF(std::nan(""), 5), QPointF(3e9, 1)}));
    });
    const auto records = EmfRecords(d);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().offset + records.back().size, d.size());
    const auto line = OfType(d, EMR_LINETO);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(QPoint(EmfI32(d, line[0].offset + 8), EmfI32(d, line[0].offset + 12)),
              QPoint(1 << 30, -(1 << 30)));
    const auto poly = OfType(d, EMR_POLYLINE);
    ASSERT_EQ(poly.size(), 1u);
    // The NaN becomes 0 while the valid y beside it stays 5. The third point's 3e9 is held to
    // 2^30, which is still too large for the 16-bit record.
    EXPECT_EQ(QPoint(EmfI32(d, poly[0].offset + 36), EmfI32(d, poly[0].offset + 40)), QPoint(0, 5));
    EXPECT_EQ(EmfI32(d, poly[0].offset + 44), 1 << 30);
}

TEST(EmfDevice, TextIsUtf16WithFontHeightEscapementAndColour) {
    const QString up = QStringLiteral("|Z| [Ohm]");
    const QString down = QString::fromUtf8("theta [\xc2\xb0]");
    const QByteArray d = Record([&](QPainter& p) {
        p.setFont(QFont("Arial", 10));
        p.setPen(QColor(0, 128, 0));
        p.drawText(QPointF(100, 50), "Frequency [kHz]");
        // Saving and restoring keeps the first rotation out of the second, so both translations
        // start from the same origin.
        p.save();
        p.translate(20, 200);
        p.rotate(-90);
        p.drawText(QPointF(0, 0), up);
        p.restore();
        p.translate(600, 200);
        p.rotate(90);
        p.drawText(QPointF(0, 0), down);
    });
    const auto texts = OfType(d, EMR_EXTTEXTOUTW);
    const auto fonts = OfType(d, EMR_EXTCREATEFONTINDIRECTW);
    ASSERT_EQ(texts.size(), 3u);
    // Escapement is part of the GDI font, so three directions need three fonts although the QFont
    // stays the same. Equal counts let text i be checked against font i.
    ASSERT_EQ(fonts.size(), 3u);

    const struct {
        QString text;
        QPoint reference;
        int escapement;
    } expected[] = {
        {"Frequency [kHz]", QPoint(100, 50), 0}, {up, QPoint(20, 200), 900}, {down, QPoint(600, 200), 2700}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const EmfRecordView& t = texts[static_cast<std::size_t>(i)];
        const EmfRecordView& f = fonts[static_cast<std::size_t>(i)];
        EXPECT_EQ(EmfText(d, t), expected[i].text);
        EXPECT_EQ(QPoint(EmfI32(d, t.offset + 36), EmfI32(d, t.offset + 40)), expected[i].reference);
        EXPECT_EQ(EmfU32(d, t.offset + 48), 76u) << "string offset";
        // The string starts at 76, so the 9 UTF-16 units of the second text end at 94 and need two
        // bytes of padding before the spacing array. That array has four bytes per unit and must
        // end inside the record.
        EXPECT_EQ(EmfU32(d, t.offset + 72) % 4, 0u) << "aligned spacing array";
        EXPECT_LE(EmfU32(d, t.offset + 72) + 4 * expected[i].text.size(), t.size);
        // 10 * 96 / 72 is 13.33, rounded to 13. The minus sign makes GDI take it as character
        // height, not cell height.
        EXPECT_EQ(EmfI32(d, f.offset + 12), -13) << "10 points at 96 dpi";
        // Escapement counts tenths of a degree anticlockwise, while a positive Qt rotation is
        // clockwise: -90 gives 900 and +90 gives 2700.
        EXPECT_EQ(EmfI32(d, f.offset + 20), expected[i].escapement);
        EXPECT_EQ(EmfI32(d, f.offset + 24), expected[i].escapement) << "orientation";
        EXPECT_EQ(EmfI32(d, f.offset + 28), 400) << "normal weight";
        QString face;
        for (int c = 0; c < 32 && EmfU32(d, f.offset + 40 + 2 * c) % 0x10000; ++c)
            face.push_back(QChar(static_cast<char16_t>(EmfU32(d, f.offset + 40 + 2 * c) & 0xFFFF)));
        EXPECT_EQ(face, "Arial");
    }
    const auto colours = OfType(d, EMR_SETTEXTCOLOR);
    ASSERT_EQ(colours.size(), 1u);
    EXPECT_EQ(EmfU32(d, colours[0].offset + 8), 0x008000u);
    const auto align = OfType(d, EMR_SETTEXTALIGN);
    ASSERT_EQ(align.size(), 1u);
    EXPECT_EQ(EmfU32(d, align[0].offset + 8), TA_BASELINE);
}

TEST(EmfDevice, TextOfSeveralScriptsComesInPiecesAlongTheBaseline) {
    const QString text = QString::fromUtf8("|Z| [\xce\xa9]");
    const QByteArray d = Record([&](QPainter& p) {
        p.setFont(QFont("Arial", 10));
        p.drawText(QPointF(20, 200), text);
    });
    QString joined;
    int lastX = 0;
    // The number of pieces is left open. Joined in file order they must restore the string, and
    // they must share the baseline y of 200 without stepping back in x.
    for (const EmfRecordView& t : OfType(d, EMR_EXTTEXTOUTW)) {
        joined += EmfText(d, t);
        EXPECT_EQ(EmfI32(d, t.offset + 40), 200);
        EXPECT_GE(EmfI32(d, t.offset + 36), lastX);
        lastX = EmfI32(d, t.offset + 36);
    }
    EXPECT_EQ(joined, text);
}

TEST(EmfDevice, FontsFollowTheDeviceResolution) {
    const EmfReference hiDpi{QSize(2000, 1000), QSize(423, 212), 120, 120};
    EmfDevice device(hiDpi);
    EXPECT_EQ(device.logicalDpiY(), 120);
    EXPECT_EQ(device.width(), 2000);
    const QByteArray d = Record(
        [](QPainter& p) {
            p.setFont(QFont("Arial", 12));
            p.drawText(10, 10, "a");
        },
        hiDpi);
    const auto fonts = OfType(d, EMR_EXTCREATEFONTINDIRECTW);
    ASSERT_EQ(fonts.size(), 1u);
    // 12 * 120 / 72 = 20, where 96 dpi would give 16.
    EXPECT_EQ(EmfI32(d, fonts[0].offset + 12), -20) << "12 points at 120 dpi";
}

TEST(EmfDevice, OpaqueTextBackgroundIsFilledBehindTheText) {
    const QByteArray d = Record([](QPainter& p) {
        p.setFont(QFont("Arial", 10));
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(QColor(255, 255, 0));
        p.drawText(QPointF(10, 30), "0.5");
    });
    // a yellow rectangle comes before the text
    bool yellowBrush = false, filled = false;
    // Order decides here: a rectangle counts only after the yellow brush was created and before
    // the first text, where the loop stops.
    for (const EmfRecordView& r : EmfRecords(d)) {
        if (r.type == EMR_CREATEBRUSHINDIRECT && EmfU32(d, r.offset + 16) == 0x00FFFFu) yellowBrush = true;
        if (r.type == EMR_RECTANGLE && yellowBrush) filled = true;
        if (r.type == EMR_EXTTEXTOUTW) break;
    }
    EXPECT_TRUE(filled);
}

TEST(EmfDevice, ScreenReferenceMatchesThePrimaryScreen) {
    const EmfReference ref = EmfReference::Screen();
    EXPECT_GT(ref.pixels.width(), 0);
    EXPECT_GT(ref.millimetres.width(), 0);
    EXPECT_GT(ref.dpiY, 0);
    EmfDevice device;
    EXPECT_EQ(device.width(), ref.pixels.width());
    EXPECT_EQ(device.widthMM(), ref.millimetres.width());
}

} // namespace
