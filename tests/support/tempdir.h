#pragma once
#include <QString>
#include <QTemporaryDir>

// A temporary folder that the program takes as its program folder.
class TempAppDir {
  public:
    TempAppDir() { qputenv("QUARVEX_APPDIR", dir_.path().toLocal8Bit()); }
    ~TempAppDir() { qunsetenv("QUARVEX_APPDIR"); }
    QString path() const { return dir_.path() + u'/'; }
    QString file(const QString& name) const { return path() + name; }

  private:
    QTemporaryDir dir_;
};
