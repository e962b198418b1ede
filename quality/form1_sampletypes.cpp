// The "Quality Control" box of the "Sample" page: sample types from the
// catalogue QC.txt with their nominal values and tolerances, chosen, edited,
// added, replaced and deleted. Every change keeps the old catalogue in the
// backup folder.
#include "app/controls.h"
#include "app/dialogs.h"
#include "app/errors.h"
#include "app/fieldnumber.h"
#include "app/form1.h"
#include "app/guard.h"
#include "app/misc.h"
#include "app/session.h"
#include "app/timestamp.h"
#include "quality/catalogueedit.h"
#include "quality/cataloguefile.h"
#include "quality/unnamed.h"
#include "ui_form1.h"

namespace {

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

// A damaged or unreadable catalogue is reported and the start goes on; the
// list then holds the types read before the damage.
void TForm1::LoadSampleTypeList() {
    QComboBox* list = ui_->ComboBox2;
    while (list->count() > kNone + 1)
        list->removeItem(list->count() - 1);
    const QString file = CatalogueFilesIn(session_.records.AppDir, session_.records.BackupDir).Catalogue;
    Guarded(dialogs_, [&] {
        CreateCatalogueIfMissing(file);
        const CatalogueText text = ReadCatalogueFile(file);
        for (const SampleType& type : text.Records)
            list->addItem(type.Name);
        RequireWhole(text, file);
    });
    list->setCurrentIndex(kNone);
}

void TForm1::ComboBox2Change() {
    if (ItemIndex(ui_->ComboBox2) == kNone) {
        session_.quality.QcCapNominal = session_.quality.QcCapTol = 0;
        session_.quality.QcTanNominal = session_.quality.QcTanTol = 0;
        session_.quality.QcKNominal = session_.quality.QcKTol = 0;
        session_.quality.HullCurveFile.clear();
        for (QLineEdit* field :
             {ui_->Edit21, ui_->Edit22, ui_->Edit23, ui_->Edit24, ui_->Edit20, ui_->Edit26})
            field->setText(Fixed9(0));
        ui_->Edit25->clear();
    } else {
        // also a typed name: the last record of that name wins
        const std::vector<SampleType> records = ReadWholeCatalogue(
            CatalogueFilesIn(session_.records.AppDir, session_.records.BackupDir).Catalogue);
        if (const SampleType* type = FindLast(records, ui_->ComboBox2->currentText())) {
            const struct {
                QLineEdit* field;
                const QString& text;
                double& value;
            } values[] = {
                {ui_->Edit21, type->CapNominal, session_.quality.QcCapNominal},
                {ui_->Edit22, type->CapTol, session_.quality.QcCapTol},
                {ui_->Edit23, type->TanNominal, session_.quality.QcTanNominal},
                {ui_->Edit24, type->TanTol, session_.quality.QcTanTol},
                {ui_->Edit20, type->KNominal, session_.quality.QcKNominal},
                {ui_->Edit26, type->KTol, session_.quality.QcKTol},
            };
            for (const auto& v : values) {
                v.field->setText(v.text);
                v.value = FieldReal(v.text.toStdString());
            }
            session_.quality.HullCurveFile = type->HullCurveFile;
            ui_->Edit25->setText(type->HullCurveFile);
        }
    }
    qcontrol();
}

void TForm1::Edit21Exit() {
    session_.quality.QcCapNominal = RewriteNineDecimals(ui_->Edit21);
    qcontrol();
}

void TForm1::Edit22Exit() {
    session_.quality.QcCapTol = RewriteNineDecimals(ui_->Edit22);
    qcontrol();
}

void TForm1::Edit23Exit() {
    session_.quality.QcTanNominal = RewriteNineDecimals(ui_->Edit23);
    qcontrol();
}

void TForm1::Edit24Exit() {
    session_.quality.QcTanTol = RewriteNineDecimals(ui_->Edit24);
    qcontrol();
}

void TForm1::Edit20Exit() {
    session_.quality.QcKNominal = RewriteNineDecimals(ui_->Edit20);
    qcontrol();
}

void TForm1::Edit26Exit() {
    session_.quality.QcKTol = RewriteNineDecimals(ui_->Edit26);
    qcontrol();
}

// The value and the verdicts follow every keystroke; the text gets its nine
// decimals when the field is left, so that a number is typed as it is meant.
void TForm1::Edit26Change() {
    session_.quality.QcKTol = FieldValue(ui_->Edit26);
    qcontrol();
}

// The catalogue changes first; the list and the message follow only when the
// new catalogue is in place.
void TForm1::Button22Click() {
    QComboBox* list = ui_->ComboBox2;
    if (list->currentText().isEmpty()) list->setEditText(UnnamedTypeName(session_.quality.RandSeed));
    const QString name = list->currentText();
    if (IsNone(name) || !IsStorableLine(name)) {
        dialogs_.MessageDlg(QStringLiteral("Type Name Invalid."), MsgKind::Error, mbOK);
        return;
    }
    const SampleType type{name,
                          StorableText(ui_->Edit21),
                          StorableText(ui_->Edit22),
                          StorableText(ui_->Edit23),
                          StorableText(ui_->Edit24),
                          StorableText(ui_->Edit20),
                          StorableText(ui_->Edit26),
                          StorableText(ui_->Edit25)};
    const CatalogueFiles files = CatalogueFilesIn(session_.records.AppDir, session_.records.BackupDir);
    const auto change = AddOrReplace(ReadWholeCatalogue(files.Catalogue), type, [&](const SampleType&) {
        return dialogs_.MessageDlg(QStringLiteral("Type ") + name +
                                       QStringLiteral(" does already exist. Replace?"),
                                   MsgKind::Warning, mbOK | mbAbort) == ModalResult::mrOK;
    });
    if (!change) return;
    ReplaceCatalogue(files, change->Records, QString::fromStdString(TimeStamp()));
    if (change->Matches == 0) list->addItem(name);
    // the type now stands selected: its verdicts show at once
    ComboBox2Change();
    dialogs_.MessageDlg(QStringLiteral("Type ") + name + QStringLiteral(" added."), MsgKind::Information,
                        mbOK);
}

void TForm1::Button23Click() {
    ui_->ComboBox2->setEditText(ui_->Edit4->text());
    // the values behind the results shown; a result that shows "---" gives a
    // nominal of 0, which the tolerance check does not judge
    const double c = session_.results.CapacitanceNF.value_or(0);
    const double tan = session_.results.LossTangentE4.value_or(0);
    const double keff = session_.results.KEffPercent.value_or(0);
    ui_->Edit21->setText(Fixed9(c));
    ui_->Edit23->setText(Fixed9(tan));
    ui_->Edit20->setText(Fixed9(keff));
    ui_->Edit22->setText(Fixed9(c / 10));
    ui_->Edit24->setText(Fixed9(tan / 10));
    ui_->Edit26->setText(Fixed9(keff / 10));
    Edit21Exit();
    Edit23Exit();
    Edit20Exit();
    Edit22Exit();
    Edit24Exit();
    Edit26Exit();
    Button22Click();
}

// The list follows the catalogue: every item of the name goes, also when the
// name was typed. The verdicts and the session's values stay until the next
// selection or check.
void TForm1::Button24Click() {
    QComboBox* list = ui_->ComboBox2;
    const QString name = list->currentText();
    if (IsNone(name) || name.isEmpty()) {
        dialogs_.MessageDlg(QStringLiteral("Type Name Invalid."), MsgKind::Error, mbOK);
        return;
    }
    const CatalogueFiles files = CatalogueFilesIn(session_.records.AppDir, session_.records.BackupDir);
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
    for (QLineEdit* field : {ui_->Edit21, ui_->Edit22, ui_->Edit23, ui_->Edit24, ui_->Edit20, ui_->Edit26})
        field->setText(QStringLiteral("0"));
    ui_->Edit25->clear(); // the hull-curve line stays empty in types added next
}
