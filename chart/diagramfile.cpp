/*
 * Converts a ChartModel to and from its binary diagram form, on files or on bytes in memory. Write
 * and Read walk the same fields in the same order, and nothing in the data marks where a field
 * begins, so a change to one needs the matching change to the other. The point counts in the fixed
 * part decide which series have a section. Writer gathers the small fields in a buffer and Reader
 * serves them from one, while both move points in bulk. Device failures and early ends surface as
 * EInOutError.
 */
#include "chart/diagramfile.h"

#include "base/errors.h"
#include "base/textfile.h"
#include "chart/chartmodel.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace diagram {
namespace {

// The run-time error number of a read past the end of a file.
constexpr int kReadBeyondEnd = 100;
// Reads go through a buffer of at most this size (smaller for small files),
// writes through one of about this size.
constexpr qsizetype kChunk = 1 << 20;
// Must hold the longest single field, a comment line of 1 + 200 bytes; with less room Fill could
// never satisfy the request and would report the end of the data.
constexpr qsizetype kMinChunk = 4096;

// The code is the file's own error number for a QFileDevice and 0 for other devices, such as a
// QBuffer.
[[noreturn]] void FailDevice(const QIODevice& device, const QString& fileName) {
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    const int code = file ? static_cast<int>(file->error()) : 0;
    throw EInOutError(code, (device.errorString() + QStringLiteral(": ") + fileName).toStdString());
}

// Reads fields through a window on the device: the unread bytes are those from pos_ up to size_ in
// buffer_.
class Reader {
  public:
    // BytesLeft already uses in_, size_ and pos_ here, so those must stay declared before
    // capacity_, and capacity_ before buffer_. A 600-byte file gets a 4096-byte buffer, a file of
    // 3 MiB one of 1 MiB.
    Reader(QIODevice& in, const QString& fileName)
        : in_(in), fileName_(fileName),
          capacity_(std::clamp<qsizetype>(static_cast<qsizetype>(BytesLeft()), kMinChunk, kChunk)),
          buffer_(std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(capacity_))) {}

    std::uint8_t U8() { return static_cast<std::uint8_t>(*Take(1)); }
    bool Bool() { return U8() != 0; }
    std::uint32_t U32() { return qFromLittleEndian<std::uint32_t>(Take(4)); }
    std::int32_t I32() { return qFromLittleEndian<std::int32_t>(Take(4)); }
    double F64() { return std::bit_cast<double>(qFromLittleEndian<std::uint64_t>(Take(8))); }

    // string[max]: a length byte and `max` bytes; a length above `max` reads as `max`.
    QString ShortString(int max) {
        // Takes the whole slot whatever the length byte says, so the next field starts at the
        // right place: a title uses 81 bytes even when it is empty.
        const char* b = Take(max + 1);
        const int length = std::min<int>(static_cast<std::uint8_t>(b[0]), max);
        return FromWin1252(QByteArrayView(b + 1, length));
    }

    // Appends `count` points, as many as the data holds before it ends.
    void Points(TFastPointList& points, std::int32_t count) {
        // Bounds the reservation by the data present: a count of 2,000,000,000 with 160 bytes left
        // reserves room for 10 more points. The count must be positive, which Read checks.
        points.reserve(points.size() +
                       std::min<std::size_t>(static_cast<std::size_t>(count), BytesLeft() / kPointSize));
        std::int64_t left = count;
        while (left > 0) {
            if (Available() < kPointSize && !Fill(kPointSize)) EndOfFile();
            // Takes only whole points: with 40 bytes buffered, two are decoded and the remaining 8
            // bytes wait for Fill to move them to the front and complete them.
            const qsizetype n = std::min<qsizetype>(left, Available() / kPointSize);
            const char* p = buffer_.get() + pos_;
            for (qsizetype i = 0; i < n; ++i, p += kPointSize)
                points.Append(std::bit_cast<double>(qFromLittleEndian<std::uint64_t>(p)),
                              std::bit_cast<double>(qFromLittleEndian<std::uint64_t>(p + 8)));
            pos_ += n * kPointSize;
            left -= n;
        }
    }

  private:
    qsizetype Available() const { return size_ - pos_; }

    // Bytes still to come: buffered ones and the rest of a file of known size.
    std::size_t BytesLeft() const {
        // A sequential device has no known size, so only its buffered bytes count.
        qint64 rest = Available();
        if (!in_.isSequential()) rest += std::max<qint64>(0, in_.size() - in_.pos());
        return static_cast<std::size_t>(rest);
    }

    // The pointer is good only until the next Take, which may refill the buffer and move its
    // contents. n must not exceed capacity_.
    const char* Take(qsizetype n) {
        if (Available() < n && !Fill(n)) EndOfFile();
        const char* p = buffer_.get() + pos_;
        pos_ += n;
        return p;
    }

