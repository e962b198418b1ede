// Saving the analyzer traffic from the log's context menu.
#include "app/dialogs.h"
#include "app/form1.h"
#include "app/guard.h"
#include "app/textfile.h"
#include "instrument/transcript.h"
#include "ui_form1.h"

#include <QMenu>

void TForm1::InitTranscriptMenu() {
    // With this policy the log emits a signal instead of opening its own menu; the slot then
    // builds the standard menu and extends it.
    ui_->Memo2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_->Memo2, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The caller owns the standard menu; exec blocks until it closes, so it is freed only
        // afterwards.
        std::unique_ptr<QMenu> menu(ui_->Memo2->createStandardContextMenu());
        menu->addSeparator();
        menu->addAction(QStringLiteral("Save Traffic Transcript..."), this,
                        [this] { Guarded(dialogs_, [&] { SaveTranscriptClick(); }); });
        menu->exec(ui_->Memo2->mapToGlobal(pos));
    });
}

void TForm1::SaveTranscriptClick() {
    // Works on a copy, so the title, filter and cleared callback set here do not stay in
    // SaveDialog1.
    FileDialogRequest request = SaveDialog1;
    request.Title = QStringLiteral("Save Traffic Transcript...");
    request.Filter = QStringLiteral("Transcript (txt)|*.txt");
    request.FilterIndex = 1;
    request.DefaultExt = QStringLiteral("txt");
    request.FileName.clear();
    request.OnTypeChange = nullptr;
    request.ConfirmOverwrite = true;
    const auto answer = dialogs_.SaveFile(request);
    // A cancelled dialog writes nothing.
    if (!answer) return;
    WriteFileBytes(answer->FileName, QByteArray::fromStdString(sicl::Transcript::Global().Text()));
}
