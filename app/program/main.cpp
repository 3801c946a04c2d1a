/*
 * Hands the whole run to the program entry with the window factory.
 */
#include "app/program/MainWindowFactory.h"
#include "app/program/ProgramEntry.h"

int main(int argc, char **argv)
{
    return pv::RunProgramEntry(argc, argv, pv::CreateProgramWindows);
}
