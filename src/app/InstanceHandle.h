#pragma once

// The running instance's main window handle, kept in the per-user settings
// (organisation "Brindlecot", application "Tallybox", value "InstanceHandle",
// in QSettings' INI layout), written and read by the same code.

// Records the handle. Throws std::runtime_error when the settings cannot be written.
void WriteInstanceHandle(int handle);

// The recorded handle; 0 when the settings or the value are missing, unreadable or
// not an integer.
int ReadInstanceHandle();
