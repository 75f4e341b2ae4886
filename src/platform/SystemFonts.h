#pragma once
// The system's font configuration (fontconfig: its configuration files and
// font caches), which Qt loads when the first text is measured. Loading it
// takes several milliseconds; begun early on a thread of its own, it runs
// beside the rest of a window's creation.

// Begins loading the configuration; does nothing after the first call.
void StartLoadingSystemFonts();
// Returns once the loading begun (if any) is over. Safe to call any number
// of times, from the thread that began it.
void WaitForSystemFonts();
