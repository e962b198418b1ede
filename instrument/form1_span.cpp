// The measurement chart's set-up, the displayed parameter pair, the span shown
// on chart and analyzer, the log switches, the range fields and the visual
// options.
#include "app/controls.h"
#include "app/dialogs.h"
#include "app/fieldnumber.h"
#include "app/form1.h"
#include "app/misc.h"
#include "app/numread.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "evaluation/graphmouse.h"
#include "instrument/acquisition.h"
#include "instrument/hp4294.h"
#include "instrument/measurechart.h"
#include "instrument/measuring.h"
#include "instrument/parameters.h"
#include "ui_form1.h"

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

void TForm1::InitMeasurementChart() {
    ApplyMeasurementChartStart(*ui_->fastgraph1);
    ui_->fastgraph1->Invalidate();
}

void TForm1::ComboBox1Change() {
    acquisition::SelectParameter(hp4294::DeviceOf(session_.measuring), ui_->ComboBox1->currentIndex() + 1,
                                 session_.measuring.SpanStart, session_.measuring.SpanStop);
    ShowParameter();
}

void TForm1::ShowParameter() {
    session_.measuring.ParamIndex = ui_->ComboBox1->currentIndex() + 1;
    ShowSpanOnChart(session_.measuring.SpanStart, session_.measuring.SpanStop);
    ShowParameterPair(*ui_->fastgraph1, session_.measuring.ParamIndex, session_.geometry.ElectrodeDistanceMM,
                      session_.geometry.ElectrodeAreaMM2);
    const ParameterPair& row = ParameterRow(session_.measuring.ParamIndex);
    ui_->CheckBox1->setText(Utf8(row.NameA) + QStringLiteral(" logarithmic"));
    ui_->CheckBox2->setText(Utf8(row.NameB) + QStringLiteral(" logarithmic"));
}

void TForm1::zoom(double a, double b) {
    if (a > b) std::swap(a, b);
    acquisition::ShowSpan(hp4294::DeviceOf(session_.measuring), a, b);
    ShowSpanOnChart(a, b);
}

void TForm1::ShowSpanOnChart(double a, double b) {
    if (a > b) std::swap(a, b);
    TFastGraph& g = *ui_->fastgraph1;
    g.XAxis.Min = a;
    g.XAxis.Max = b;
    session_.measuring.SpanStart = a;
    session_.measuring.SpanStop = b;
    ui_->Edit1->setText(Fixed3(session_.measuring.SpanStart));
    ui_->Edit2->setText(Fixed3(session_.measuring.SpanStop));
}

void TForm1::ruecksetzen() {
    acquisition::Display display = MeasuringDisplay();
    display.ParamIndex = session_.measuring.ParamIndex;
    acquisition::RestoreDisplay(hp4294::DeviceOf(session_.measuring), display);
    ShowRestoredDisplay();
}

void TForm1::ShowRestoredDisplay() {
    const ZoomEntry& shown =
        session_.measuring
            .ZoomStack[std::clamp(session_.measuring.ZoomLevel, 0, MeasuringState::kMaxZoomLevel)];
    ShowSpanOnChart(shown.Start, shown.Stop);
    session_.graph.CursorX = -200;
    ui_->fastgraph1->Invalidate();
    dialogs_.InformationSound();
}

void TForm1::CheckBox1Click() {
    session_.measuring.LogTraceA = ui_->CheckBox1->isChecked();
    SetTraceScales(session_.measuring, session_.measuring.LogTraceA, session_.measuring.LogTraceB);
    ui_->fastgraph1->YAxis.SetLog(session_.measuring.LogTraceA);
}

void TForm1::CheckBox2Click() {
    session_.measuring.LogTraceB = ui_->CheckBox2->isChecked();
    SetTraceScales(session_.measuring, session_.measuring.LogTraceA, session_.measuring.LogTraceB);
    ui_->fastgraph1->Y2Axis.SetLog(session_.measuring.LogTraceB);
}

