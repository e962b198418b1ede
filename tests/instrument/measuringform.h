#pragma once
// The real main window offscreen with scripted dialogs, a temporary program
// folder and the instrument traffic at hand, for the measuring tests.
#include "app/form1.h"
#include "app/session.h"
#include "chart/fastgraph.h"
#include "instrument/transcript.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/tempdir.h"
#include "ui_form1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <memory>
#include <string>
#include <vector>

struct MeasuringForm {
    MeasuringForm() {
        form = std::make_unique<TForm1>(session, dialogs, TForm1Options{appDir.file("quarvex"), {}});
        ui = form->ui();
        graph = ui->fastgraph1;
    }

    // "Connect..." to the analyzer behind the interface name.
    void Connect(const QString& interfaceName, int address = 17) {
        ui->Edit17->setText(interfaceName);
        ui->SpinEdit2->setValue(address);
        ui->Button12->click();
    }

    QStringList Log() const { return ui->Memo2->toPlainText().split(u'\n', Qt::SkipEmptyParts); }

    int Count(int series) const { return graph->Series[series].Points.Count(); }

    TempAppDir appDir;
    Session session;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;
    Ui::TForm1* ui = nullptr;
    TFastGraph* graph = nullptr;
};

inline void PressEnter(QWidget* field) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(field, &press);
}

// The command lines written since the transcript was last cleared, without
// their terminator.
inline std::vector<std::string> CommandsSent() {
    std::vector<std::string> lines;
    for (std::string line : sicl::Transcript::Global().Written()) {
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) line.resize(line.size() - 2);
        lines.push_back(line);
    }
    return lines;
}
