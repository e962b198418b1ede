#pragma once
// The main window. Declared once here; each area defines the handlers it owns.

#include <QMainWindow>
#include <QStringList>
#include <memory>

namespace Ui {
class TForm1;
}
class Dialogs;
struct Session;

struct TForm1Options {
    QString ProgramPath;     // the program file, for the working folders
    QStringList Arguments;   // command-line arguments after the program name
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(Session& session, Dialogs& dialogs, const TForm1Options& options, QWidget* parent = nullptr);
    ~TForm1() override;

    Ui::TForm1* ui() const { return ui_.get(); }
    Session& session() const { return session_; }
    Dialogs& dialogs() const { return dialogs_; }

    // Life cycle
    void FormCreate();
    void FormDestroy();
    void Beenden1Click();
    void Hilfe1Click();

signals:
    void aboutRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();
    // Design-time settings of the three charts (chart area)
    void InitChartDesign();

    std::unique_ptr<Ui::TForm1> ui_;
    Session& session_;
    Dialogs& dialogs_;
    TForm1Options options_;
};
