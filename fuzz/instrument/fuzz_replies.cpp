// Damaged instrument replies through iread and iscanf.
#include "instrument/links.h"
#include "instrument/sicl.h"
#include "tests/instrument/scriptedlink.h"

#include <cstdint>
#include <memory>
#include <vector>

// The first byte sets the piece size given to the scripted link, the rest is its reply stream, and
// four rounds of iscanf and iread work on it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // Gives 1 to 64, never 0; a byte of 200 gives 9.
    const std::size_t piece = data[0] % 64 + 1;
    const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);
    const INST id = sicl::OpenLink(std::make_unique<ScriptedLink>(stream, piece), "fuzz");
    std::vector<double> values(802);
    char buf[255];
    int reason = 0;
    unsigned long n = 0;
    for (int i = 0; i < 4; ++i) {
        iscanf(id, "%,802lf", values.data());
        iread(id, buf, sizeof buf, &reason, &n);
    }
    iclose(id);
    return 0;
}
