/*
 * Turns a QImage into the bytes of a BMP or JPEG file in memory, and passes finished bytes on to
 * the file writer. For a BMP, the info header and the pixel rows are built separately and
 * EncodeBmp joins them behind a file header; both take their row length from one helper, so the
 * sizes announced match the data. For a JPEG, the pixels are packed without padding and given to
 * libjpeg inside a plain C-style function, and a failure there becomes an exception only after
 * that function has returned.
 */
#include "chart/imagefile.h"

#include "base/errors.h"
#include "base/textfile.h"

#include <QtEndian>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>

namespace {

// The bytes go out in little-endian order whatever the host's own order, as BMP fields require.
void Put16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void Put32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Rounds three bytes per pixel up to a multiple of four: width 5 needs 15 bytes and gets 16. The
// cast comes first so that the product is formed in qsizetype, not int.
qsizetype RowBytes24(int width) {
    return (static_cast<qsizetype>(width) * 3 + 3) / 4 * 4;
}

} // namespace

QByteArray BitmapInfoHeader24(const QImage& image) {
    QByteArray h;
    Put32(h, 40);
    Put32(h, static_cast<quint32>(image.width()));
    Put32(h, static_cast<quint32>(image.height())); // positive: bottom-up
    Put16(h, 1);                                    // planes
    Put16(h, 24);                                   // bits per pixel
    Put32(h, 0);                                    // BI_RGB
    Put32(h, static_cast<quint32>(RowBytes24(image.width()) * image.height()));
    Put32(h, static_cast<quint32>(image.dotsPerMeterX()));
    Put32(h, static_cast<quint32>(image.dotsPerMeterY()));
    Put32(h, 0); // colours used
    Put32(h, 0); // important colours
    return h;
}

QByteArray BitmapRows24(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const qsizetype stride = RowBytes24(rgb.width());
    QByteArray rows(stride * rgb.height(), '\0');
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* src = rgb.constScanLine(y);
        // Source rows run top-down and the file's bottom-up: with 10 rows, source row 0 lands in
        // row 9. The padding at the end of a row keeps the zeros the array was filled with.
        char* dst = rows.data() + stride * (rgb.height() - 1 - y);
        for (int x = 0; x < rgb.width(); ++x) {
            dst[3 * x] = static_cast<char>(src[3 * x + 2]);
            dst[3 * x + 1] = static_cast<char>(src[3 * x + 1]);
            dst[3 * x + 2] = static_cast<char>(src[3 * x]);
        }
    }
    return rows;
}

QByteArray EncodeBmp(const QImage& image) {
    const QByteArray info = BitmapInfoHeader24(image);
    const QByteArray rows = BitmapRows24(image);
    // The pixels start behind both headers, at byte 54.
    constexpr quint32 kOffset = 14 + 40;
    QByteArray out("BM");
    Put32(out, static_cast<quint32>(kOffset + rows.size()));
    Put32(out, 0); // reserved
    Put32(out, kOffset);
    out += info;
    out += rows;
    return out;
}

namespace {

// libjpeg reports fatal errors through error_exit, which must not return.
struct JpegError {
    // Must stay the first member: JpegErrorExit gets a pointer to mgr and casts it back to the
    // whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Plain C-style encoding between setjmp and longjmp: no objects with
// destructors live in this frame. Returns false with err->message set.
bool Compress(const unsigned char* rgb, int width, int height, int quality, JpegError* err,
              unsigned char** out, unsigned long* outSize) {
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&err->mgr);
    err->mgr.error_exit = JpegErrorExit;
    // Set before jpeg_create_compress, since that call can already report an error. A jump from
    // JpegErrorExit arrives here with 1 and takes the branch.
    if (setjmp(err->jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    // jpeg_write_scanlines advances next_scanline itself, so the loop needs no counter.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

QByteArray EncodeJpeg(const QImage& image, int quality) {
    // rows of exactly 3 x width bytes, as Compress() expects
    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // QImage pads its scan lines to four bytes, so rows of width 5 take 16 bytes there but 15
    // here.
    QByteArray packed;
    packed.reserve(static_cast<qsizetype>(rgb.width()) * 3 * rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        packed.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);

    JpegError err{};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = Compress(reinterpret_cast<const unsigned char*>(packed.constData()), rgb.width(),
                             rgb.height(), quality, &err, &out, &size);
    QByteArray result;
    if (ok) result = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    std::free(out);
    if (!ok) throw EInOutError(0, std::string("JPEG: ") + err.message);
    return result;
}

void WriteFileReplacing(const QString& fileName, const QByteArray& data) {
    WriteFileBytes(fileName, data);
}