    // Tops the buffer up to at least `want` bytes; false when the data ends first.
    bool Fill(qsizetype want) {
        // Moves the unread tail to the front to make room behind it; the ranges can overlap, hence
        // memmove.
        std::memmove(buffer_.get(), buffer_.get() + pos_, static_cast<std::size_t>(Available()));
        size_ -= pos_;
        pos_ = 0;
        while (size_ < want) {
            // Asks for as much as fits, not just for `want`, so that many small fields share one
            // read. The loop covers devices that deliver less than asked.
            const qint64 got = in_.read(buffer_.get() + size_, capacity_ - size_);
            if (got < 0) FailDevice(in_, fileName_);
            if (got == 0) return false;
            size_ += got;
        }
        return true;
    }

    [[noreturn]] void EndOfFile() const {
        throw EInOutError(kReadBeyondEnd, ("Read beyond end of file: " + fileName_).toStdString());
    }

    QIODevice& in_;
    QString fileName_;
    qsizetype size_ = 0; // bytes in the buffer
    qsizetype pos_ = 0;  // the next one to read
    qsizetype capacity_; // at least the longest field
    std::unique_ptr<char[]> buffer_;
};

// Collects fields in buffer_ and passes them on in Flush. There is no flush on destruction, so the
// last fields are lost unless the caller flushes.
class Writer {
  public:
    Writer(QIODevice& out, const QString& fileName) : out_(out), fileName_(fileName) {}

    void U8(std::uint8_t v) { buffer_.append(static_cast<char>(v)); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void U32(std::uint32_t v) { Put(v); }
    void I32(std::int32_t v) { Put(v); }
    void F64(double v) { Put(std::bit_cast<std::uint64_t>(v)); }

    // string[max]: length byte, text cut to `max` bytes, zeros up to `max`.
    void ShortString(const QString& text, int max) {
        // Cuts after the conversion, because `max` counts bytes of the file's encoding. It must
        // stay below 256 to fit the length byte.
        const QByteArray bytes = ToWin1252(text).left(max);
        U8(static_cast<std::uint8_t>(bytes.size()));
        buffer_.append(bytes);
        buffer_.append(max - bytes.size(), '\0');
    }

    void Points(const TFastPointList& points) {
        if constexpr (std::endian::native == std::endian::little) {
            // The points go straight from memory to the device, past the buffer, so the fields
            // before them must be written first or they would land behind the points. On a
            // little-endian machine the array already has the file's layout.
            Flush();
            Raw(reinterpret_cast<const char*>(points.data()),
                static_cast<qint64>(points.size()) * kPointSize);
        } else {
            for (const TFastPoint& p : points) {
                F64(p.X);
                F64(p.Y);
                if (buffer_.size() >= kChunk) Flush();
            }
        }
    }

    void Flush() {
        Raw(buffer_.constData(), buffer_.size());
        buffer_.clear();
    }

  private:
    template <typename T> void Put(T v) {
        char b[sizeof v];
        qToLittleEndian(v, b);
        buffer_.append(b, sizeof v);
    }

    void Raw(const char* data, qint64 size) {
        while (size > 0) {
            const qint64 done = out_.write(data, size);
            // A write that makes no progress counts as a failure too; otherwise the loop would
            // never end.
            if (done <= 0) FailDevice(out_, fileName_);
            data += done;
            size -= done;
        }
    }

    QIODevice& out_;
    QString fileName_;
    QByteArray buffer_;
};

// Writes 81 bytes of title, two doubles, five flags and a colour: 81 + 16 + 5 + 4 = 106 bytes. The
// working values are left out, since each render computes them.
void WriteAxis(Writer& w, const tfastaxis& a) {
    w.ShortString(a.Title, kTitleLength);
    w.F64(a.Min);
    w.F64(a.Max);
    w.Bool(a.Log);
    w.Bool(a.Autoscale);
    w.Bool(a.Grid);
    w.Bool(a.Centered);
    w.Bool(a.Visible);
    w.U32(a.TitleColor);
}

void ReadAxis(Reader& r, tfastaxis& a) {
    a.Title = r.ShortString(kTitleLength);
    a.Min = r.F64();
    a.Max = r.F64();
    a.Log = r.Bool();
    a.Autoscale = r.Bool();
    a.Grid = r.Bool();
    a.Centered = r.Bool();
    a.Visible = r.Bool();
    a.TitleColor = r.U32();
}

} // namespace

