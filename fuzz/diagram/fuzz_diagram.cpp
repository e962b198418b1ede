// Feeds arbitrary bytes to ChartModel::LoadFromFile. A damaged file must end
// in EInOutError or load; nothing may crash, leak or allocate in proportion
// to counts the file claims. Whatever was loaded, also part of a damaged
// file, is rendered as the window and the picture export render it. A file
// that loads must save and load again to the same bytes.
#include "base/errors.h"
#include "chart/chartmodel.h"
#include "chart/diagramfile.h"
#include "chart/emf/emfdevice.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int memoryFile = -1;
QString memoryFileName;

QByteArray Saved(const ChartModel& chart) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    diagram::Write(chart, buffer, "memory");
    return bytes;
}

// Renders the chart as the screen does (a picture of the window's size) and
// as the metafile export does.
void RenderAll(ChartModel& chart) {
    QImage image(655, 446, QImage::Format_RGB32);
    {
        QPainter p(&image);
        chart.Render(p, 0, 0, image.width(), image.height());
    }
    EmfDevice emf(EmfReference{QSize(655, 446), QSize(173, 118), 96, 96});
    QPainter p(&emf);
    chart.Render(p, 0, 0, 655, 446);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // the input goes to a file in memory, loaded through its /proc name
    memoryFile = memfd_create("diagram", 0);
    if (memoryFile < 0) std::abort();
    memoryFileName = QStringLiteral("/proc/self/fd/%1").arg(memoryFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(memoryFile, 0) != 0 || pwrite(memoryFile, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    ChartModel chart;
    try {
        chart.LoadFromFile(memoryFileName);
    } catch (const EInOutError&) {
        RenderAll(chart); // the window shows what was read before the damage
        return 0;
    }
    RenderAll(chart);
    const QByteArray first = Saved(chart);
    ChartModel again;
    QByteArray copy = first;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    diagram::Read(again, buffer, "memory");
    if (Saved(again) != first) std::abort();
    return 0;
}
