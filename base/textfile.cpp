#include "base/textfile.h"

#include "base/errors.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cerrno>

namespace {

// Unicode values of the bytes 0x80..0x9F; 0 marks the five unused ones.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char EncodeChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    // the five unused bytes were read as the C1 controls of the same value
    if (c < 0xA0 && kHigh[c - 0x80] == 0) return static_cast<char>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c && c != 0) return static_cast<char>(0x80 + i);
    return '?';
}

[[noreturn]] void Fail(const QFileDevice& f, const QString& fileName) {
    throw EInOutError(static_cast<int>(f.error()),
                      (f.errorString() + QStringLiteral(": ") + fileName).toStdString());
}

// Bytes from before and after a change are no file's contents.
[[noreturn]] void Changed(const QString& fileName) {
    throw EInOutError(EIO, ("The file changed while it was read: " + fileName).toStdString());
}

} // namespace

QByteArray ToWin1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out.push_back(EncodeChar(c.unicode()));
    return out;
}

QString FromWin1252(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        // unused bytes map to the C1 control of the same value, as Windows does
        const char16_t c = (u >= 0x80 && u < 0xA0 && kHigh[u - 0x80]) ? kHigh[u - 0x80] : u;
        out.push_back(QChar(c));
    }
    return out;
}

QStringList SplitWin1252Lines(QByteArrayView bytes) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        lines.push_back(FromWin1252(bytes.sliced(start, i - start)));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines.push_back(FromWin1252(bytes.sliced(start)));
    return lines;
}

QStringList ReadTextLines(const QString& fileName) {
    return SplitWin1252Lines(ReadFileBytes(fileName));
}

QByteArray ReadFileBytes(const QString& fileName) {
    return WholeFileReader(fileName).Read();
}

WholeFileReader::WholeFileReader(const QString& fileName) : file_(fileName) {
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) Fail(file_, fileName);
    size_ = file_.size();
}

QByteArray WholeFileReader::Read() {
    const QString& fileName = file_.fileName();
    if (size_ <= 0) { // empty, or a file whose size the system does not know
        QByteArray bytes = file_.readAll();
        if (file_.error() != QFileDevice::NoError) Fail(file_, fileName);
        return bytes;
    }
    // One read of the whole file. A file cut short or grown meanwhile is
    // refused: its bytes are from two different files.
    QByteArray bytes(size_, Qt::Uninitialized);
    const qint64 got = file_.read(bytes.data(), size_);
    if (got < 0) Fail(file_, fileName);
    if (got != size_ || file_.size() != size_) Changed(fileName);
    return bytes;
}

void WholeFileReader::ReadParts(qsizetype partSize, const std::function<bool(QByteArrayView)>& use) {
    QByteArray buffer(partSize, Qt::Uninitialized);
    qint64 total = 0;
    while (size_ <= 0 || total < size_) {
        const qint64 want = size_ > 0 ? std::min<qint64>(partSize, size_ - total) : partSize;
        const qint64 got = file_.read(buffer.data(), want);
        if (got < 0) Fail(file_, file_.fileName());
        if (got == 0) break;
        total += got;
        if (!use(QByteArrayView(buffer.constData(), got))) return;
    }
    if (size_ > 0 && (total != size_ || file_.size() != size_)) Changed(file_.fileName());
}

void WriteTextLines(const QString& fileName, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += ToWin1252(line) + "\r\n";
    WriteFileBytes(fileName, bytes);
}

void WriteFileBytes(const QString& fileName, QByteArrayView bytes) {
    bool done = false;
    WriteFileParts(fileName, [&]() -> QByteArrayView {
        if (done) return {};
        done = true;
        return bytes;
    });
}

void WriteAll(QFileDevice& f, QByteArrayView bytes, const QString& fileName) {
    const char* data = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        // a write cut short (a full disk, a size limit) is repeated for the
        // rest, whose failure then carries the system's reason
        const qint64 done = f.write(data, left);
        if (done <= 0) Fail(f, fileName);
        data += done;
        left -= done;
    }
}

void WriteFileParts(const QString& fileName, const std::function<QByteArrayView()>& next) {
    // Unbuffered, so that every failure is seen at its write with its reason,
    // and none is left for commit(), which renames also after a failed flush.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) Fail(f, fileName);
    for (QByteArrayView part = next(); !part.isEmpty(); part = next())
        WriteAll(f, part, fileName);
    if (!f.commit()) Fail(f, fileName);
}
