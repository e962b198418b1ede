/*
 * Finds the drawing program from this program's own path and tries to become it, first in the same
 * folder, then at the installed place.
 */
#include "cli/handover.h"

#include "cli/clicommands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#ifndef QUARVEX_CLI_DRAW_INSTALLED
#error "QUARVEX_CLI_DRAW_INSTALLED: quarvex-cli-draw's path relative to the installed program folder"
#endif

int HandOverToDrawProgram(char** argv) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    const fs::path folder = ec ? fs::path() : self.parent_path();
    const fs::path places[] = {folder / kCliDrawProgram,
                               (folder / QUARVEX_CLI_DRAW_INSTALLED).lexically_normal()};
    std::string problem = "is missing";
    // A successful execv does not return, so the code after it runs only on failure. If both
    // places lack the file, the text stays "is missing"; another error, such as a refused
    // permission, ends the search and is reported with its path.
    for (const fs::path& place : places) {
        ::execv(place.c_str(), argv);
        // Only a missing file lets the next place be tried.
        if (errno != ENOENT) {
            problem = "cannot run (" + place.string() + ": " + std::strerror(errno) + ")";
            break;
        }
    }
    std::fprintf(stderr, "%s: %s needs the helper program %s, which %s (looked for %s)\n", kCliProgram,
                 argv[1], kCliDrawProgram, problem.c_str(), places[1].c_str());
    return kCliFailed;
}
