// The floor for `tallybox-cli new -n N`: a plain loop over libuuid that makes
// N random GUIDs and writes them as upper-case lines, buffered by stdio.
#include <cstdio>
#include <cstdlib>
#include <uuid/uuid.h>

int main(int argc, char** argv)
{
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    uuid_t id;
    char text[37];
    for (long i = 0; i < n; ++i) {
        uuid_generate_random(id);
        uuid_unparse_upper(id, text);
        std::fputs(text, stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
