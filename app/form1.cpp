#include "app/form1.h"

#include "app/appdirs.h"
#include "app/dialogs.h"
#include "app/guard.h"
#include "app/session.h"
#include "ui_form1.h"

#include <QCloseEvent>

TForm1::TForm1(Session& session, Dialogs& dialogs, const TForm1Options& options, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TForm1>()), session_(session), dialogs_(dialogs),
      options_(options) {
    ui_->setupUi(this);
    InitChartDesign();
    connect(ui_->Beenden1, &QAction::triggered, this, &TForm1::Beenden1Click);
    connect(ui_->Hilfe1, &QAction::triggered, this, &TForm1::Hilfe1Click);
    FormCreate();
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::FormCreate() {
    Guarded(dialogs_, [&] {
        const AppDirs dirs = ResolveAppDirs(options_.ProgramPath);
        session_.AppDir = dirs.AppDir;
        session_.BackupDir = dirs.BackupDir;
        session_.DataDir = dirs.DataDir;
        CreateWorkingFolders(dirs);
        session_.SetStartValues();
    });
}

void TForm1::FormClose() {}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TForm1::Beenden1Click() { close(); }

void TForm1::FormDestroy() {}

void TForm1::Hilfe1Click() { emit aboutRequested(); }
