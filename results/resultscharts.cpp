/*
 * Shows the control chart and the histogram side by side with a legend, and handles zooming,
 * picking a point, saving pictures and printing a report. Show stores points, band and title and
 * rebuilds both charts from them; clicks and the report read the same members later, so they agree
 * with what is drawn. ConnectMouse gives each chart handlers that work on a Zoom of its own.
 * ConnectResultsCharts ties the widget to the page in both directions: a picked point selects its
 * record, and the page's print handler gathers filters and statistics for PrintReport.
 */
#include "results/resultscharts.h"

#include "app/dialogs.h"
#include "app/guard.h"
#include "chart/axis.h"
#include "chart/fastgraph.h"
#include "chart/pens.h"
#include "chart/savepicture.h"
#include "evaluation/graphmouse.h"
#include "report/reportprint.h"
#include "report/resultsreport.h"
#include "results/resultschart.h"
#include "results/resultspage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPrinter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

// How near (in pixels) a click must come to a point to pick it.
constexpr int kPickRadius = 6;

// Pixels and values of a chart in the control's pixels: it renders at (1, 1).
ValueMap ControlMap(const TFastGraph& g) {
    // The origin has to agree with the one passed to ControlPointAt, or zooming and picking would
    // refer to different pixels.
    return ValueMap::FromChart(g, g.YAxis, 1, 1);
}

QString ColoredText(TColor color, const QString& text) {
    // The label shows rich text, so the text is escaped to keep a "<" or "&" in it from being read
    // as markup.
    return QStringLiteral("<span style=\"color:%1\">%2</span>")
        .arg(ToQColor(color).name(), text.toHtmlEscaped());
}

// What the colours of the charts mean; the values out of tolerance are
// squares or, on a chart of many values, bars.
QString LegendText(bool marked) {
    const QString gap = QStringLiteral("&nbsp;&nbsp; ");
    return ColoredText(kValueColor,
                       marked ? QStringLiteral("\u25a1 value") : QStringLiteral("\u2014 values")) +
           gap +
           ColoredText(kOutColor, marked ? QStringLiteral("\u25a1 out of tolerance")
                                         : QStringLiteral("\u2502 out of tolerance")) +
           gap + ColoredText(kMeanColor, QStringLiteral("\u2014 mean")) + gap +
           ColoredText(kSigmaColor, QStringLiteral("- - mean \u00b1 3 standard deviations")) + gap +
           ColoredText(kToleranceColor, QStringLiteral("\u2014 tolerance limits"));
}

} // namespace

// The drag and the zoom history of one chart. X0 is the column of the press and X1 the column the
// band reaches now; both count only while Dragging is set. Back gains an entry with each zoom in,
// so an empty Back means the full range is shown.
struct ResultsCharts::Zoom {
    bool Dragging = false;
    int X0 = 0, X1 = 0;
    std::vector<std::pair<double, double>> Back; // x ranges to step back to, the last first
};

ResultsCharts::ResultsCharts(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), control_(new TFastGraph(this)), histogram_(new TFastGraph(this)),
      legend_(new QLabel(this)), controlZoom_(std::make_unique<Zoom>()),
      histogramZoom_(std::make_unique<Zoom>()) {
    control_->setObjectName(QStringLiteral("ResultsControlChart"));
    histogram_->setObjectName(QStringLiteral("ResultsHistogram"));
    legend_->setObjectName(QStringLiteral("ResultsChartLegend"));
    legend_->setTextFormat(Qt::RichText);
    auto* charts = new QHBoxLayout;
    charts->setContentsMargins(0, 0, 0, 0);
    // The stretch factors share the width 3 to 2: of 1000 pixels the control chart gets about 600.
    charts->addWidget(control_, 3);
    charts->addWidget(histogram_, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(charts, 1);
    layout->addWidget(legend_);
    for (TFastGraph* g : {control_, histogram_}) {
        g->setMinimumSize(200, 150);
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        g->TitleFontSize = 12;
    }
    ConnectMouse(*control_, *controlZoom_, true);
    ConnectMouse(*histogram_, *histogramZoom_, false);
    connect(control_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.addAction(QStringLiteral("Save Picture..."), this,
                       [this] { Guarded(dialogs_, [this] { SaveControlChartPicture(); }); });
        // The signal gives the position in the chart's coordinates, while exec wants it on the
        // screen. exec returns only when the menu has closed, so a local menu lives long enough.
        menu.exec(control_->mapToGlobal(at));
    });
    connect(histogram_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        menu.addAction(QStringLiteral("Save Picture..."), this,
                       [this] { Guarded(dialogs_, [this] { SaveHistogramPicture(); }); });
        menu.exec(histogram_->mapToGlobal(at));
    });
    // Builds both charts for an empty list, so that they read "No values" until the first real
    // call of Show.
    Show({}, std::nullopt, QString());
}

