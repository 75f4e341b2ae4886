#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tbcli {

// Reads all of a text file ("-": standard input), without the byte-order mark
// it may begin with; CommandFailure when it cannot.
std::string ReadWholeFile(const std::string& path);

// A file closed with the object.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// Writes text to standard output; CommandFailure when that fails. When
// standard output is a terminal, control characters other than line feeds
// (from a store file, say) are shown escaped, unless raw output was asked
// for: export writes the stored texts exactly as they are.
void WriteOut(std::string_view text);
void SetRawOutput(bool raw);

// Output written as it is produced (a long list, say) instead of held whole:
// pieces gather into a block that goes to WriteOut when it is full, and the
// rest at Finish. A piece is never split, so a whole UTF-8 character or
// control sequence always reaches WriteOut's escaping in one block.
class StreamedOut {
public:
    void Add(std::string_view piece);
    void Finish();
    // As the sink of a tbjson::JsonStream.
    auto Sink()
    {
        return [this](std::string_view piece) { Add(piece); };
    }

private:
    std::string FBlock;
};

} // namespace tbcli
