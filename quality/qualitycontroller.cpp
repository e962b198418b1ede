#include "quality/qualitycontroller.h"

#include "app/controls.h"
#include "app/dialogs.h"
#include "app/guard.h"
#include "base/errors.h"
#include "base/fieldnumber.h"
#include "base/misc.h"
#include "base/timestamp.h"
#include "chart/fastgraph.h"
#include "evaluation/results.h"
#include "quality/catalogueedit.h"
#include "quality/cataloguefile.h"
#include "quality/qualitystate.h"
#include "quality/unnamed.h"
#include "quality/verdict.h"
#include "records/recordsstate.h"
#include "results/recordbuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <array>

namespace {

void ShowVerdict(QLabel* label, Verdict v) {
    label->setText(VerdictText(v));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ToQColor(VerdictColor(v)));
    label->setPalette(p);
}

constexpr int kNone = 0; // the list's first item, "none": no type selected

QString Fixed9(double v) {
    return QString::fromStdString(FormatFixed(1, 9, v));
}

double FieldValue(const QLineEdit* field) {
    return FieldReal(field->text().toStdString());
}

// The field's value, its text rewritten with nine decimals.
double RewriteNineDecimals(QLineEdit* field) {
    const double v = FieldValue(field);
    field->setText(Fixed9(v));
    return v;
}

bool IsNone(const QString& name) {
    return name.toLower() == QStringLiteral("none");
}

// A field's text as a line of the catalogue.
QString StorableText(const QLineEdit* field) {
    const QString text = field->text();
    if (!IsStorableLine(text))
        throw EConvertError(("'" + text + "' cannot be kept in the sample-type catalogue").toStdString());
    return text;
}

} // namespace

QualityController::QualityController(QualityState& state, const Results& results, const RecordsState& folders,
                                     Dialogs& dialogs, const QualityControls& controls)
    : state_(state), results_(results), folders_(folders), dialogs_(dialogs), c_(controls) {}

void QualityController::Check() {
    if (ShowVerdicts() && c_.Popup->isChecked())
        dialogs_.MessageDlg(NonComplianceWarning(c_.Types->currentText()), MsgKind::Warning, mbOK);
}

bool QualityController::ShowVerdicts() {
    const Results& s = results_;
    const QualityState& q = state_;
    // a typed name that selects no item counts as no type
    const bool typeSelected = ItemIndex(c_.Types) > 0;
    std::array<Verdict, 3> verdicts{Verdict::NotJudged, Verdict::NotJudged, Verdict::NotJudged};
    if (typeSelected)
        verdicts = {Judge(s.CapacitanceNF, q.QcCapNominal, q.QcCapTol),
                    Judge(s.LossTangentE4, q.QcTanNominal, q.QcTanTol),
                    Judge(s.KEffPercent, q.QcKNominal, q.QcKTol)};
    ShowVerdict(c_.CapVerdict, verdicts[0]);
    ShowVerdict(c_.TanVerdict, verdicts[1]);
    ShowVerdict(c_.KEffVerdict, verdicts[2]);
    return std::count(verdicts.begin(), verdicts.end(), Verdict::Defect) > 0;
}

// A damaged or unreadable catalogue is reported and the start goes on; the
// list then holds the types read before the damage.
void QualityController::LoadTypeList() {
    QComboBox* list = c_.Types;
    while (list->count() > kNone + 1)
        list->removeItem(list->count() - 1);
    const QString file = CatalogueFilesIn(folders_.AppDir, folders_.BackupDir).Catalogue;
    Guarded(dialogs_, [&] {
        CreateCatalogueIfMissing(file);
        const CatalogueText text = ReadCatalogueFile(file);
        for (const SampleType& type : text.Records)
            list->addItem(type.Name);
        RequireWhole(text, file);
    });
    list->setCurrentIndex(kNone);
}

