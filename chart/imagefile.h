#pragma once
// Picture files of the chart: 24-bit Windows bitmaps, baseline JPEG, and the
// replacing write that every exported file goes through.

#include <QByteArray>
#include <QImage>
#include <QString>

// BITMAPINFOHEADER (40 bytes) of a 24-bit, bottom-up, uncompressed bitmap.
QByteArray BitmapInfoHeader24(const QImage& image);
// The pixel rows bottom-up, blue-green-red, each padded to four bytes.
QByteArray BitmapRows24(const QImage& image);
// A complete BMP file: file header, info header, rows.
QByteArray EncodeBmp(const QImage& image);

// A baseline JFIF file of the given quality (libjpeg's defaults otherwise).
// Throws EInOutError with libjpeg's message when encoding fails.
QByteArray EncodeJpeg(const QImage& image, int quality = 75);

// Writes `data` to a temporary file in the target's folder and renames it over
// the target, so a failed write leaves an existing file as it was.
// Throws EInOutError with the system's text.
void WriteFileReplacing(const QString& fileName, const QByteArray& data);
