// quarvex-cli export: the chart of a diagram or data table as a picture.
#include "chart/chartexport.h"
#include "chart/chartmodel.h"
#include "cli/cliargs.h"
#include "cli/clicommands.h"
#include "measurement/measurementload.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

// Width and height used when --size is absent.
constexpr QSize kDefaultSize(655, 446);

} // namespace

int ExportCommand(const CliArgs& args, QTextStream& /*out*/, QTextStream& /*err*/) {
    const QStringList& rest = args.Files;
    const QSize size = args.Has("size") ? *ParsePictureSize(args.Text("size")) : kDefaultSize;
    // Lower case lets "PLOT.JPG" pass as jpg. The ending is checked before the chart is loaded, so
    // an unsupported one is refused without reading the input.
    const QString suffix = QFileInfo(rest[1]).suffix().toLower();
    if (suffix != "emf" && suffix != "wmf" && suffix != "bmp" && suffix != "jpg" && suffix != "jpeg")
        throw CliUsageError("the picture file must end in .emf, .wmf, .bmp or .jpg");

    ChartModel chart;
    LoadMeasurementFile(chart, rest[0]);
    // Only the endings accepted above get here, so the last branch stands for both emf and wmf.
    SaveChartPicture(chart,
                     suffix == "bmp"                       ? PictureKind::Bitmap
                     : suffix == "jpg" || suffix == "jpeg" ? PictureKind::Jpeg
                                                           : PictureKind::Metafile,
                     rest[1], size);
    return kCliOk;
}
