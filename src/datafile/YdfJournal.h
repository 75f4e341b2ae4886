#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file/FileLayer.h"

// The journal beside a data file ("<file>-journal"): what a close is about to
// write over the file's header and index, and the exact file state that write
// belongs to. Its layout and the rules for using it are in FORMAT.md.
namespace ydf {

uint32_t Crc32(const uint8_t* data, size_t length, uint32_t crc = 0);

struct Journal {
    tbfile::FileId id;          // the file it belongs to
    int64_t recordsStart = 0;   // the records this close wrote, before the index switch
    int64_t recordsEnd = 0;
    uint32_t recordsCrc = 0;    // CRC-32 of those bytes
    std::vector<uint8_t> oldImage;  // header and index the file holds
    std::vector<uint8_t> newImage;  // header and index to put in their place
};

std::string JournalPath(const std::string& file);
std::vector<uint8_t> EncodeJournal(const Journal& journal);

enum class JournalState {
    Missing,    // no journal
    Broken,     // cut short or damaged: its write never completed, so the index write never began
    Unusable,   // not a regular file, or not one of ours
    Complete,
};
// Reads the journal at path, never following a symbolic link nor waiting on
// anything but a regular file. why: for Unusable, what is wrong with it.
JournalState ReadJournal(tbfile::FileLayer& files, const std::string& path, Journal* journal, int32_t* error,
                         std::string* why);

enum class Binding {
    Before,   // the file holds the state the journal replaces: apply it
    Torn,     // the file holds a mix of that state and the new one: apply it
    After,    // the file holds the new state already
    Foreign,  // the file holds something else: never apply
    Unread,   // the file could not be read: nothing is known, nothing is done
};
// How the journal relates to the open file; why says what differs for
// Foreign; error holds the read failure for Unread.
Binding Bind(const Journal& journal, tbfile::File& file, std::string* why, int32_t* error);

// Moves an unusable journal out of the way under a new name, returned.
std::string SetAside(tbfile::FileLayer& files, const std::string& path);

}  // namespace ydf
