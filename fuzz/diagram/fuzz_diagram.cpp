// Feeds arbitrary bytes to TFastGraph::LoadFromFile. A damaged file must end
// in EInOutError or load; nothing may crash, leak or allocate in proportion
// to counts the file claims. A file that loads must save and load again to
// the same bytes.
#include "app/errors.h"
#include "chart/diagramfile.h"
#include "chart/fastgraph.h"

#include <QApplication>
#include <QBuffer>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int memoryFile = -1;
QString memoryFileName;

QByteArray Saved(const TFastGraph& chart) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    diagram::Write(chart, buffer, "memory");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    // the input goes to a file in memory, loaded through its /proc name
    memoryFile = memfd_create("diagram", 0);
    if (memoryFile < 0) std::abort();
    memoryFileName = QStringLiteral("/proc/self/fd/%1").arg(memoryFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(memoryFile, 0) != 0 || pwrite(memoryFile, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    TFastGraph chart;
    try {
        chart.LoadFromFile(memoryFileName);
    } catch (const EInOutError&) {
        return 0;
    }
    const QByteArray first = Saved(chart);
    TFastGraph again;
    QByteArray copy = first;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    diagram::Read(again, buffer, "memory");
    if (Saved(again) != first) std::abort();
    return 0;
}
