// Pictures of a chart: enhanced metafile, bitmap and JPEG. Each renders the
// chart afresh at origin (0, 0) in the size given; OnRendered fires as for
// every render, and what a view draws then goes to the screen, not into the
// file.
#include "chart/chartexport.h"

#include "chart/chartmodel.h"
#include "chart/emf/emfdevice.h"
#include "chart/imagefile.h"

#include <QPainter>

namespace {

// The chart as the screen shows it, in the display's 32-bit format.
QImage RenderImage(ChartModel& chart, QSize size) {
    QImage image(size.width(), size.height(), QImage::Format_RGB32);
    QPainter painter(&image);
    Render(painter, chart, 0, 0, size.width(), size.height());
    return image;
}

} // namespace

void SaveChartToMetafile(ChartModel& chart, const QString& fileName, QSize size) {
    // Recorded in the screen's pixels: the picture matches the screen's.
    EmfDevice device;
    {
        QPainter painter(&device);
        Render(painter, chart, 0, 0, size.width(), size.height());
    }
    WriteFileReplacing(fileName, device.data());
}

void SaveChartToBitmap(ChartModel& chart, const QString& fileName, QSize size) {
    WriteFileReplacing(fileName, EncodeBmp(RenderImage(chart, size)));
}

void SaveChartToJpeg(ChartModel& chart, const QString& fileName, QSize size) {
    WriteFileReplacing(fileName, EncodeJpeg(RenderImage(chart, size), 75));
}

void SaveChartPicture(ChartModel& chart, PictureKind kind, const QString& fileName, QSize size) {
    switch (kind) {
    case PictureKind::Metafile:
        SaveChartToMetafile(chart, fileName, size);
        return;
    case PictureKind::Bitmap:
        SaveChartToBitmap(chart, fileName, size);
        return;
    case PictureKind::Jpeg:
        SaveChartToJpeg(chart, fileName, size);
        return;
    }
}
