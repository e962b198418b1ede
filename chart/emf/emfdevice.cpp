/*
 * Presents the metafile recorder to QPainter as a paint device the size of a reference screen.
 * EmfReference::Screen measures that screen or falls back to defaults; the device hands the
 * reference to its engine and answers Qt's metric queries from the same values, so both agree on
 * the scale. The recorded bytes are fetched with data() once the painter has ended.
 */
#include "chart/emf/emfdevice.h"

#include "chart/emf/emfengine.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

EmfReference EmfReference::Screen() {
    EmfReference ref;
    // A program without a QGuiApplication, such as a console tool, has no screen to ask and takes
    // the defaults below.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (screen) {
        ref.pixels = screen->size();
        ref.dpiX = static_cast<int>(std::lround(screen->logicalDotsPerInchX()));
        ref.dpiY = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
        ref.millimetres = screen->physicalSize().toSize();
    }
    if (ref.pixels.isEmpty()) ref.pixels = QSize(1920, 1080);
    if (ref.dpiX <= 0 || ref.dpiY <= 0) ref.dpiX = ref.dpiY = 96;
    // Derives the physical size from the resolution: 1920 x 1080 pixels at 96 dpi give 508 x 286
    // mm.
    if (ref.millimetres.isEmpty())
        ref.millimetres = QSize(static_cast<int>(std::lround(ref.pixels.width() * 25.4 / ref.dpiX)),
                                static_cast<int>(std::lround(ref.pixels.height() * 25.4 / ref.dpiY)));
    return ref;
}

EmfDevice::EmfDevice(const EmfReference& reference)
    : reference_(reference), engine_(std::make_unique<EmfPaintEngine>(reference)) {}

EmfDevice::~EmfDevice() = default;

QPaintEngine* EmfDevice::paintEngine() const {
    return engine_.get();
}

QByteArray EmfDevice::data() const {
    return engine_->result();
}

int EmfDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth:
        return reference_.pixels.width();
    case PdmHeight:
        return reference_.pixels.height();
    case PdmWidthMM:
        return reference_.millimetres.width();
    case PdmHeightMM:
        return reference_.millimetres.height();
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmPhysicalDpiX:
        return reference_.dpiX;
    case PdmDpiY:
    case PdmPhysicalDpiY:
        return reference_.dpiY;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}
