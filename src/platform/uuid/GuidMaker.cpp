#include "platform/uuid/GuidMaker.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/random.h>
#include <uuid/uuid.h>

namespace tb {

void NewRandomGuidBytes(GuidBytes out)
{
    uuid_generate_random(out);
}

void NameBasedGuidBytes(int version, const GuidBytes ns, const std::string& name, GuidBytes out)
{
    if (version == 3)
        uuid_generate_md5(out, ns, name.data(), name.size());
    else
        uuid_generate_sha1(out, ns, name.data(), name.size());
}

void GuidBytesToText(const GuidBytes bytes, char out[36])
{
    static const char digits[] = "0123456789ABCDEF";
    int pos = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[pos++] = '-';
        out[pos++] = digits[bytes[i] >> 4];
        out[pos++] = digits[bytes[i] & 0x0F];
    }
}

void RandomGuidSource::Next(GuidBytes out)
{
    if (!FUseLibuuid && FUsed + 16 > sizeof FBuffer) {
        std::size_t filled = 0;
        while (filled < sizeof FBuffer) {
            const ssize_t n = getrandom(FBuffer + filled, sizeof FBuffer - filled, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                FUseLibuuid = true;
                break;
            }
            filled += std::size_t(n);
        }
        FUsed = 0;
    }
    if (FUseLibuuid) {
        uuid_generate_random(out);
        return;
    }
    std::memcpy(out, FBuffer + FUsed, 16);
    std::memset(FBuffer + FUsed, 0, 16); // handed out once only
    FUsed += 16;
    out[6] = static_cast<unsigned char>(0x40 | (out[6] & 0x0F)); // version 4
    out[8] = static_cast<unsigned char>(0x80 | (out[8] & 0x3F)); // RFC variant
}

std::string NewRandomGuidText()
{
    GuidBytes bytes;
    NewRandomGuidBytes(bytes);
    std::string text(36, '\0');
    GuidBytesToText(bytes, text.data());
    return text;
}

namespace {

std::uint64_t SystemClockMs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
}

// A fresh counter value for a new millisecond: random, with its top bit clear,
// so that at least 2048 GUIDs fit into the millisecond before it overflows.
unsigned RandomCounterStart(const GuidBytes random)
{
    return ((unsigned(random[6]) << 8) | random[7]) & 0x7FF;
}

} // namespace

void TimeOrderedBoundBytes(std::uint64_t ms, bool upper, GuidBytes out)
{
    for (int i = 0; i < 6; ++i)
        out[i] = static_cast<unsigned char>(ms >> (8 * (5 - i)));
    std::memset(out + 6, upper ? 0xFF : 0x00, 10);
    out[6] = static_cast<unsigned char>(0x70 | (out[6] & 0x0F));
    out[8] = static_cast<unsigned char>(0x80 | (out[8] & 0x3F));
}

TimeOrderedGuidMaker::TimeOrderedGuidMaker() : FClockMs(&SystemClockMs) {}

TimeOrderedGuidMaker::TimeOrderedGuidMaker(std::uint64_t (*clockMs)()) : FClockMs(clockMs) {}

void TimeOrderedGuidMaker::NextBytes(GuidBytes out)
{
    GuidBytes random;
    FRandom.Next(random); // random bits for rand_b and a new counter start

    const std::uint64_t now = FClockMs() & 0xFFFFFFFFFFFFull;
    if (!FStarted || now > FLastMs) {
        FLastMs = now;
        FCounter = RandomCounterStart(random);
        FStarted = true;
    } else if (FCounter < 0xFFF) {
        ++FCounter; // same millisecond, or the clock went back
    } else {
        FLastMs = (FLastMs + 1) & 0xFFFFFFFFFFFFull; // counter exhausted
        FCounter = RandomCounterStart(random);
    }

    for (int i = 0; i < 6; ++i)
        out[i] = static_cast<unsigned char>(FLastMs >> (8 * (5 - i)));
    out[6] = static_cast<unsigned char>(0x70 | (FCounter >> 8));
    out[7] = static_cast<unsigned char>(FCounter & 0xFF);
    out[8] = static_cast<unsigned char>(0x80 | (random[8] & 0x3F));
    std::memcpy(out + 9, random + 9, 7);
}

std::string TimeOrderedGuidMaker::NextText()
{
    GuidBytes bytes;
    NextBytes(bytes);
    std::string text(36, '\0');
    GuidBytesToText(bytes, text.data());
    return text;
}

} // namespace tb
