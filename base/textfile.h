#pragma once
// Text files in the Windows ANSI code page (Windows-1252) with CR LF line ends,
// the form of every text file the program reads and writes.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>

// Characters that Windows-1252 cannot hold become "?".
QByteArray ToWin1252(const QString& text);
QString FromWin1252(QByteArrayView bytes);

// Splits bytes into lines ending in CR, LF or CR LF; a last line without an
// end still counts, an empty tail does not.
QStringList SplitWin1252Lines(QByteArrayView bytes);

// Reads a whole text file. Throws EInOutError when it cannot be read.
QStringList ReadTextLines(const QString& fileName);

// The file's bytes as they are. Throws EInOutError when it cannot be read or
// changes its size while it is read.
QByteArray ReadFileBytes(const QString& fileName);

// ReadFileBytes in its steps: the file is opened (and its size taken) on
// construction, read by Read() or ReadParts(). All throw EInOutError.
class WholeFileReader {
  public:
    explicit WholeFileReader(const QString& fileName);
    qint64 Size() const { return size_; }
    QByteArray Read();
    // The file in parts of at most `partSize` bytes through one buffer, each
    // given to `use`, which returns false to stop early.
    void ReadParts(qsizetype partSize, const std::function<bool(QByteArrayView)>& use);

  private:
    QFile file_;
    qint64 size_ = 0;
};

// Writes each line followed by CR LF. The file is written to a temporary file
// in the same folder and renamed over the target, so a failed write leaves an
// existing file intact. Throws EInOutError on failure.
void WriteTextLines(const QString& fileName, const QStringList& lines);

// Replaces the file's contents with the bytes, the same safe way.
void WriteFileBytes(const QString& fileName, QByteArrayView bytes);

// The same with the contents in parts: `next` gives one part after the other
// and an empty one at the end. A large file so needs no buffer of its size.
void WriteFileParts(const QString& fileName, const std::function<QByteArrayView()>& next);

// Writes all bytes to a file opened for writing; throws EInOutError with the
// system's reason ("No space left on device: <file>") when they do not fit.
void WriteAll(QFileDevice& f, QByteArrayView bytes, const QString& fileName);
