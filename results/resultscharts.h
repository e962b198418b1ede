#pragma once
// The Results page's charts: the control chart and the histogram of the
// chosen quantity, drawn by the program's chart control. Dragging a band with
// the left button zooms into its x range, any other button steps back out, as
// on the measurement chart; a click on a point of the control chart names its
// record through PointClicked. Each chart's context menu saves it as a
// picture.

#include "results/resultpoint.h"
#include "results/resultstats.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Dialogs;
class QLabel;
class ResultsPage;
class TFastGraph;
struct ResultsPageControls;

class ResultsCharts : public QWidget {
  public:
    explicit ResultsCharts(Dialogs& dialogs, QWidget* parent = nullptr);
    ~ResultsCharts() override;

    // Shows the points (in time order) of the quantity, against the band
    // when there is one; the zoom starts afresh.
    void Show(const std::vector<ResultPoint>& points, std::optional<ToleranceBand> band,
              const QString& quantityTitle);

    // Called with the record's id when a point of the control chart is clicked.
    std::function<void(const QString& id)> PointClicked;

    // "Save Picture..." of either chart: metafile, bitmap or JPEG at the chart's size.
    void SaveControlChartPicture();
    void SaveHistogramPicture();

    // The one-page statistics report of what is shown, with the filters as
    // text lines and the statistics as (label, value) rows (when none are
    // given, those of the points shown), to the printer or PDF file the print
    // dialog chooses.
    void PrintReport(const QStringList& filters, std::vector<std::pair<QString, QString>> statistics = {});

    TFastGraph& ControlChart() { return *control_; }
    TFastGraph& Histogram() { return *histogram_; }
    const std::vector<ResultPoint>& Points() const { return points_; }

  private:
    struct Zoom; // the mouse's band and the steps back of one chart
    void ConnectMouse(TFastGraph& chart, Zoom& zoom, bool pointsClickable);

    Dialogs& dialogs_;
    TFastGraph* control_;
    TFastGraph* histogram_;
    QLabel* legend_;
    std::unique_ptr<Zoom> controlZoom_, histogramZoom_;
    std::vector<ResultPoint> points_;
    std::optional<ToleranceBand> band_;
    QString quantityTitle_;
};

// The Results page's filters as the controls show them, one line each ("Sample
// type: PZT-A"); the filters left at "all" or "any" are left out.
QStringList ResultsFilterLines(const ResultsPageControls& controls);

// The charts on the Results page: a click on a point selects the record's
// row, and "Print..." prints the report with the page's filters and its
// statistics table. The page shows its points through controls.ChartView.
void ConnectResultsCharts(ResultsCharts& charts, ResultsPage& page, const ResultsPageControls& controls,
                          Dialogs& dialogs);