// The range fields are read strictly (a sign counts, trailing text ends the
// number); the other field of the pair is taken as it stands. A range applied
// through them becomes the zoom entry shown, exactly as a mouse zoom's does:
// every step that restores the zoom comes back to it, and zooming out returns
// to the range before it.
void TForm1::Edit1Exit() {
    if (ApplyStartField()) KeepSpanAsZoomEntry();
}

void TForm1::Edit2Exit() {
    if (ApplyStopField()) KeepSpanAsZoomEntry();
}

// Start and Stop typed one after the other make one entry: the second
// replaces the entry the first made while nothing else changed the zoom, so
// that zooming out returns to the range before both.
void TForm1::KeepSpanAsZoomEntry() {
    const int level = std::clamp(session_.measuring.ZoomLevel, 0, MeasuringState::kMaxZoomLevel);
    const ZoomEntry& current = session_.measuring.ZoomStack[static_cast<std::size_t>(level)];
    const bool sameTypedEntry = level > 0 && typedZoom_.Level == level && current.Start == typedZoom_.Start &&
                                current.Stop == typedZoom_.Stop;
    if (!sameTypedEntry)
        PushZoom(session_.measuring.ZoomStack, session_.measuring.ZoomLevel, session_.measuring.SpanStart,
                 session_.measuring.SpanStop);
    ZoomEntry& entry = session_.measuring.ZoomStack[static_cast<std::size_t>(session_.measuring.ZoomLevel)];
    entry = ZoomEntry{session_.measuring.SpanStop, session_.measuring.SpanStart};
    typedZoom_ = {session_.measuring.ZoomLevel, entry.Start, entry.Stop};
}

bool TForm1::ApplyStartField() {
    const double value = FieldDecimalStrict(ui_->Edit1->text().toStdString());
    if (value == session_.measuring.SpanStart) return false;
    session_.measuring.SpanStart = measuring::LimitSpanKHz(value);
    session_.measuring.SpanStop = FieldReal(ui_->Edit2->text().toStdString());
    zoom(session_.measuring.SpanStart, session_.measuring.SpanStop);
    ui_->fastgraph1->Invalidate();
    return true;
}

bool TForm1::ApplyStopField() {
    const double value = FieldDecimalStrict(ui_->Edit2->text().toStdString());
    if (value == session_.measuring.SpanStop) return false;
    session_.measuring.SpanStop = measuring::LimitSpanKHz(value);
    ui_->Edit2->setText(Fixed3(session_.measuring.SpanStop));
    session_.measuring.SpanStart = FieldReal(ui_->Edit1->text().toStdString());
    zoom(session_.measuring.SpanStart, session_.measuring.SpanStop);
    ui_->fastgraph1->Invalidate();
    return true;
}

// Visual options: the chart repaints with them at once.

void TForm1::Button15Click() {
    if (const auto color = dialogs_.ChooseColor(ShapeBrushColor(ui_->Shape1))) {
        SetShapeBrushColor(ui_->Shape1, *color);
        ui_->fastgraph1->Series[1].Color = *color;
        ui_->fastgraph1->Invalidate();
    }
}

void TForm1::Button16Click() {
    if (const auto color = dialogs_.ChooseColor(ShapeBrushColor(ui_->Shape2))) {
        SetShapeBrushColor(ui_->Shape2, *color);
        ui_->fastgraph1->Series[2].Color = *color;
        ui_->fastgraph1->Invalidate();
    }
}

void TForm1::Edit13Exit() {
    const std::int32_t width =
        measuring::LimitLineWidth(ReadIntegerLenient(ui_->Edit13->text().toStdString()));
    ui_->Edit13->setText(QString::fromStdString(FormatInt(width)));
    ui_->fastgraph1->Series[1].Width = width;
    ui_->fastgraph1->Invalidate();
}

void TForm1::Edit16Exit() {
    const std::int32_t width =
        measuring::LimitLineWidth(ReadIntegerLenient(ui_->Edit16->text().toStdString()));
    ui_->Edit16->setText(QString::fromStdString(FormatInt(width)));
    ui_->fastgraph1->Series[2].Width = width;
    ui_->fastgraph1->Invalidate();
}

void TForm1::CheckBox5Click() {
    ui_->fastgraph1->SetShowPoints(ui_->CheckBox5->isChecked());
}
