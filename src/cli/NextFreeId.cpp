/*
 * Computes the ID proposed for a new store entry. It sorts a copy of the IDs, by the given order
 * or else by bytes, and walks the leading run of integers 1, 2, 3, and so on. It then steps past
 * any three-digit-padded number that some ID already spells.
 */
#include "cli/NextFreeId.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

namespace tbcli {

namespace {

// Decimal integer with an optional sign, nothing else (as the window converts IDs).
std::optional<long long> ToInteger(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    // A sign is taken only as the first character, so "+7" reads as 7 and "-0" reads as 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Twelve digits at most keeps v * 10 far below the long long limit, and a bare sign is
    // refused. Leading zeros count, so "007" reads as 7.
    if (i == text.size() || text.size() - i > 12)
        return std::nullopt;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

std::string Format3(long long n)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03lld", n);
    return buf;
}

} // namespace

std::string NextFreeId(std::vector<std::string> ids, IdOrder before)
{
    if (before)
        std::stable_sort(ids.begin(), ids.end(), before);
    else
        std::sort(ids.begin(), ids.end());
    long long n = 1;
    for (const std::string& id : ids) {
        const auto value = ToInteger(id);
        if (!value || *value != n)
            break;
        ++n;
    }
    const std::set<std::string> taken(ids.begin(), ids.end());
    // With the IDs "0002", "001" and "002" in byte order, the walk stops at "0002" with n = 1.
    // "001" and "002" are taken, so the proposal is "003".
    while (taken.count(Format3(n)))
        ++n;
    return Format3(n);
}

} // namespace tbcli
