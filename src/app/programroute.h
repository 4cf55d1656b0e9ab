#pragma once

// Which of the program directory's two programs an invocation of `mercanta`
// is for. The commands on the data alone (a backup, a restore, a CSV export,
// setting up a server's database) start without the window system's
// libraries, whose loading costs a short command more than its work;
// everything else (the window, reports, help, and any argument list the
// data program would have to refuse) goes to the whole program, which
// knows every command itself. Plain C++ without Qt: the launcher that asks
// loads nothing but the C library.
namespace mercanta::ProgramRoute {

// Beside the launcher, in the program directory.
constexpr const char *DataProgram = "mercanta-data";
constexpr const char *WindowProgram = "mercanta-window";

struct Route {
    enum class Command {
        Window,       // the whole program
        InitDatabase, // its own options refused by the command itself
        ExportCsv,    // read (and refused where it must be) by the export's own parser
        Backup,
        Restore,
    };
    Command command = Command::Window;
    const char *file = nullptr; // Backup, Restore: within argv
};

// argv as main() gets it. Backup and Restore only for the forms the whole
// program reads as one ("--backup FILE" or "--backup=FILE", alone).
Route routeFor(int argc, const char *const *argv);

} // namespace mercanta::ProgramRoute
