#pragma once
// Building blocks of an enhanced metafile: record type numbers, stock objects
// and a little-endian record builder.

#include <QByteArray>
#include <QRect>
#include <QString>
#include <cstdint>

namespace emf {

enum RecordType : std::uint32_t {
    EMR_HEADER = 1,
    EMR_POLYLINE = 4,
    EMR_POLYGON = 3,
    EMR_EOF = 14,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETBKMODE = 18,
    EMR_SETROP2 = 20,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_MOVETOEX = 27,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_LINETO = 54,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
};

// Objects every device context has; selecting them needs no creation record.
enum StockObject : std::uint32_t {
    WHITE_BRUSH = 0x80000000,
    NULL_BRUSH = 0x80000005,
    BLACK_PEN = 0x80000007,
    NULL_PEN = 0x80000008,
    DEVICE_DEFAULT_FONT = 0x8000000E,
};

enum PenStyle : std::uint32_t {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
};

enum BrushStyle : std::uint32_t { BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2 };
enum HatchStyle : std::uint32_t {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};

enum BackgroundMode : std::uint32_t { TRANSPARENT = 1, OPAQUE = 2 };
enum PolyFillMode : std::uint32_t { ALTERNATE = 1, WINDING = 2 };
enum BinaryRasterOp : std::uint32_t { R2_XORPEN = 7, R2_COPYPEN = 13 };
enum TextAlign : std::uint32_t {
    TA_NOUPDATECP = 0,
    TA_LEFT = 0,
    TA_TOP = 0,
    TA_CENTER = 6,
    TA_BASELINE = 24
};

constexpr std::uint32_t kSignature = 0x464D4520; // " EMF"
constexpr std::uint32_t kVersion = 0x00010000;
constexpr int kHeaderSize = 108; // header with both extensions
constexpr int kLogFontSize = 92; // LogFont with a 32-character face name
constexpr int kLogFontPanoseSize = 320;

// One record: type and size first, the size filled in by finish().
class Record {
  public:
    explicit Record(std::uint32_t type);
    Record& u8(std::uint8_t v);
    Record& u16(std::uint16_t v);
    Record& u32(std::uint32_t v);
    Record& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
    Record& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Record& f32(float v);
    // Inclusive rectangle as four 32-bit integers left, top, right, bottom.
    Record& rect(const QRect& r);
    // UTF-16LE code units, then zero bytes up to `bytes` (at least the text).
    Record& utf16(const QString& text, int bytes);
    Record& zeros(int count);
    Record& bytes(const QByteArray& data);
    int size() const { return static_cast<int>(data_.size()); }
    // Pads to a multiple of four bytes, writes the size and returns the bytes.
    QByteArray finish();

  private:
    QByteArray data_;
};

// Colour as a ColorRef: 0x00BBGGRR.
constexpr std::uint32_t ColorRef(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b) << 16;
}

// Reads back a little-endian 32-bit value at `offset`; 0 outside the data.
std::uint32_t ReadU32(const QByteArray& data, qsizetype offset);

} // namespace emf
