#pragma once
// The bytes of a file of entries, read a block at a time so that a large file
// costs no more memory than a block: a stream buffer over an open file or
// over a text already in memory. A leading UTF-8 byte-order mark is skipped.
#include <cstdio>
#include <streambuf>
#include <string_view>

namespace tbcli {

class EntrySource : public std::streambuf {
public:
    // From the file's current position; a read error is an EntryFormatError.
    explicit EntrySource(std::FILE* in);
    explicit EntrySource(std::string_view text);

protected:
    int_type underflow() override;

private:
    void SkipByteOrderMark();

    std::FILE* FIn = nullptr;
    char FBlock[1 << 16];
};

} // namespace tbcli
