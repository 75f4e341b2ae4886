// Opens a store file as the window does (read and write, others may only
// read), says "ready" and keeps it open until it is ended. With --index-read
// or --index-write it holds the file's index lock instead, as a reader
// reading the index or a writer rewriting it does for a moment.
#include "datafile/Guiddatafile.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc == 3) {
        const bool write = std::strcmp(argv[1], "--index-write") == 0;
        const uint32_t access = write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
        auto opened = tbfile::RealFiles().Open(argv[2], access, FILE_SHARE_READ | (write ? 0 : FILE_SHARE_WRITE),
                                               OPEN_EXISTING);
        if (!opened.file || opened.file->LockIndex(write, 0) != 0)
            return 1;
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            pause();
    }
    if (argc != 2)
        return 2;
    try {
        TGuidDataFile file(tbfile::RealFiles(), argv[1]);
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            pause();
    } catch (const CYdfException& e) {
        std::fprintf(stderr, "%s\n", e.Text());
        return 1;
    }
}
