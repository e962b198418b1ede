#include "cli/measure.h"

#include "chart/chartmodel.h"
#include "chart/modeldesign.h"
#include "cli/cliargs.h"
#include "evaluation/results.h"
#include "instrument/acquisition.h"
#include "instrument/hp4294.h"
#include "instrument/measuring.h"
#include "instrument/siclobject.h"
#include "measurement/measurementchart.h"

#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kDefaultGpibAddress = 17;

struct MeasureOptions {
    QString Address;
    std::optional<double> From, To;
    std::optional<int> Average;
    std::optional<int> Points;
    bool More = false;
    double SpotKHz = 1; // the spot frequency, as the window's field holds it at start
    QString Out;
};

// The address as the window takes it: interface name and GPIB address, the
// latter after the last comma ("gpib0,17", "lan[host]:gpib0,17") or 17.
void SplitAddress(const QString& address, std::string& interfaceName, int& gpibAddress) {
    interfaceName = address.toStdString();
    gpibAddress = kDefaultGpibAddress;
    const auto comma = interfaceName.rfind(',');
    if (comma == std::string::npos) return;
    int n = 0;
    const char* first = interfaceName.data() + comma + 1;
    const char* last = interfaceName.data() + interfaceName.size();
    const auto [end, ec] = std::from_chars(first, last, n);
    if (ec != std::errc() || end != last || first == last) return;
    gpibAddress = n;
    interfaceName.resize(comma);
}

// Progress and log lines on standard error: all of them when it is a
// terminal, otherwise only errors.
class CliHost : public acquisition::Host {
  public:
    explicit CliHost(QTextStream& err) : err_(err), terminal_(::isatty(STDERR_FILENO) == 1) {}
    void Log(const std::string& line) override {
        if (terminal_ || line.rfind("Error", 0) == 0) err_ << QString::fromStdString(line) << "\n";
        err_.flush();
    }
    void Progress(const std::string& text) override {
        if (terminal_ && !text.empty()) err_ << QString::fromStdString(text) << "\n";
        err_.flush();
    }
    bool Confirm(const std::string&) override { return false; }

  private:
    QTextStream& err_;
    bool terminal_;
};

} // namespace

int Measure(const CliArgs& args, QTextStream& /*out*/, QTextStream& err, const std::atomic<bool>& stop,
            Measurement* measured) {
    MeasureOptions o;
    o.Address = args.Text("connect");
    o.From = args.Number("from");
    o.To = args.Number("to");
    if (args.Has("average")) o.Average = static_cast<int>(*args.Number("average"));
    o.More = args.Has("more");
    if (args.Has("points")) o.Points = static_cast<int>(*args.Number("points"));
    o.SpotKHz = args.Number("spot").value_or(o.SpotKHz);
    o.Out = args.Text("out");
    if (QFileInfo(o.Out).suffix().toLower() != "dia")
        throw CliUsageError("only diagram files (.dia) can be written yet");

    std::string interfaceName;
    int gpibAddress = 0;
    SplitAddress(o.Address, interfaceName, gpibAddress);
    TSicl sicl(interfaceName, hp4294::kDefaultTimeoutMs);
    CliHost host(err);
    acquisition::Run run(host, stop);
    acquisition::Connection connection;
    std::vector<acquisition::Sweep> overview, more;
    acquisition::SpotReading spot;
    acquisition::Display display;
    acquisition::Applied applied; // the analyzer's own settings after its preset
    bool rangeKnown = false;
    const bool completed = acquisition::Execute(run, [&](acquisition::Run& r) {
        acquisition::Connect(r, sicl, gpibAddress, 0, connection);
        rangeKnown = connection.Found && connection.DeviceStopKHz > connection.DeviceStartKHz;
        if (!rangeKnown) return;
        if (o.Points) {
            // the analyzer's point count, as it took it (it may hold fewer);
            // its traces then hold as many values
            SendCommand(r.Device, "POIN " + std::to_string(*o.Points));
            double points = *o.Points;
            QueryReal(r.Device, "POIN", points);
            r.CheckStop();
            r.Points = std::clamp(static_cast<int>(std::lround(points)), 2, 1601);
        }
        if (o.Average) {
            applied.Values.Averaging = *o.Average;
            acquisition::ApplySettings(r, applied.Values);
        }
        // as the window shows it after connecting: "|Z| - theta", log |Z|,
        // the analyzer's whole range
        display.ParamIndex = 1;
        display.LogA = true;
        display.LogB = false;
        display.SpanStart = display.ShownStart = connection.DeviceStartKHz;
        display.SpanStop = display.ShownStop = connection.DeviceStopKHz;
        // the spot measurement first, as "Read New Spectrum" does
        spot = acquisition::Spot(r, o.SpotKHz, display);
        overview = acquisition::NewSpectrum(r, connection.DeviceStartKHz, connection.DeviceStopKHz, display);
        if (overview.size() != 2) return;
        if (o.From) {
            // as the two range fields set it: the zoom entry shown from now on
            const double a = measuring::LimitSpanKHz(*o.From);
            const double b = measuring::LimitSpanKHz(*o.To);
            display.SpanStart = display.ShownStart = std::min(a, b);
            display.SpanStop = display.ShownStop = std::max(a, b);
            acquisition::ShowSpan(r.Device, display.SpanStart, display.SpanStop);
        }
        if (o.More) more = acquisition::MorePoints(r, display);
    });
    sicl.CloseDevice(connection.Id);

    if (!completed && run.Error() == 0) {
        err << "quarvex-cli: measurement stopped, nothing written\n";
        return kCliStopped;
    }
    if (!connection.Found && run.Error() == 0) {
        err << "quarvex-cli: no analyzer answers at " << o.Address << "\n";
        return 1;
    }
    if (!rangeKnown || run.Error() != 0) {
        err << "quarvex-cli: the analyzer at " << o.Address << " did not answer (time-out)\n";
        return 1;
    }
    if (overview.size() != 2 || (o.More && more.empty())) {
        err << "quarvex-cli: the analyzer sent an incomplete or damaged trace, nothing written\n";
        return 1;
    }

    ChartModel chart;
    ApplyMeasurementChartDesign(chart);
    ApplyMeasurementChartStart(chart);
    Measurement m =
        acquisition::MakeMeasurement(overview, acquisition::SpotAt(o.SpotKHz, spot), chart.Title, applied);
    acquisition::AddSweeps(m, more);
    ShowMeasurement(chart, m, PairView{display.ParamIndex, kStartDistanceMM, kStartAreaMM2});
    // the span shown: the zoom entry, which is the range given, if any
    chart.XAxis.Min = display.ShownStart;
    chart.XAxis.Max = display.ShownStop;
    chart.SaveToFile(o.Out);
    if (measured) *measured = std::move(m);
    return 0;
}
