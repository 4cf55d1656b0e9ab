// `mercanta` itself: starts the program of the program directory that the
// arguments are for, in this same process (its id, its standard streams and
// its exit status stay the caller's).
#include "app/programroute.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    using mercanta::ProgramRoute::Route;
    const Route route = mercanta::ProgramRoute::routeFor(argc, argv);
    const char *name = route.command == Route::Command::Window ? mercanta::ProgramRoute::WindowProgram
                                                               : mercanta::ProgramRoute::DataProgram;
    // The folder of this file, wherever the program directory was put.
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        std::fprintf(stderr, "mercanta: the program's folder cannot be found (%s).\n", std::strerror(errno));
        return 1;
    }
    path[length] = '\0';
    char *slash = std::strrchr(path, '/');
    if (!slash || size_t(slash - path) + 1 + std::strlen(name) >= sizeof path) {
        std::fprintf(stderr, "mercanta: the program's folder cannot be found.\n");
        return 1;
    }
    std::strcpy(slash + 1, name);
    ::execv(path, argv);
    std::fprintf(stderr, "mercanta: \"%s\" cannot be started (%s). The program folder is incomplete: copy it again "
                         "whole.\n", path, std::strerror(errno));
    return 1;
}
