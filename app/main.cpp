/*
 * Program start: hands the arguments and the window factory to RunProgramEntry.
 */
#include "app/MainWindowFactory.h"
#include "app/ProgramEntry.h"

int main(int argc, char **argv)
{
    return pv::RunProgramEntry(argc, argv, pv::CreateProgramWindows);
}
