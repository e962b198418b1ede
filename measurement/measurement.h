#pragma once
// One measured sample: what it is (its texts and geometry), what it was
// measured under (analyzer, oscillator level, bias, averaging, ...), its
// impedance spectrum of any length and its spot reading. The spot reading is
// kept apart from the spectrum: files carry it as one more point of the
// spectrum at the spot frequency, the type does not.

#include <QString>
#include <complex>
#include <cstddef>
#include <optional>
#include <vector>

struct SampleInfo {
    QString Name;
    QString Material; // the first line of "Sample Information"
    QString Notes;
    QString Operator; // "Measured by"
    QString Shape;    // the shape list's text
    std::optional<double> DistanceMM;
    std::optional<double> AreaMM2;
};

// What the analyzer was set to while it measured; what is not known is empty.
struct MeasurementConditions {
    QString Analyzer; // the model, "Agilent 4294A"
    QString Identity; // its own answer to "who are you", where it was asked
    std::optional<int> Averaging;
    std::optional<double> OscLevelV;
    std::optional<double> BiasV;
    std::optional<int> Bandwidth; // the analyzer's bandwidth setting
    std::optional<bool> Compensated;
    std::optional<double> TemperatureC;
};

// One point of the spectrum: |Z| in Ohm and theta in degrees at a frequency
// in kHz, as the analyzer's "|Z| - theta" traces deliver them.
struct SpectrumPoint {
    double FrequencyKHz = 0;
    double ZOhm = 0;
    double ThetaDeg = 0;
};

// The complex impedance of a point.
std::complex<double> Impedance(const SpectrumPoint& p);

// |Z| and theta at the spot frequency. Zero |Z| or zero theta were never
// measured (a trace that did not arrive).
struct SpotReading {
    double FrequencyKHz = 1;
    double ZOhm = 0;
    double ThetaDeg = 0;
    bool Measured() const;
};

struct Measurement {
    QString Title; // the chart's title, the sample's name when it was measured
    SampleInfo Sample;
    MeasurementConditions Conditions;
    std::vector<SpectrumPoint> Spectrum; // ascending frequency after Sort()
    std::optional<SpotReading> Spot;

    bool Empty() const { return Spectrum.empty(); }
    // Ascending frequency; points of equal frequency keep their order.
    void Sort();
    // The lowest and highest frequency; 0 and 0 without points.
    double MinKHz() const;
    double MaxKHz() const;
};

// |Z| of the spectrum's point nearest to fKHz (the first of equal distance);
// none without points.
std::optional<double> ZNear(const Measurement& m, double fKHz);

// The spectrum with the spot point merged in at its frequency, as the chart
// and the files hold it: sorted, the spot point before the spectrum's points
// of equal frequency. Without a measured spot reading, the spectrum.
std::vector<SpectrumPoint> PointsWithSpot(const Measurement& m);

// The reverse: the first point at exactly spotKHz (in list order) becomes the
// spot reading and leaves the spectrum; a point with |Z| or theta of 0 is no
// spot reading and stays. Without such a point the spectrum stays whole.
void SeparateSpot(std::vector<SpectrumPoint> points, double spotKHz, Measurement& into);