ResultsCharts::~ResultsCharts() = default;

// New points also end a running drag and drop the zoom history: the old ranges count the samples
// of the former list and would not fit the new one.
void ResultsCharts::Show(const std::vector<ResultPoint>& points, std::optional<ToleranceBand> band,
                         const QString& quantityTitle) {
    // The chart models hold no record ids, so this copy is what turns a clicked index back into a
    // record.
    points_ = points;
    band_ = band;
    quantityTitle_ = quantityTitle;
    BuildControlChart(*control_, points_, band_, quantityTitle_);
    BuildHistogram(*histogram_, points_, band_, quantityTitle_);
    legend_->setText(LegendText(points_.size() <= kMarkedPointsMax));
    *controlZoom_ = Zoom();
    *histogramZoom_ = Zoom();
    control_->Invalidate();
    histogram_->Invalidate();
}

// The band and the zoom as the measurement chart has them: a left-button
// drag zooms into the columns it covers, a press of any other button steps
// back; a left click without a band picks the point under it.
void ResultsCharts::ConnectMouse(TFastGraph& chart, Zoom& zoom, bool pointsClickable) {
    // The handlers outlive this call, hence the captured pointers. Show assigns a new value to the
    // Zoom object instead of replacing the object, which keeps z valid.
    TFastGraph* g = &chart;
    Zoom* z = &zoom;
    // Drawing the same rectangle a second time removes it. The band must therefore be erased with
    // exactly the X0 and X1 it was drawn with, before either changes.
    auto xorBand = [g](int x0, int x1) { g->XorRectangle(x0, g->PlotRect.Top, x1, g->PlotRect.Bottom - 1); };
    chart.OnMouseDown = [this, g, z, xorBand](TFastGraph*, Qt::MouseButton button, Qt::KeyboardModifiers,
                                              int X, int) {
        Guarded(dialogs_, [&] {
            if (button != Qt::LeftButton) {
                // After zooming from 0 .. 51 to 10 .. 20 and then to 12 .. 15, the first press
                // brings back 10 .. 20, the second 0 .. 51, and a third does nothing.
                if (z->Back.empty()) return;
                g->XAxis.Min = z->Back.back().first;
                g->XAxis.Max = z->Back.back().second;
                z->Back.pop_back();
                // The lines still end at the narrower range and have to be widened before the
                // repaint. The histogram has no overlays, so nothing happens to it here.
                SpanLinesOverXRange(*g);
                g->Repaint();
                return;
            }
            z->Dragging = true;
            z->X0 = z->X1 = PressColumn(X, g->PlotRect);
            xorBand(z->X0, z->X1);
        });
    };
    chart.OnMouseMove = [this, g, z, xorBand](TFastGraph*, Qt::KeyboardModifiers, int X, int) {
        Guarded(dialogs_, [&] {
            if (!z->Dragging) return;
            xorBand(z->X0, z->X1); // the band of the last move goes
            z->X1 = MoveColumn(X, g->PlotRect);
            xorBand(z->X0, z->X1);
        });
    };
    chart.OnMouseUp = [this, g, z, xorBand, pointsClickable](TFastGraph*, Qt::MouseButton button,
                                                             Qt::KeyboardModifiers, int X, int Y) {
        Guarded(dialogs_, [&] {
            // A release whose press was not in this chart ends here, as does one after Show has
            // reset the Zoom in the middle of a drag.
            if (button != Qt::LeftButton || !z->Dragging) return;
            z->Dragging = false;
            xorBand(z->X0, z->X1);
            // From becomes the new minimum and To the new maximum, so the columns have to be put
            // in order: a drag may also run to the left.
            const ColumnBand band = OrderedBand(z->X0, ReleaseColumn(X, g->PlotRect));
            if (ZoomsIn(band)) {
                // The map is taken before the axis changes, so both columns are converted by the
                // range the user saw. On an axis from 0 to 50, a band over the middle half gives
                // 12.5 to 37.5.
                const ValueMap m = ControlMap(*g);
                z->Back.emplace_back(g->XAxis.Min, g->XAxis.Max);
                g->XAxis.Min = m.PixelToX(band.From);
                g->XAxis.Max = m.PixelToX(band.To);
                SpanLinesOverXRange(*g);
                g->Repaint();
                return;
            }
            if (!pointsClickable) return;
            // A band too narrow to zoom counts as a click. The index fits points_ because Show
            // built the chart from that very list; with no point in reach or no handler set, the
            // click has no effect.
            const auto i = ControlPointAt(*g, points_.size(), 1, 1, X, Y, kPickRadius);
            if (i && PointClicked) PointClicked(points_[*i].Id);
        });
    };
}

