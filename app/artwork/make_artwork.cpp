// Draws the pictures of the splash and About windows: the impedance curve of
// a piezo ceramic resonator (Butterworth-Van Dyke circuit) with the program's
// name; and the program's icon, the same curve in the About picture's
// colours, as SVG. Run once; its output is committed as app/artwork/*.jpg and
// app/artwork/quarvex.svg (render_icons.sh makes the icon's PNG sizes).
//   make_artwork <output folder>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <complex>

namespace {

// |Z| in Ohm and the phase in degrees of a resonator with a series
// resonance near 200 kHz and an antiresonance near 226 kHz.
std::complex<double> Impedance(double fHz) {
    const double w = 2 * M_PI * fHz;
    const double c0 = 2.0e-9, r = 30.0, c1 = 0.55e-9;
    const double l = 1.0 / (std::pow(2 * M_PI * 200e3, 2) * c1);
    const std::complex<double> j(0, 1);
    const std::complex<double> motional = r + j * w * l + 1.0 / (j * w * c1);
    return 1.0 / (j * w * c0 + 1.0 / motional);
}

// The curve across rect: log |Z| (or the phase) over a logarithmic frequency axis.
QPainterPath Curve(const QRectF& rect, bool phase) {
    QPainterPath path;
    const double f0 = 150e3, f1 = 290e3;
    const int n = 800;
    for (int i = 0; i <= n; ++i) {
        const double f = f0 * std::pow(f1 / f0, double(i) / n);
        const std::complex<double> z = Impedance(f);
        double v;
        if (phase)
            v = (std::arg(z) * 180 / M_PI + 90) / 180; // -90 .. 90 degrees to 0 .. 1
        else
            v = (std::log10(std::abs(z)) - 0.5) / 4.5; // 3 Ohm .. 100 kOhm to 0 .. 1
        const QPointF p(rect.left() + rect.width() * i / n,
                        rect.bottom() - rect.height() * std::clamp(v, 0.0, 1.0));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

void Grid(QPainter& p, const QRectF& rect, const QColor& color) {
    p.setPen(QPen(color, 1, Qt::DotLine));
    for (int i = 0; i <= 10; ++i) {
        const double x = rect.left() + rect.width() * i / 10;
        p.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
    }
    for (int i = 0; i <= 4; ++i) {
        const double y = rect.top() + rect.height() * i / 4;
        p.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
    }
}

void Name(QPainter& p, const QRectF& rect, int size, const QString& subtitle) {
    QFont big(QStringLiteral("Liberation Sans"), size, QFont::Bold);
    big.setLetterSpacing(QFont::PercentageSpacing, 108);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Quarvex"));
    QFont small(QStringLiteral("Liberation Sans"), size * 2 / 5);
    p.setFont(small);
    p.setPen(QColor(200, 210, 225));
    p.drawText(rect.adjusted(2, size * 1.6, 0, 0), Qt::AlignLeft | Qt::AlignTop, subtitle);
}

QImage Splash() {
    QImage img(436, 159, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot(196, 14, 226, 131);
    Grid(p, plot, QColor(60, 60, 60));
    p.setPen(QPen(QColor(40, 110, 220), 1.5));
    p.drawPath(Curve(plot, true));
    p.setPen(QPen(QColor(255, 70, 40), 2.5));
    p.drawPath(Curve(plot, false));
    Name(p, QRectF(14, 34, 170, 120), 26, QStringLiteral("Version 2.1\nfor Agilent 4294A"));
    return img;
}

QImage About() {
    QImage img(436, 153, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 153);
    sky.setColorAt(0, QColor(16, 28, 56));
    sky.setColorAt(1, QColor(4, 8, 20));
    p.fillRect(img.rect(), sky);
    const QRectF plot(190, 12, 234, 129);
    Grid(p, plot, QColor(50, 65, 95));
    p.setPen(QPen(QColor(90, 160, 255), 1.5));
    p.drawPath(Curve(plot, true));
    p.setPen(QPen(QColor(255, 190, 40), 2.5));
    p.drawPath(Curve(plot, false));
    Name(p, QRectF(16, 34, 170, 110), 26, QStringLiteral("Piezo ceramics\nimpedance analysis"));
    return img;
}

// The resonator's log |Z| (or phase) across rect as SVG path data, leaving
// out points closer than 1.5 units to the last one. The icon shows a
// narrower band around the resonance than the pictures, so that the dip and
// the peak still read at 16 pixels.
QString SvgCurve(const QRectF& rect, bool phase) {
    const double f0 = 165e3, f1 = 265e3;
    const int n = 110;
    QString d;
    QPointF last;
    for (int i = 0; i <= n; ++i) {
        const double f = f0 * std::pow(f1 / f0, double(i) / n);
        const std::complex<double> z = Impedance(f);
        const double v = phase ? (std::arg(z) * 180 / M_PI + 90) / 180 * 0.9 + 0.05 // -90 .. 90 degrees
                               : (std::log10(std::abs(z)) - 1.0) / 3.6;             // 10 Ohm .. 40 kOhm
        const QPointF p(rect.left() + rect.width() * i / n,
                        rect.top() + rect.height() * (1 - std::clamp(v, 0.0, 1.0)));
        if (i > 0 && i < n && std::hypot(p.x() - last.x(), p.y() - last.y()) < 1.5) continue;
        d += (i == 0 ? u'M' : u' ') + QString::number(p.x(), 'f', 1) + u',' + QString::number(p.y(), 'f', 1);
        last = p;
    }
    return d;
}

QByteArray IconSvg() {
    const QRectF plot(36, 44, 184, 164);
    QString grid;
    for (int i = 0; i <= 4; ++i) {
        const double x = plot.left() + plot.width() * i / 4, y = plot.top() + plot.height() * i / 4;
        grid += QStringLiteral("M%1,%2 V%3 ").arg(x).arg(plot.top() - 4).arg(plot.bottom() + 4);
        grid += QStringLiteral("M%1,%2 H%3 ").arg(plot.left() - 4).arg(y).arg(plot.right() + 4);
    }
    const QString svg =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!-- Quarvex: the impedance curve of a piezo ceramic resonator (make_artwork.cpp) -->\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 "
            "256\">\n"
            "  <defs>\n"
            "    <linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
            "      <stop offset=\"0\" stop-color=\"#1c3064\"/>\n"
            "      <stop offset=\"1\" stop-color=\"#040814\"/>\n"
            "    </linearGradient>\n"
            "  </defs>\n"
            "  <rect x=\"8\" y=\"8\" width=\"240\" height=\"240\" rx=\"40\" fill=\"url(#sky)\"/>\n"
            "  <rect x=\"9\" y=\"9\" width=\"238\" height=\"238\" rx=\"39\" fill=\"none\" stroke=\"#32415f\" "
            "stroke-width=\"2\"/>\n"
            "  <path d=\"%1\" fill=\"none\" stroke=\"#32415f\" stroke-width=\"3\"/>\n"
            "  <path d=\"%2\" fill=\"none\" stroke=\"#5aa0ff\" stroke-width=\"9\" stroke-linejoin=\"round\" "
            "stroke-linecap=\"round\"/>\n"
            "  <path d=\"%3\" fill=\"none\" stroke=\"#ffbe28\" stroke-width=\"16\" stroke-linejoin=\"round\" "
            "stroke-linecap=\"round\"/>\n"
            "</svg>\n")
            .arg(grid.trimmed(), SvgCurve(plot, true), SvgCurve(plot, false));
    return svg.toUtf8();
}

bool WriteFile(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const bool ok = Splash().save(dir + QStringLiteral("/splash.jpg"), "JPEG", 90) &&
                    About().save(dir + QStringLiteral("/about.jpg"), "JPEG", 90) &&
                    WriteFile(dir + QStringLiteral("/quarvex.svg"), IconSvg());
    return ok ? 0 : 1;
}
