// Opens a store file as the window does (read and write, others may only
// read), says "ready" and keeps it open until it is ended.
#include "datafile/Guiddatafile.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    try {
        TGuidDataFile file(argv[1]);
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            pause();
    } catch (const CYdfException& e) {
        std::fprintf(stderr, "%s\n", e.Text());
        return 1;
    }
}
