#include "cli/EntrySource.h"

#include "cli/StoredEntry.h"

#include <cerrno>
#include <cstring>

namespace tbcli {

EntrySource::EntrySource(std::FILE* in) : FIn(in)
{
    SkipByteOrderMark();
}

EntrySource::EntrySource(std::string_view text)
{
    char* begin = const_cast<char*>(text.data()); // only ever read
    setg(begin, begin, begin + text.size());
    SkipByteOrderMark();
}

void EntrySource::SkipByteOrderMark()
{
    if (underflow() == traits_type::eof() || egptr() - gptr() < 3)
        return; // a block holds the whole of a shorter file
    if (std::memcmp(gptr(), "\xEF\xBB\xBF", 3) == 0)
        gbump(3);
}

EntrySource::int_type EntrySource::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!FIn)
        return traits_type::eof();
    const std::size_t n = std::fread(FBlock, 1, sizeof FBlock, FIn);
    if (n == 0) {
        if (std::ferror(FIn))
            throw EntryFormatError{std::string("reading failed: ") + std::strerror(errno)};
        return traits_type::eof();
    }
    setg(FBlock, FBlock, FBlock + n);
    return traits_type::to_int_type(*gptr());
}

} // namespace tbcli
