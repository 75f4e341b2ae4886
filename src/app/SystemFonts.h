#pragma once
// The system's font configuration (fontconfig: its configuration files and
// font caches), which Qt loads when the first text is measured. Loading it
// takes several milliseconds; begun early on a thread of its own, it runs
// beside the start of the application and the rest of a window's creation.
#include <string>
#include <vector>

// A font family the program brings along, in files outside fontconfig's folders.
struct FontFamilyFiles {
    std::string family;
    std::vector<std::string> files;
};

// Begins loading the configuration; then, for each family the configuration
// does not know, adds those of its files that exist to the application's
// fonts, where Qt finds them as it finds the system's. Does nothing after the
// first call.
void StartLoadingSystemFonts(std::vector<FontFamilyFiles> families = {});
// Returns once the loading begun (if any) is over. Safe to call any number
// of times, from the thread that began it.
void WaitForSystemFonts();
