#pragma once
// The settings the window keeps in the store file, beside the stored GUIDs:
// under keys that begin with "~", which no ID may (an ID is a key too).
// Reads and writes throw StoreError, as the stored entries' own do.
#include <cstdint>
#include <string>

namespace tbstore {

class StoreSession;

// Where a window stands on the screen and its size, in pixels.
struct WindowBounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The keys of the settings.
extern const char* const kMainWindowBoundsKey;   // "~WP_MW_": the main window's TWinPos
extern const char* const kStoreDialogBoundsKey;  // "~WP_DS_": the store dialog's TWinPos
extern const char* const kReportDialogBoundsKey; // "~WP_DRF": the report file dialog's TWinPos
extern const char* const kFormatIndexKey;        // "~cbxndx": the index of the chosen GUID format
extern const char* const kReportFileNameKey;     // "~WP_RFN": the last report file name

// A window's bounds read over `bounds` (what is not stored keeps its value);
// true when a whole record was there.
bool ReadWindowBounds(StoreSession& store, const char* key, WindowBounds& bounds);
void WriteWindowBounds(StoreSession& store, const char* key, const WindowBounds& bounds);

// The stored format index, or `absent` when none is stored.
int32_t ReadFormatIndex(StoreSession& store, int32_t absent);
void WriteFormatIndex(StoreSession& store, int32_t index);

// The last report file name (UTF-8); empty when none is stored.
std::string ReadReportFileName(StoreSession& store);
// Stores the name (UTF-8). An empty name writes nothing, and so does one that
// would come back as another name: a character the store file's code page
// cannot hold, or more than the 511 bytes read back. The name stored before
// stays then, and the result is false.
bool WriteReportFileName(StoreSession& store, const std::string& name);

} // namespace tbstore
