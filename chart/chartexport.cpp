// Pictures of a chart: enhanced metafile, bitmap and JPEG. Each renders the
// chart afresh at origin (0, 0) in the control's full size; OnAfterPaint fires
// as for every render, and what it draws goes to the screen, not into the file.
#include "chart/emf/emfdevice.h"
#include "chart/fastgraph.h"
#include "chart/imagefile.h"

#include <QPainter>

namespace {

// The chart as the screen shows it, in the display's 32-bit format.
QImage RenderImage(TFastGraph& chart) {
    QImage image(chart.width(), chart.height(), QImage::Format_RGB32);
    QPainter painter(&image);
    chart.Render(painter, 0, 0, chart.width(), chart.height());
    return image;
}

} // namespace

void TFastGraph::SaveToMetafile(const QString& FileName) {
    // Recorded in the screen's pixels: the picture matches the screen's.
    EmfDevice device;
    {
        QPainter painter(&device);
        Render(painter, 0, 0, width(), height());
    }
    WriteFileReplacing(FileName, device.data());
}

void TFastGraph::SaveToBitmap(const QString& FileName) {
    WriteFileReplacing(FileName, EncodeBmp(RenderImage(*this)));
}

void TFastGraph::SaveToJpeg(const QString& FileName) {
    WriteFileReplacing(FileName, EncodeJpeg(RenderImage(*this), 75));
}
