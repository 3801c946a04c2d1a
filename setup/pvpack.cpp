// pvpack: makes the installer's package from a program folder.
//
//   pvpack <program folder> <output package>
//
// Every file of the folder is packed under the packed name that installs it
// back to its place; a file that cannot be carried stops the run, so a package
// never leaves anything out. The package replaces the output only when it is
// complete.
#include "setup/PakPacker.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <program folder> <output %s>\n", argc > 0 ? argv[0] : "pvpack",
                     pv::kPackageFileName);
        return 2;
    }
    const pv::PackingResult packed = pv::PackProgramFolder(argv[1], argv[2]);
    if (!packed) {
        std::fprintf(stderr, "pvpack: %s\n", packed.error.c_str());
        return 1;
    }
    std::printf("pvpack: %zu files packed into %s\n", packed.files.size(), argv[2]);
    return 0;
}