void QualityController::TypeChanged() {
    if (ItemIndex(c_.Types) == kNone) {
        state_.QcCapNominal = state_.QcCapTol = 0;
        state_.QcTanNominal = state_.QcTanTol = 0;
        state_.QcKNominal = state_.QcKTol = 0;
        state_.HullCurveFile.clear();
        for (QLineEdit* field : {c_.CapNominal, c_.CapTol, c_.TanNominal, c_.TanTol, c_.KNominal, c_.KTol})
            field->setText(Fixed9(0));
        c_.HullCurve->clear();
    } else {
        // also a typed name: the last record of that name wins
        const std::vector<SampleType> records =
            ReadWholeCatalogue(CatalogueFilesIn(folders_.AppDir, folders_.BackupDir).Catalogue);
        if (const SampleType* type = FindLast(records, c_.Types->currentText())) {
            const struct {
                QLineEdit* field;
                const QString& text;
                double& value;
            } values[] = {
                {c_.CapNominal, type->CapNominal, state_.QcCapNominal},
                {c_.CapTol, type->CapTol, state_.QcCapTol},
                {c_.TanNominal, type->TanNominal, state_.QcTanNominal},
                {c_.TanTol, type->TanTol, state_.QcTanTol},
                {c_.KNominal, type->KNominal, state_.QcKNominal},
                {c_.KTol, type->KTol, state_.QcKTol},
            };
            for (const auto& v : values) {
                v.field->setText(v.text);
                v.value = FieldReal(v.text.toStdString());
            }
            state_.HullCurveFile = type->HullCurveFile;
            c_.HullCurve->setText(type->HullCurveFile);
        }
    }
    Check();
}

void QualityController::CapNominalLeft() {
    state_.QcCapNominal = RewriteNineDecimals(c_.CapNominal);
    Check();
}

void QualityController::CapTolLeft() {
    state_.QcCapTol = RewriteNineDecimals(c_.CapTol);
    Check();
}

void QualityController::TanNominalLeft() {
    state_.QcTanNominal = RewriteNineDecimals(c_.TanNominal);
    Check();
}

void QualityController::TanTolLeft() {
    state_.QcTanTol = RewriteNineDecimals(c_.TanTol);
    Check();
}

void QualityController::KNominalLeft() {
    state_.QcKNominal = RewriteNineDecimals(c_.KNominal);
    Check();
}

void QualityController::KTolLeft() {
    state_.QcKTol = RewriteNineDecimals(c_.KTol);
    Check();
}

// The value and the verdicts follow every keystroke; the text gets its nine
// decimals when the field is left, so that a number is typed as it is meant.
void QualityController::KTolEdited() {
    state_.QcKTol = FieldValue(c_.KTol);
    Check();
}

// The catalogue changes first; the list and the message follow only when the
// new catalogue is in place.
void QualityController::AddOrReplaceType() {
    QComboBox* list = c_.Types;
    if (list->currentText().isEmpty()) list->setEditText(UnnamedTypeName(state_.RandSeed));
    const QString name = list->currentText();
    if (IsNone(name) || !IsStorableLine(name)) {
        dialogs_.MessageDlg(QStringLiteral("Type Name Invalid."), MsgKind::Error, mbOK);
        return;
    }
    const SampleType type{name,
                          StorableText(c_.CapNominal),
                          StorableText(c_.CapTol),
                          StorableText(c_.TanNominal),
                          StorableText(c_.TanTol),
                          StorableText(c_.KNominal),
                          StorableText(c_.KTol),
                          StorableText(c_.HullCurve)};
    const CatalogueFiles files = CatalogueFilesIn(folders_.AppDir, folders_.BackupDir);
    const auto change = AddOrReplace(ReadWholeCatalogue(files.Catalogue), type, [&](const SampleType&) {
        return dialogs_.MessageDlg(QStringLiteral("Type ") + name +
                                       QStringLiteral(" does already exist. Replace?"),
                                   MsgKind::Warning, mbOK | mbAbort) == ModalResult::mrOK;
    });
    if (!change) return;
    ReplaceCatalogue(files, change->Records, QString::fromStdString(TimeStamp()));
    if (change->Matches == 0) list->addItem(name);
    // the type now stands selected: its verdicts show at once
    TypeChanged();
    dialogs_.MessageDlg(QStringLiteral("Type ") + name + QStringLiteral(" added."), MsgKind::Information,
                        mbOK);
}

