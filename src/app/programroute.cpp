#include "app/programroute.h"

#include <cstring>
#include <utility>

namespace mercanta::ProgramRoute {

namespace {

bool isHelp(const char *a)
{
    return std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0;
}

// "--name" or "--name=...".
bool isOption(const char *a, const char *name)
{
    const size_t n = std::strlen(name);
    return std::strncmp(a, name, n) == 0 && (a[n] == '\0' || a[n] == '=');
}

// A value on its own that the whole program reads as an option instead:
// "-" and "-x", but not "-1".
bool readsAsOption(const char *v)
{
    return v[0] == '-' && (v[1] == '\0' || v[1] < '0' || v[1] > '9');
}

} // namespace

Route routeFor(int argc, const char *const *argv)
{
    Route route;
    if (argc < 2)
        return route;
    const char *first = argv[1];
    if (std::strcmp(first, "--init-database") == 0) {
        route.command = Route::Command::InitDatabase;
        return route;
    }
    // The export's option anywhere makes it the export's (its parser
    // refuses it out of place), but help anywhere wins over it.
    bool export_ = false, help = false;
    for (int i = 1; i < argc; ++i) {
        export_ = export_ || isOption(argv[i], "--export-csv");
        help = help || isHelp(argv[i]);
    }
    if (export_ && !help) {
        route.command = Route::Command::ExportCsv;
        return route;
    }
    for (const auto &[name, command] : {std::pair{"--backup", Route::Command::Backup},
                                         std::pair{"--restore", Route::Command::Restore}}) {
        if (!isOption(first, name))
            continue;
        const size_t n = std::strlen(name);
        const char *file = nullptr;
        if (first[n] == '=' && argc == 2)
            file = first + n + 1;
        else if (first[n] == '\0' && argc == 3 && !readsAsOption(argv[2]))
            file = argv[2];
        if (file && *file) {
            route.command = command;
            route.file = file;
        }
        return route;
    }
    return route;
}

} // namespace mercanta::ProgramRoute
