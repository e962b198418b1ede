#pragma once
// Walks the records of an enhanced metafile for the tests.

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <vector>

struct EmfRecordView {
    std::uint32_t type = 0;
    qsizetype offset = 0;
    std::uint32_t size = 0;
};

inline std::uint32_t EmfU32(const QByteArray& d, qsizetype at) {
    return at >= 0 && at + 4 <= d.size() ? qFromLittleEndian<std::uint32_t>(d.constData() + at) : 0;
}

inline std::int32_t EmfI32(const QByteArray& d, qsizetype at) {
    return static_cast<std::int32_t>(EmfU32(d, at));
}

// The records in file order; stops at a size that is not a positive multiple
// of four or leaves the data (the caller checks the walk ended at the end).
inline std::vector<EmfRecordView> EmfRecords(const QByteArray& d) {
    std::vector<EmfRecordView> out;
    qsizetype at = 0;
    while (at + 8 <= d.size()) {
        const std::uint32_t size = EmfU32(d, at + 4);
        if (size < 8 || size % 4 != 0 || at + size > d.size()) break;
        out.push_back({EmfU32(d, at), at, size});
        at += size;
    }
    return out;
}

// The UTF-16 string of an EMR_EXTTEXTOUTW record.
inline QString EmfText(const QByteArray& d, const EmfRecordView& r) {
    const std::uint32_t chars = EmfU32(d, r.offset + 44);
    const std::uint32_t off = EmfU32(d, r.offset + 48);
    QString s;
    for (std::uint32_t i = 0; i < chars; ++i)
        s.push_back(QChar(qFromLittleEndian<char16_t>(d.constData() + r.offset + off + 2 * i)));
    return s;
}
