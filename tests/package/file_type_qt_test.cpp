// Qt's file-type lookup (the program's own file dialogs, KDE) with the
// installed type definition: a saved diagram is a Quarvex diagram by its
// content, with or without its extension; the Dia editor's ".dia" files stay
// the editor's.
#include "chart/fastgraph.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Write(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(FileType, QtTellsQuarvexDiagramsByContent) {
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed (scripts/setup.sh installs it)";
    QTemporaryDir dir;
    const QString mime = dir.filePath("share/mime");
    ASSERT_TRUE(QDir().mkpath(mime + "/packages"));
    ASSERT_TRUE(
        QFile::copy("/usr/share/mime/packages/freedesktop.org.xml", mime + "/packages/freedesktop.org.xml"));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("QUARVEX_TEST_SOURCE_DIR") +
                                "/packaging/org.quarvex.Quarvex.mime.xml",
                            mime + "/packages/org.quarvex.Quarvex.xml"));
    ASSERT_EQ(QProcess::execute("update-mime-database", {mime}), 0);
    // before Qt's database is first used in this process
    qputenv("XDG_DATA_DIRS", dir.filePath("share").toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath("home").toLocal8Bit());

    TFastGraph chart;
    chart.AddPoint(1, 200, 50);
    chart.SaveToFile(dir.filePath("spectrum.dia"));
    chart.SaveToFile(dir.filePath("spectrum"));
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<dia:diagram xmlns:dia=\"http://www.lysator.liu.se/~alla/dia/\">\n"
                           "</dia:diagram>\n";
    Write(dir.filePath("drawing.dia"), xml);
    Write(dir.filePath("x.dia"), QByteArray::fromHex("1f8b0800000000000003") + xml); // a gzip header

    const QMimeDatabase db;
    EXPECT_EQ(db.mimeTypeForFile(dir.filePath("spectrum.dia")).name(), "application/x-quarvex-diagram");
    EXPECT_EQ(db.mimeTypeForFile(dir.filePath("spectrum")).name(), "application/x-quarvex-diagram");
    EXPECT_EQ(db.mimeTypeForFile(dir.filePath("drawing.dia")).name(), "application/x-dia-diagram");
    EXPECT_EQ(db.mimeTypeForFile(dir.filePath("x.dia")).name(), "application/x-dia-diagram");
}

} // namespace