void Write(const ChartModel& chart, QIODevice& out, const QString& fileName) {
    Writer w(out, fileName);
    // The fields up to the first axis take 7 + 81 + 1 + 12 + 4 = 105 bytes; with three axes (318)
    // and 25 counts (100) that makes 523.
    w.ShortString(chart.FormatTag, kTagLength);
    w.ShortString(chart.Title, kTitleLength);
    w.Bool(chart.ShowPoints);
    w.U32(chart.BackgroundColor);
    w.U32(chart.LineColor);
    w.U32(chart.GridColor);
    w.I32(chart.TitleFontSize);
    WriteAxis(w, chart.XAxis);
    WriteAxis(w, chart.YAxis);
    WriteAxis(w, chart.Y2Axis);
    for (int n = 1; n <= kSeriesCount; ++n)
        w.I32(chart.Series[n].Points.Count());

    for (int n = 1; n <= kSeriesCount; ++n) {
        const TFastSeries& s = chart.Series[n];
        // A series without points has no section, so its colour, style and visibility are not
        // saved.
        if (s.Points.empty()) continue;
        w.Bool(s.Visible);
        w.I32(s.Axis);
        w.U32(s.Color);
        w.U8(s.Style);
        w.I32(s.Width);
        // the file's order of the extents
        for (double v : {s.XMax, s.XMin, s.YMax, s.YMin, s.XMinPos, s.YMinPos})
            w.F64(v);
        w.Points(s.Points);
    }

    w.I32(static_cast<std::int32_t>(chart.Comments.size()));
    for (const QString& line : chart.Comments)
        w.ShortString(line, kCommentLength);
    // Sends the comment lines and any other fields still in the buffer; must stay the last step.
    w.Flush();
}

void Read(ChartModel& chart, QIODevice& in, const QString& fileName) {
    Reader r(in, fileName);
    chart.FormatTag = r.ShortString(kTagLength);
    chart.Title = r.ShortString(kTitleLength);
    chart.ShowPoints = r.Bool();
    chart.BackgroundColor = r.U32();
    chart.LineColor = r.U32();
    chart.GridColor = r.U32();
    chart.TitleFontSize = r.I32();
    ReadAxis(r, chart.XAxis);
    ReadAxis(r, chart.YAxis);
    ReadAxis(r, chart.Y2Axis);
    std::int32_t counts[kSeriesCount];
    for (std::int32_t& c : counts)
        c = r.I32();

    for (int n = 1; n <= kSeriesCount; ++n) {
        // Must skip the same series that Write does; a negative count is treated as empty.
        if (counts[n - 1] <= 0) continue;
        TFastSeries& s = chart.Series[n];
        s.Visible = r.Bool();
        s.Axis = r.I32();
        s.Color = r.U32();
        s.Style = r.U8();
        s.Width = r.I32();
        for (double* v : {&s.XMax, &s.XMin, &s.YMax, &s.YMin, &s.XMinPos, &s.YMinPos})
            *v = r.F64();
        r.Points(s.Points, counts[n - 1]);
    }

    // A zero or negative count reads no lines; one that is too large ends in the read-beyond-end
    // error.
    const std::int32_t lines = r.I32();
    for (std::int32_t i = 0; i < lines; ++i)
        chart.Comments.append(r.ShortString(kCommentLength));
}

QByteArray ToBytes(const ChartModel& chart, const QString& name) {
    // room for the points (two doubles each) and the header at once: grown
    // step by step, the buffer was copied over and over
    qsizetype points = 0;
    for (int n = 1; n <= kSeriesCount; ++n)
        points += static_cast<qsizetype>(chart.Series[n].Points.size());
    QByteArray bytes;
    // The 4096 bytes cover the fixed part and 25 section headers, 523 + 25 x 62 = 2073, and leave
    // about 2000 for comment lines.
    bytes.reserve(points * kPointSize + 4096);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Write(chart, buffer, name);
    buffer.close();
    return bytes;
}

void FromBytes(ChartModel& chart, const QByteArray& bytes, const QString& name) {
    // Read appends to the point lists, so old points would stay in front of the new ones.
    chart.ClearAll();
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    Read(chart, in, name);
}

} // namespace diagram

void ChartModel::SaveToFile(const QString& FileName) const {
    // Unbuffered, and flushed before the commit: QSaveFile renames the
    // temporary file even when the flush inside commit() fails.
    QSaveFile file(FileName);
    // If anything below throws, the QSaveFile is destroyed uncommitted and an existing target file
    // keeps its contents.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) diagram::FailDevice(file, FileName);
    diagram::Write(*this, file, FileName);
    if (!file.flush() || !file.commit()) diagram::FailDevice(file, FileName);
}

void ChartModel::LoadFromFile(const QString& FileName) {
    // Runs before the file is opened, so a file that cannot be opened still leaves the series
    // empty.
    ClearAll();
    // The chart shows whatever was read, also after a failure.
    struct RepaintLater {
        ChartModel* chart;
        ~RepaintLater() { chart->NotifyChanged(); }
    } repaint{this};
    QFile file(FileName);
    // Reader has its own buffer, so the file needs none.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) diagram::FailDevice(file, FileName);
    diagram::Read(*this, file, FileName);
}
