// Loaded into a program under test (LD_PRELOAD) to make reads of one file
// fail as a bad sector would, so that tests can run the real programs against
// read errors. Released programs carry no such hook.
//   TBTEST_BAD_FILE  the file (any path to it)
//   TBTEST_BAD_FROM  the first bad byte (default 0)
//   TBTEST_BAD_KIND  "eio" (default): the read fails with EIO;
//                    "short": the file seems to end at the first bad byte
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using PreadFn = ssize_t (*)(int, void*, size_t, off_t);

// The first bad byte when a read of count bytes at offset from fd reaches it, else -1.
off_t BadFrom(int fd, off_t offset, size_t count)
{
    const char* file = std::getenv("TBTEST_BAD_FILE");
    if (file == nullptr)
        return -1;
    struct stat a {}, b {};
    if (fstat(fd, &a) != 0 || stat(file, &b) != 0 || a.st_dev != b.st_dev || a.st_ino != b.st_ino)
        return -1;
    const char* fromText = std::getenv("TBTEST_BAD_FROM");
    const off_t from = fromText ? off_t(std::atoll(fromText)) : 0;
    return offset + off_t(count) > from ? from : -1;
}

ssize_t Faulty(PreadFn real, int fd, void* buffer, size_t count, off_t offset)
{
    const off_t from = BadFrom(fd, offset, count);
    if (from < 0)
        return real(fd, buffer, count, offset);
    const char* kind = std::getenv("TBTEST_BAD_KIND");
    if (kind && std::strcmp(kind, "short") == 0)
        return offset >= from ? 0 : real(fd, buffer, size_t(from - offset), offset);
    errno = EIO;
    return -1;
}

} // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset)
{
    static auto real = reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, "pread"));
    return Faulty(real, fd, buffer, count, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset)
{
    static auto real = reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, "pread64"));
    return Faulty(real, fd, buffer, count, offset);
}
