// The measuring controller's chart side: the displayed parameter pair, the
// span shown on chart and analyzer with its zoom entries, the log switches,
// the range fields and the visual options.
#include "instrument/measuringcontroller.h"

#include "app/controls.h"
#include "base/fieldnumber.h"
#include "base/misc.h"
#include "base/numread.h"
#include "chart/fastgraph.h"
#include "evaluation/graphmouse.h"
#include "evaluation/graphstate.h"
#include "evaluation/results.h"
#include "instrument/acquisition.h"
#include "instrument/hp4294.h"
#include "instrument/measuring.h"
#include "instrument/measuringstate.h"
#include "measurement/measurementchart.h"
#include "measurement/parameters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <string>
#include <utility>

namespace {

QString Fixed3(double v) {
    return QString::fromStdString(FormatFixed(1, 3, v));
}

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void MeasuringController::ParameterChosen() {
    acquisition::SelectParameter(hp4294::DeviceOf(state_), c_.Parameter->currentIndex() + 1, state_.SpanStart,
                                 state_.SpanStop);
    ShowParameter();
}

// The displayed pair derived from the raw traces in the chosen pair.
void MeasuringController::ShowParameter() {
    state_.ParamIndex = c_.Parameter->currentIndex() + 1;
    ShowSpanOnChart(state_.SpanStart, state_.SpanStop);
    ShowParameterPair(*c_.Chart,
                      PairView{state_.ParamIndex, geometry_.ElectrodeDistanceMM, geometry_.ElectrodeAreaMM2});
    const ParameterPair& row = ParameterRow(state_.ParamIndex);
    c_.LogA->setText(Utf8(row.NameA) + QStringLiteral(" logarithmic"));
    c_.LogB->setText(Utf8(row.NameB) + QStringLiteral(" logarithmic"));
}

void MeasuringController::Zoom(double a, double b) {
    if (a > b) std::swap(a, b);
    acquisition::ShowSpan(hp4294::DeviceOf(state_), a, b);
    ShowSpanOnChart(a, b);
}

void MeasuringController::ShowSpanOnChart(double a, double b) {
    if (a > b) std::swap(a, b);
    TFastGraph& g = *c_.Chart;
    g.XAxis.Min = a;
    g.XAxis.Max = b;
    state_.SpanStart = a;
    state_.SpanStop = b;
    c_.Start->setText(Fixed3(state_.SpanStart));
    c_.Stop->setText(Fixed3(state_.SpanStop));
}

void MeasuringController::RestoreAnalyzerDisplay() {
    acquisition::Display display = Display();
    display.ParamIndex = state_.ParamIndex;
    acquisition::RestoreDisplay(hp4294::DeviceOf(state_), display);
    ShowRestoredDisplay();
}

void MeasuringController::ShowRestoredDisplay() {
    const ZoomEntry& shown = state_.ZoomStack[std::clamp(state_.ZoomLevel, 0, MeasuringState::kMaxZoomLevel)];
    ShowSpanOnChart(shown.Start, shown.Stop);
    graph_.CursorX = -200;
    c_.Chart->Invalidate();
    dialogs_.InformationSound();
}

void MeasuringController::LogAChanged() {
    state_.LogTraceA = c_.LogA->isChecked();
    SetTraceScales(state_, state_.LogTraceA, state_.LogTraceB);
    c_.Chart->YAxis.SetLog(state_.LogTraceA);
}

void MeasuringController::LogBChanged() {
    state_.LogTraceB = c_.LogB->isChecked();
    SetTraceScales(state_, state_.LogTraceA, state_.LogTraceB);
    c_.Chart->Y2Axis.SetLog(state_.LogTraceB);
}

// The range fields are read strictly (a sign counts, trailing text ends the
// number); the other field of the pair is taken as it stands. A range applied
// through them becomes the zoom entry shown, exactly as a mouse zoom's does:
// every step that restores the zoom comes back to it, and zooming out returns
// to the range before it.
void MeasuringController::StartLeft() {
    if (ApplyStartField()) KeepSpanAsZoomEntry();
}

void MeasuringController::StopLeft() {
    if (ApplyStopField()) KeepSpanAsZoomEntry();
}

// Start and Stop typed one after the other make one entry: the second
// replaces the entry the first made while nothing else changed the zoom, so
// that zooming out returns to the range before both.
void MeasuringController::KeepSpanAsZoomEntry() {
    const int level = std::clamp(state_.ZoomLevel, 0, MeasuringState::kMaxZoomLevel);
    const ZoomEntry& current = state_.ZoomStack[static_cast<std::size_t>(level)];
    const bool sameTypedEntry = level > 0 && typedZoom_.Level == level && current.Start == typedZoom_.Start &&
                                current.Stop == typedZoom_.Stop;
    if (!sameTypedEntry) PushZoom(state_.ZoomStack, state_.ZoomLevel, state_.SpanStart, state_.SpanStop);
    ZoomEntry& entry = state_.ZoomStack[static_cast<std::size_t>(state_.ZoomLevel)];
    entry = ZoomEntry{state_.SpanStop, state_.SpanStart};
    typedZoom_ = {state_.ZoomLevel, entry.Start, entry.Stop};
}

bool MeasuringController::ApplyStartField() {
    const double value = FieldDecimalStrict(c_.Start->text().toStdString());
    if (value == state_.SpanStart) return false;
    state_.SpanStart = measuring::LimitSpanKHz(value);
    state_.SpanStop = FieldReal(c_.Stop->text().toStdString());
    Zoom(state_.SpanStart, state_.SpanStop);
    c_.Chart->Invalidate();
    return true;
}

bool MeasuringController::ApplyStopField() {
    const double value = FieldDecimalStrict(c_.Stop->text().toStdString());
    if (value == state_.SpanStop) return false;
    state_.SpanStop = measuring::LimitSpanKHz(value);
    c_.Stop->setText(Fixed3(state_.SpanStop));
    state_.SpanStart = FieldReal(c_.Start->text().toStdString());
    Zoom(state_.SpanStart, state_.SpanStop);
    c_.Chart->Invalidate();
    return true;
}

void MeasuringController::ZoomIn(double startKHz, double stopKHz) {
    PushZoom(state_.ZoomStack, state_.ZoomLevel, startKHz, stopKHz);
    Zoom(startKHz, stopKHz);
}

bool MeasuringController::ZoomOut() {
    if (!PopZoom(state_.ZoomLevel)) return false;
    const ZoomEntry& shown = state_.ZoomStack[static_cast<std::size_t>(state_.ZoomLevel)];
    Zoom(shown.Start, shown.Stop);
    return true;
}

bool MeasuringController::ShowsAbsZTheta() const {
    return c_.Parameter->currentIndex() == 0;
}

void MeasuringController::ShowAbsZTheta() {
    c_.Parameter->setCurrentIndex(0);
    ParameterChosen();
}

bool MeasuringController::MorePointsReadable() const {
    return c_.MorePoints->isEnabled();
}

void MeasuringController::ShowOpenedRange(bool dataTable) {
    TFastGraph& g = *c_.Chart;
    c_.Start->setText(QString::fromStdString(FormatFixed(1, 3, g.XAxis.Min)));
    c_.Stop->setText(QString::fromStdString(FormatFixed(1, 3, g.XAxis.Max)));
    state_.ZoomStack[1] = ZoomEntry{g.XAxis.Max, g.XAxis.Min};
    state_.ZoomLevel = 1;
    ApplyStartField();
    ApplyStopField();
    if (!dataTable) state_.ZoomStack[1].Stop = g.XAxis.Max;
}

// ---- Visual options: the chart repaints with them at once ----

void MeasuringController::ChooseColorA() {
    if (const auto color = dialogs_.ChooseColor(ShapeBrushColor(c_.ColorA))) {
        SetShapeBrushColor(c_.ColorA, *color);
        TraceSeries(*c_.Chart, Trace::A).Color = *color;
        c_.Chart->Invalidate();
    }
}

void MeasuringController::ChooseColorB() {
    if (const auto color = dialogs_.ChooseColor(ShapeBrushColor(c_.ColorB))) {
        SetShapeBrushColor(c_.ColorB, *color);
        TraceSeries(*c_.Chart, Trace::B).Color = *color;
        c_.Chart->Invalidate();
    }
}

void MeasuringController::WidthALeft() {
    const std::int32_t width = measuring::LimitLineWidth(ReadIntegerLenient(c_.WidthA->text().toStdString()));
    c_.WidthA->setText(QString::fromStdString(FormatInt(width)));
    TraceSeries(*c_.Chart, Trace::A).Width = width;
    c_.Chart->Invalidate();
}

void MeasuringController::WidthBLeft() {
    const std::int32_t width = measuring::LimitLineWidth(ReadIntegerLenient(c_.WidthB->text().toStdString()));
    c_.WidthB->setText(QString::fromStdString(FormatInt(width)));
    TraceSeries(*c_.Chart, Trace::B).Width = width;
    c_.Chart->Invalidate();
}

void MeasuringController::ShowPointsChanged() {
    c_.Chart->SetShowPoints(c_.ShowPoints->isChecked());
}
