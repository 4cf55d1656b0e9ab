// The data program: the commands that need no window system (see
// app/programroute.h), without its libraries.
#include "app/datacommand.h"
#include "data/engineconnection.h"

#include <csignal>

int main(int argc, char **argv)
{
    // A file size limit then fails the write, which is reported, instead of
    // ending the program in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
    mercanta::EngineConnection::prepareProcess();
    return mercanta::DataCommand::runAlone(argc, argv);
}
