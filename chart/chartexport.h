#pragma once
// Pictures of a chart model at a given size: enhanced metafile (whatever the
// extension), 24-bit BMP, JPEG of quality 75. Each renders the chart afresh
// at origin (0, 0); the chart's OnRendered fires as for every render. They
// throw EInOutError; the old file stays when writing fails.

#include <QSize>
#include <QString>

class ChartModel;

void SaveChartToMetafile(ChartModel& chart, const QString& fileName, QSize size);
void SaveChartToBitmap(ChartModel& chart, const QString& fileName, QSize size);
void SaveChartToJpeg(ChartModel& chart, const QString& fileName, QSize size);

// The one way a picture of a chart is saved, by its kind: the window's
// "Save...", the pictures of the comparison set and the Results page, and
// quarvex-cli export.
enum class PictureKind { Metafile, Bitmap, Jpeg };
void SaveChartPicture(ChartModel& chart, PictureKind kind, const QString& fileName, QSize size);
