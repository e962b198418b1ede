// Feeds arbitrary bytes as a protocol file to the protocol loader. Nothing may
// crash; files of 30 KiB and more are refused, smaller ones give their lines,
// and saving what was loaded and loading it again gives the same text (or
// is refused when the saved file has grown to the limit).
// An input starting with a byte below 16 is padded to 31736 bytes and more,
// so that the size limit is crossed.
#include "base/textfile.h"
#include "records/protocol.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype kPaddedSize = 31736;

void Put(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    static const QString loaded = dir.filePath("loaded.txt");
    static const QString saved = dir.filePath("saved.txt");
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!bytes.isEmpty() && static_cast<unsigned char>(bytes[0]) < 16)
        bytes += QByteArray(kPaddedSize + bytes[0] - bytes.size() % kPaddedSize, 'x');
    Put(loaded, bytes);

    const std::optional<QString> text = ReadProtocolText(loaded);
    if (text.has_value() != (bytes.size() < 31 * 1024)) std::abort();
    if (!text) return 0;
    const QStringList lines = SplitWin1252Lines(bytes);
    if (*text != lines.join(u'\n')) std::abort();
    // every byte decodes to a character that encodes back to it
    if (ToWin1252(FromWin1252(bytes)) != bytes) std::abort();

    // saved with CR LF, a protocol just under the limit can grow past it
    WriteTextLines(saved, text->split(u'\n'));
    const bool fits = QFile(saved).size() < 31 * 1024;
    const std::optional<QString> again = ReadProtocolText(saved);
    if (fits ? again != text : again.has_value()) std::abort();
    return 0;
}
