// "Material Card..." on the real window: a card built from resonators of the
// simulated material set measured with "Read New Spectrum", its table against
// the material's constants, save and open, CSV as quarvex-cli writes it, copy,
// print to PDF, remove, and resonators that are refused with their message.
#include "chart/chartmodel.h"
#include "cli/clicommands.h"
#include "evaluation/materialcard.h"
#include "evaluation/materialcardwindow.h"
#include "records/datatablefile.h"
#include "simulator/materialset.h"
#include "tests/instrument/measuringform.h"
#include "tests/report/pdfpage.h"
#include "tests/support/materialsweep.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextStream>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <numbers>

namespace {

void SetRange(MeasuringForm& f, const QString& start, const QString& stop) {
    f.ui->Edit1->setText(start);
    PressEnter(f.ui->Edit1);
    f.ui->Edit2->setText(stop);
    PressEnter(f.ui->Edit2);
}

// A sample of the set read over a window around its resonance with 401
// more points in it, as quarvex-cli measure --more reads it.
void Read(MeasuringForm& f, const QString& iface, const QString& from, const QString& to) {
    f.Connect(iface);
    f.ui->Button6->click(); // "Read New Spectrum"
    SetRange(f, from, to);
    f.ui->Button7->click(); // "Read More Points"
    SetRange(f, from, to);
}

MaterialCardWindow* OpenCard(MeasuringForm& f) {
    f.ui->buttonMaterialCard->click();
    return f.form->findChild<MaterialCardWindow*>();
}

QPushButton* Button(MaterialCardWindow* w, const QString& text) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

void SetFields(MaterialCardWindow* w, ResonatorShape shape, const std::map<std::string, QString>& dims,
               const QString& label = {}) {
    w->SetShape(shape);
    for (const std::string& key : DimensionKeys(shape))
        w->DimensionField(key)->setText(dims.count(key) ? dims.at(key) : QString());
    w->LabelField()->setText(label);
}

struct Row {
    QString Symbol, Value, Unit, Resonator, Spread;
};
std::vector<Row> TableRows(MaterialCardWindow* w) {
    std::vector<Row> rows;
    const QTableWidget* t = w->Table();
    for (int i = 0; i < t->rowCount(); ++i)
        rows.push_back({t->item(i, 0)->text(), t->item(i, 1)->text(), t->item(i, 2)->text(),
                        t->item(i, 3)->text(), t->item(i, 4)->text()});
    return rows;
}

QString ListText(MaterialCardWindow* w) {
    QStringList lines;
    for (int i = 0; i < w->ResonatorList()->count(); ++i)
        lines << w->ResonatorList()->item(i)->text();
    return lines.join('\n');
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A sample of the set as a diagram file: n points from lo to hi (kHz) and the
// spot point at 1 kHz.
QString SaveSpectrum(const QString& file, const char* preset, double lo, double hi, int n = 401) {
    ChartModel chart;
    FillMaterialSpectrum(chart, preset, lo, hi, n);
    chart.SaveToFile(file);
    return file;
}

void AddFile(MeasuringForm& f, MaterialCardWindow* w, const QString& file) {
    f.dialogs.FileAnswers.push_back(FileAnswer{file});
    Button(w, "Add from File...")->click();
}

// Disc, bar and thickness plate of the simulated material measured in the
// window and added as shown; the table holds each constant they give with
// its resonator. Bound as for the measured set on the command line: the fit
// finds the resonances between the points, 0.1 %; Qm and tan delta 1 %.
TEST(MaterialCardWindow, BuildsTheCardFromThreeMeasurements) {
    MeasuringForm f;
    f.ui->Edit4->setText("sample");
    MaterialCardWindow* w = OpenCard(f);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Material Card");
    w->MaterialField()->setText("simulated PZT");
    w->BatchField()->setText("B7");
    w->DensityField()->setText("7750");

    const struct {
        const char* iface;
        const char* from;
        const char* to;
        ResonatorShape shape;
        std::map<std::string, QString> dims;
        const char* label;
    } measured[] = {
        {"sim4", "150", "600", ResonatorShape::Disc, {{"D", "10"}, {"t", "1"}}, "disc"},
        {"sim5", "85", "105", ResonatorShape::Bar, {{"l", "15"}, {"w", "3"}, {"t", "1,0"}}, "bar"},
        {"sim7", "1800", "2400", ResonatorShape::Plate, {{"t", "1"}, {"A", "100"}}, "plate"},
    };
    for (const auto& m : measured) {
        Read(f, m.iface, m.from, m.to);
        SetFields(w, m.shape, m.dims, m.label);
        Button(w, "Add Current Measurement")->click();
    }
    ASSERT_EQ(w->ResonatorList()->count(), 3);
    // added: the fields are empty for the next resonator
    EXPECT_TRUE(w->DimensionField("t")->text().isEmpty());
    EXPECT_TRUE(w->LabelField()->text().isEmpty());
    EXPECT_FALSE(ListText(w).contains("refused")) << ListText(w).toStdString();
    EXPECT_TRUE(ListText(w).contains("(fit)")) << ListText(w).toStdString();
    EXPECT_EQ(w->Card().Resonators[1].Dimensions.at("t"), 1.0); // "1,0" read as a number

    const sim::SimulatedMaterial m = sim::MaterialOfSet();
    const std::map<QString, double> truth = {
        {"kp", m.Kp()},   {"sigma", m.Poisson()},    {"s11E", m.S11E}, {"d31", m.D31},
        {"k31", m.K31()}, {"eps33T", m.Eps33T},      {"kt", m.Kt},     {"c33D", m.C33D},
        {"Qm", m.QMech},  {"tan_delta", m.TanDelta},
    };
    std::map<QString, QStringList> sources;
    const QRegularExpression plainNumber("^-?[0-9]+(\\.[0-9]+)?(e[-+][0-9]+)?$");
    for (const Row& r : TableRows(w)) {
        sources[r.Symbol] << r.Resonator;
        EXPECT_TRUE(plainNumber.match(r.Value).hasMatch()) << r.Value.toStdString();
        EXPECT_FALSE(r.Unit.isEmpty()) << r.Symbol.toStdString();
        if (!truth.count(r.Symbol)) continue;
        const bool loss = r.Symbol == "Qm" || r.Symbol == "tan_delta";
        EXPECT_NEAR(r.Value.toDouble() / truth.at(r.Symbol), 1, loss ? 1e-2 : 1e-3)
            << r.Symbol.toStdString() << " from " << r.Resonator.toStdString();
        // given by more than one resonator: the spread beside each value
        EXPECT_EQ(r.Spread.isEmpty(), r.Symbol == "kp" || r.Symbol == "k31" || r.Symbol == "kt" ||
                                          r.Symbol == "sigma" || r.Symbol == "c33D")
            << r.Symbol.toStdString();
    }
    for (const auto& [symbol, _] : truth)
        EXPECT_TRUE(sources.count(symbol)) << symbol.toStdString();
    EXPECT_EQ(sources["eps33T"], (QStringList{"disc", "bar", "plate"}));
    EXPECT_EQ(sources["d31"], (QStringList{"disc", "bar"}));
    EXPECT_EQ(sources["kt"], QStringList{"plate"});
}

// The card saved and opened again (in a second window) gives the same table;
// its CSV is what quarvex-cli constants --card writes; copied as text; printed
// on one PDF page.
TEST(MaterialCardWindow, SaveOpenCsvCopyAndPrint) {
    MeasuringForm f;
    MaterialCardWindow* w = OpenCard(f);
    ASSERT_NE(w, nullptr);
    w->MaterialField()->setText("PZT, \"weich\"");
    w->DensityField()->setText("7750");
    SetFields(w, ResonatorShape::Bar, {{"l", "15"}, {"w", "3"}, {"t", "1"}});
    AddFile(f, w, SaveSpectrum(f.appDir.file("bar.dia"), "material-bar", 85, 105));
    SetFields(w, ResonatorShape::Disc, {{"D", "10"}, {"t", "1"}});
    AddFile(f, w, SaveSpectrum(f.appDir.file("disc.dia"), "material-disc", 150, 600));
    ASSERT_EQ(w->ResonatorList()->count(), 2);
    EXPECT_TRUE(ListText(w).startsWith("bar (bar; l=15, t=1, w=3): fs ")) << ListText(w).toStdString();
    const std::vector<Row> rows = TableRows(w);
    ASSERT_FALSE(rows.empty());

    const QString card = f.appDir.file("card.json");
    f.dialogs.FileAnswers.push_back(FileAnswer{card});
    Button(w, "Save...")->click();
    ASSERT_TRUE(QFile::exists(card));

    MeasuringForm g;
    MaterialCardWindow* v = OpenCard(g);
    g.dialogs.FileAnswers.push_back(FileAnswer{card});
    Button(v, "Open...")->click();
    EXPECT_EQ(v->MaterialField()->text(), "PZT, \"weich\"");
    EXPECT_EQ(v->DensityField()->text(), "7750");
    EXPECT_EQ(ListText(v), ListText(w));
    const std::vector<Row> again = TableRows(v);
    ASSERT_EQ(again.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(again[i].Symbol, rows[i].Symbol);
        EXPECT_EQ(again[i].Value, rows[i].Value) << rows[i].Symbol.toStdString();
        EXPECT_EQ(again[i].Resonator, rows[i].Resonator);
    }

    const QString csv = g.appDir.file("card.csv");
    g.dialogs.FileAnswers.push_back(FileAnswer{csv});
    Button(v, "Export CSV...")->click();
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    ASSERT_EQ(RunCli({"constants", "--card", card, "--csv"}, outStream, errStream), kCliOk)
        << err.toStdString();
    outStream.flush();
    EXPECT_EQ(QString::fromUtf8(Bytes(csv)), out);
    EXPECT_TRUE(out.contains("\r\ncard,,,k31,")) << out.toStdString();

    Button(v, "Copy")->click();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("Material: PZT, \"weich\"\nBatch: \nDensity: 7750 kg/m³\n"))
        << copied.toStdString();
    for (const Row& r : rows)
        EXPECT_TRUE(copied.contains(QRegularExpression("\\n" + QRegularExpression::escape(r.Symbol) + " +" +
                                                       QRegularExpression::escape(r.Value) + " ")))
            << r.Symbol.toStdString();

    const QString pdf = g.appDir.file("card.pdf");
    g.dialogs.OnPrintSetup = [pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    };
    g.dialogs.PrintSetupAnswers.push_back(true);
    Button(v, "Print...")->click();
    const PdfText t = ReadPdfText(pdf);
    ASSERT_EQ(t.Pages, 1);
    QStringList words;
    for (const PdfWord& word : t.Words())
        words << word.Text;
    EXPECT_TRUE(words.contains("k31"));
    EXPECT_TRUE(words.contains(rows.front().Value)) << rows.front().Value.toStdString();
    EXPECT_TRUE(g.dialogs.Messages.isEmpty());
}

// A data table is taken as a diagram is: the bar's spectrum as the window
// saves a table gives k31 as the diagram does.
TEST(MaterialCardWindow, AddsADataTable) {
    const sim::Sample bar = sim::MaterialSetSample("material-bar").Model;
    std::vector<DataTableRow> rows;
    for (int i = -1; i < 401; ++i) {
        const double f = i < 0 ? 1.0 : 85 + 20.0 * i / 400;
        const auto z = sim::SampleImpedance(bar, f * 1e3);
        rows.push_back({f, std::abs(z), std::arg(z) * 180 / std::numbers::pi});
    }
    MeasuringForm f;
    const QString table = f.appDir.file("bar.txt");
    WriteDataTableFile(table, DataTableHeader{}, rows);
    MaterialCardWindow* w = OpenCard(f);
    w->DensityField()->setText("7750");
    SetFields(w, ResonatorShape::Bar, {{"l", "15"}, {"w", "3"}, {"t", "1"}});
    AddFile(f, w, table);
    ASSERT_EQ(w->ResonatorList()->count(), 1);
    EXPECT_TRUE(ListText(w).startsWith("bar (bar; l=15, t=1, w=3): fs ")) << ListText(w).toStdString();
    EXPECT_TRUE(ListText(w).endsWith("(fit)")) << ListText(w).toStdString();
    bool k31 = false;
    for (const Row& r : TableRows(w))
        if (r.Symbol == "k31") {
            k31 = true;
            EXPECT_NEAR(r.Value.toDouble() / sim::MaterialOfSet().K31(), 1, 1e-3);
        }
    EXPECT_TRUE(k31);
    EXPECT_TRUE(f.dialogs.Messages.isEmpty());
}

// "Remove" takes the selected resonator and what only it gave.
TEST(MaterialCardWindow, RemoveTakesTheSelectedResonator) {
    MeasuringForm f;
    MaterialCardWindow* w = OpenCard(f);
    w->DensityField()->setText("7750");
    SetFields(w, ResonatorShape::Bar, {{"l", "15"}, {"w", "3"}, {"t", "1"}});
    AddFile(f, w, SaveSpectrum(f.appDir.file("bar.dia"), "material-bar", 85, 105));
    SetFields(w, ResonatorShape::Plate, {{"t", "1"}, {"A", "100"}});
    AddFile(f, w, SaveSpectrum(f.appDir.file("plate.dia"), "material-plate", 1800, 2400));
    ASSERT_EQ(w->ResonatorList()->count(), 2);
    w->ResonatorList()->setCurrentRow(0);
    Button(w, "Remove")->click();
    ASSERT_EQ(w->ResonatorList()->count(), 1);
    EXPECT_TRUE(ListText(w).startsWith("plate (plate;")) << ListText(w).toStdString();
    for (const Row& r : TableRows(w)) {
        EXPECT_EQ(r.Resonator, "plate");
        EXPECT_NE(r.Symbol, "k31");
    }
    ASSERT_EQ(w->Card().Resonators.size(), 1u);
}

// A resonator that cannot be evaluated shows why in the list and gives no
// value; the other one still makes the card.
TEST(MaterialCardWindow, RefusedResonatorShowsItsMessage) {
    const struct {
        const char* name;
        QString density;
        std::map<std::string, QString> dims;
        QString message;
    } cases[] = {
        {"length missing", "7750", {{"w", "3"}, {"t", "1"}}, "bar: the length l (mm) is missing"},
        {"width not above 0", "7750", {{"l", "15"}, {"w", "-3"}, {"t", "1"}}, "must be above 0 (it is -3)"},
        {"density",
         "500",
         {{"l", "15"}, {"w", "3"}, {"t", "1"}},
         "the density 500 kg/m³ lies outside 1000 to 20000 kg/m³"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeasuringForm f;
        MaterialCardWindow* w = OpenCard(f);
        w->DensityField()->setText(c.density);
        SetFields(w, ResonatorShape::Bar, c.dims, "the bar");
        AddFile(f, w, SaveSpectrum(f.appDir.file("bar.dia"), "material-bar", 85, 105));
        ASSERT_EQ(w->ResonatorList()->count(), 1);
        const QString line = w->ResonatorList()->item(0)->text();
        EXPECT_TRUE(line.startsWith("the bar (bar; ")) << line.toStdString();
        EXPECT_TRUE(line.contains(": refused: ")) << line.toStdString();
        EXPECT_TRUE(line.contains(c.message)) << line.toStdString();
        EXPECT_EQ(w->Table()->rowCount(), 0);
        EXPECT_TRUE(f.dialogs.Messages.isEmpty());
    }
}

// A dimension that is no number is refused at once, and nothing is added.
TEST(MaterialCardWindow, DimensionThatIsNoNumberIsRefused) {
    MeasuringForm f;
    MaterialCardWindow* w = OpenCard(f);
    w->DensityField()->setText("7750");
    SetFields(w, ResonatorShape::Disc, {{"D", "10 mm"}, {"t", "1"}});
    AddFile(f, w, SaveSpectrum(f.appDir.file("disc.dia"), "material-disc", 150, 600));
    EXPECT_EQ(w->ResonatorList()->count(), 0);
    ASSERT_EQ(f.dialogs.Messages.size(), 1);
    EXPECT_TRUE(f.dialogs.Messages[0].Text.contains("D needs a number, not \"10 mm\""))
        << f.dialogs.Messages[0].Text.toStdString();
}

} // namespace
