/*
 * Entry point: RunSetup does all the work and picks the exit code.
 */
#include "setup/window/SetupProgram.h"

int main(int argc, char **argv)
{
    return pv::RunSetup(argc, argv);
}
