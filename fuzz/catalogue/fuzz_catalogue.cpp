// Feeds arbitrary bytes to the catalogue reader, as the file QC.txt. Damage
// must be reported or the file refused; nothing may crash or allocate without
// bound. Every record read must be storable, and the records written back
// must read back the same and whole.
#include "base/errors.h"
#include "base/textfile.h"
#include "quality/cataloguefile.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int memoryFile = -1;
QString memoryFileName;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // the input goes to a file in memory, read through its /proc name
    memoryFile = memfd_create("catalogue", 0);
    if (memoryFile < 0) std::abort();
    memoryFileName = QStringLiteral("/proc/self/fd/%1").arg(memoryFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(memoryFile, 0) != 0 || pwrite(memoryFile, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    CatalogueText text;
    try {
        text = ReadCatalogueFile(memoryFileName);
    } catch (const EInOutError&) {
        return 0;
    }
    if (text.Records.size() * kRecordLines > size + kRecordLines) std::abort();
    const QStringList lines = CatalogueLines(text.Records);
    QByteArray written;
    for (const QString& line : lines) {
        if (!IsStorableLine(line)) std::abort();
        written += ToWin1252(line) + "\r\n";
    }
    const CatalogueText again = ParseCatalogue(written);
    if (!again.Whole() || again.Records != text.Records) std::abort();
    return 0;
}
