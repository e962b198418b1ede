// Arbitrary command messages through the simulated analyzer.
#include "simulator/analyzer.h"

#include <cstdint>
#include <string_view>

// Runs each piece between line feeds, empty ones included, on one static analyzer that also serves
// the inputs that follow.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static sim::AnalyzerInterpreter analyzer;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    while (pos <= text.size()) {
        const std::size_t lf = std::min(text.find('\n', pos), text.size());
        analyzer.Execute(text.substr(pos, lf - pos));
        // Without a further line feed this is size + 1, which ends the loop.
        pos = lf + 1;
    }
    return 0;
}