void QualityController::UseCurrentSampleData() {
    c_.Types->setEditText(c_.SampleName->text());
    // the values behind the results shown; a result that shows "---" gives a
    // nominal of 0, which the tolerance check does not judge
    const double c = results_.CapacitanceNF.value_or(0);
    const double tan = results_.LossTangentE4.value_or(0);
    const double keff = results_.KEffPercent.value_or(0);
    c_.CapNominal->setText(Fixed9(c));
    c_.TanNominal->setText(Fixed9(tan));
    c_.KNominal->setText(Fixed9(keff));
    c_.CapTol->setText(Fixed9(c / 10));
    c_.TanTol->setText(Fixed9(tan / 10));
    c_.KTol->setText(Fixed9(keff / 10));
    CapNominalLeft();
    TanNominalLeft();
    KNominalLeft();
    CapTolLeft();
    TanTolLeft();
    KTolLeft();
    AddOrReplaceType();
}

// The list follows the catalogue: every item of the name goes, also when the
// name was typed. The verdicts and the session's values stay until the next
// selection or check.
void QualityController::DeleteType() {
    QComboBox* list = c_.Types;
    const QString name = list->currentText();
    if (IsNone(name) || name.isEmpty()) {
        dialogs_.MessageDlg(QStringLiteral("Type Name Invalid."), MsgKind::Error, mbOK);
        return;
    }
    const CatalogueFiles files = CatalogueFilesIn(folders_.AppDir, folders_.BackupDir);
    const auto change = Remove(ReadWholeCatalogue(files.Catalogue), name, [&](const SampleType&) {
        return dialogs_.MessageDlg(QStringLiteral("Do you really want to delete Type ") + name +
                                       QStringLiteral(" ?"),
                                   MsgKind::Warning, mbOK | mbAbort) == ModalResult::mrOK;
    });
    if (!change) return;
    ReplaceCatalogue(files, change->Records, QString::fromStdString(TimeStamp()));
    for (int i = list->count() - 1; i > kNone; --i)
        if (list->itemText(i) == name) list->removeItem(i);
    list->setCurrentIndex(kNone);
    for (QLineEdit* field : {c_.CapNominal, c_.CapTol, c_.TanNominal, c_.TanTol, c_.KNominal, c_.KTol})
        field->setText(QStringLiteral("0"));
    c_.HullCurve->clear(); // the hull-curve line stays empty in types added next
}

std::optional<JudgedType> QualityController::TypeInForce() const {
    if (ItemIndex(c_.Types) <= 0) return std::nullopt; // "none", or a typed name that selects nothing
    const Results& s = results_;
    const QualityState& q = state_;
    JudgedType t;
    t.Name = c_.Types->currentText();
    t.CNominalNF = q.QcCapNominal;
    t.CTolNF = q.QcCapTol;
    t.TanNominalE4 = q.QcTanNominal;
    t.TanTolE4 = q.QcTanTol;
    t.KNominalPercent = q.QcKNominal;
    t.KTolPercent = q.QcKTol;
    // as ShowVerdicts judges them
    t.VerdictC = RecordVerdictOf(Judge(s.CapacitanceNF, q.QcCapNominal, q.QcCapTol));
    t.VerdictTan = RecordVerdictOf(Judge(s.LossTangentE4, q.QcTanNominal, q.QcTanTol));
    t.VerdictK = RecordVerdictOf(Judge(s.KEffPercent, q.QcKNominal, q.QcKTol));
    return t;
}

std::optional<SampleType> QualityController::CatalogueType(const QString& name) const {
    try {
        const CatalogueText text =
            ReadCatalogueFile(CatalogueFilesIn(folders_.AppDir, folders_.BackupDir).Catalogue);
        for (const SampleType& t : text.Records)
            if (t.Name == name) return t;
    } catch (const std::exception&) {
        // an unreadable catalogue gives no tolerances; the Sample page reports it
    }
    return std::nullopt;
}
