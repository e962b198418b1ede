/*
 * Builds a single metafile record as a growing byte array. The constructor writes the type and a
 * zero placeholder for the size, the chained appenders add little-endian fields in call order, and
 * finish() fills in the size.
 */
#include "chart/emf/emfrecord.h"

#include <QtEndian>
#include <cstring>

namespace emf {

Record::Record(std::uint32_t type) {
    u32(type);
    u32(0);
}

Record& Record::u8(std::uint8_t v) {
    data_.append(static_cast<char>(v));
    return *this;
}

Record& Record::u16(std::uint16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    data_.append(b, 2);
    return *this;
}

Record& Record::u32(std::uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    data_.append(b, 4);
    return *this;
}

Record& Record::f32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(bits);
}

Record& Record::rect(const QRect& r) {
    return i32(r.left()).i32(r.top()).i32(r.right()).i32(r.bottom());
}

Record& Record::utf16(const QString& text, int bytes) {
    for (QChar c : text)
        u16(c.unicode());
    // A text longer than `bytes` makes this count negative; zeros() then adds nothing and the text
    // stays whole.
    return zeros(bytes - 2 * static_cast<int>(text.size()));
}

Record& Record::zeros(int count) {
    if (count > 0) data_.append(count, '\0');
    return *this;
}

Record& Record::bytes(const QByteArray& data) {
    data_.append(data);
    return *this;
}

QByteArray Record::finish() {
    zeros((4 - data_.size() % 4) % 4);
    // The size sits at offset 4, after the type, and includes the padding: 10 bytes of content are
    // stored and counted as 12.
    qToLittleEndian(static_cast<std::uint32_t>(data_.size()), data_.data() + 4);
    return data_;
}

std::uint32_t ReadU32(const QByteArray& data, qsizetype offset) {
    if (offset < 0 || offset + 4 > data.size()) return 0;
    return qFromLittleEndian<std::uint32_t>(data.constData() + offset);
}

} // namespace emf
