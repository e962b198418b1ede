#pragma once
// A paint device that records QPainter drawing as an enhanced metafile (EMF).
// Coordinates are pixels of a reference device (normally the screen), so a
// chart rendered into it is laid out exactly as on the screen; the header's
// frame covers the reference device's whole physical size.

#include <QByteArray>
#include <QPaintDevice>
#include <QSize>
#include <memory>

class EmfPaintEngine;

// The device whose pixels and resolution the metafile is recorded for.
struct EmfReference {
    QSize pixels;      // size in pixels
    QSize millimetres; // physical size
    int dpiX = 96;     // logical resolution, which sets the pixel size of fonts
    int dpiY = 96;

    // The primary screen; a 1920 x 1080 screen of 96 dpi when there is none.
    static EmfReference Screen();
};

class EmfDevice : public QPaintDevice {
  public:
    explicit EmfDevice(const EmfReference& reference = EmfReference::Screen());
    ~EmfDevice() override;

    QPaintEngine* paintEngine() const override;
    const EmfReference& reference() const { return reference_; }

    // The complete metafile, available once the painter has ended.
    QByteArray data() const;

  protected:
    int metric(PaintDeviceMetric metric) const override;

  private:
    EmfReference reference_;
    std::unique_ptr<EmfPaintEngine> engine_;
};
