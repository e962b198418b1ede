/*
 * Feeds the form's save handler queued answers in place of a file dialog, then checks the file on
 * disk and the boxes recorded in m.dialogs. The transcript is one process-wide object, so the
 * first test clears it before adding its own two lines.
 */
#include "tests/instrument/measuringform.h"

#include "app/guard.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(SaveTranscript, WritesTheTrafficWhereTheUserChose) {
    MeasuringForm m;
    sicl::Transcript::Global().Clear();
    sicl::Transcript::Global().Add(1, '>', "STAR?\r\n");
    sicl::Transcript::Global().Add(1, '<', "+4.0000E+01\n");

    m.dialogs.FileAnswers.push_back(std::nullopt); // Cancel writes nothing
    m.form->SaveTranscriptClick();
    m.dialogs.FileAnswers.push_back(FileAnswer{"traffic"});
    m.form->SaveTranscriptClick();

    // The cancelled request is recorded too, so index 1 below is the second click.
    ASSERT_EQ(m.dialogs.Files.size(), 2);
    EXPECT_TRUE(m.dialogs.Files[1].Save);
    EXPECT_EQ(m.dialogs.Files[1].Request.Title, "Save Traffic Transcript...");
    EXPECT_EQ(m.dialogs.Files[1].Request.InitialDir, m.session.records.DataDir);
    // The answer "traffic" has neither folder nor extension; the file must still land in DataDir
    // as "traffic.txt".
    QFile f(m.session.records.DataDir + "traffic.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_EQ(QString::fromStdString(sicl::Transcript::Global().Text()).toUtf8(), text);
    EXPECT_TRUE(text.contains("STAR?")) << text.toStdString();
    EXPECT_TRUE(text.contains("+4.0000E+01")) << text.toStdString();
    // An exact listing also shows that the cancelled click left no file.
    EXPECT_EQ(QDir(m.session.records.DataDir).entryList(QDir::Files), QStringList{"traffic.txt"});
}

TEST(SaveTranscript, AFolderThatCannotBeWrittenGivesAnErrorBox) {
    MeasuringForm m;
    m.dialogs.FileAnswers.push_back(FileAnswer{m.session.records.DataDir + "no/such/folder/t.txt"});
    // the log's context menu runs the handler inside the guard
    Guarded(m.dialogs, [&] { m.form->SaveTranscriptClick(); });
    ASSERT_EQ(m.dialogs.Messages.size(), 1);
    EXPECT_EQ(m.dialogs.Messages[0].Kind, MsgKind::Error);
    EXPECT_TRUE(m.dialogs.Messages[0].Text.contains("t.txt"));
}

} // namespace