void ResultsCharts::SaveControlChartPicture() {
    FileDialogRequest request;
    SaveChartPicture(dialogs_, *control_, request, QStringLiteral("Save Control Chart..."));
}

void ResultsCharts::SaveHistogramPicture() {
    FileDialogRequest request;
    SaveChartPicture(dialogs_, *histogram_, request, QStringLiteral("Save Histogram..."));
}

void ResultsCharts::PrintReport(const QStringList& filters,
                                std::vector<std::pair<QString, QString>> statistics) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Quarvex Statistics Report"));
    // When the dialog returns false, nothing is gathered or printed.
    if (!dialogs_.PrintSetup(printer)) return;
    ResultsReportData data;
    data.Quantity = quantityTitle_;
    data.Filters = filters;
    // Rows from the caller take precedence; without them the statistics are computed from the
    // points on display.
    data.Statistics = statistics.empty() ? StatisticsRows(ComputeStats(PointValues(points_), band_), band_)
                                         : std::move(statistics);
    data.Band = band_;
    data.Points = points_;
    const QLocale locale = QLocale::system(); // date and time are for people
    const QDateTime now = QDateTime::currentDateTime();
    data.Printed = locale.toString(now.date(), QLocale::ShortFormat) + " / " +
                   locale.toString(now.time(), QLocale::LongFormat);
    PrintResultsReport(printer, data);
}

QStringList ResultsFilterLines(const ResultsPageControls& c) {
    QStringList lines;
    const auto chosen = [&](const QString& label, const QComboBox* box) {
        // Index 0 is the entry that does not filter, and -1 means no selection; neither gives a
        // line, nor does a missing control.
        if (box && box->currentIndex() > 0) lines << label + QStringLiteral(": ") + box->currentText();
    };
    const auto date = [&](const QString& label, const QDateEdit* edit) {
        // A date left at its minimum counts as no limit. Otherwise the text is taken as the
        // control displays it.
        if (edit && edit->date() != edit->minimumDate()) lines << label + QStringLiteral(": ") + edit->text();
    };
    chosen(QStringLiteral("Sample type"), c.Type);
    date(QStringLiteral("From"), c.Since);
    date(QStringLiteral("Until"), c.Until);
    chosen(QStringLiteral("Material"), c.Material);
    chosen(QStringLiteral("Operator"), c.Operator);
    chosen(QStringLiteral("Station"), c.Station);
    chosen(QStringLiteral("Verdict"), c.Verdict);
    if (c.SampleText && !c.SampleText->text().isEmpty())
        lines << QStringLiteral("Sample name contains: ") + c.SampleText->text();
    return lines;
}

void ConnectResultsCharts(ResultsCharts& charts, ResultsPage& page, const ResultsPageControls& c,
                          Dialogs& dialogs) {
    // The handler keeps references, so page and dialogs must live as long as a point can be
    // clicked.
    charts.PointClicked = [&page, &dialogs](const QString& id) {
        Guarded(dialogs, [&] { page.SelectRecord(id); });
    };
    // The struct of controls is copied into the handler, but the widgets it points to, the charts
    // and the page must still exist when the user prints.
    page.SetPrintHandler([&charts, &page, c] {
        // the statistics as the page's table shows them, and the band the charts draw
        std::vector<std::pair<QString, QString>> rows;
        // A cell or header without an item gives an empty text, so the row keeps its place in the
        // report.
        for (int i = 0; i < c.Stats->rowCount(); ++i) {
            const QTableWidgetItem* label = c.Stats->verticalHeaderItem(i);
            const QTableWidgetItem* value = c.Stats->item(i, 0);
            rows.emplace_back(label ? label->text() : QString(), value ? value->text() : QString());
        }
        // With this row the list is never empty, so PrintReport uses the page's texts and does not
        // compute its own.
        rows.emplace_back(QStringLiteral("tolerance"), ToleranceText(page.Band()));
        charts.PrintReport(ResultsFilterLines(c), std::move(rows));
    });
}
