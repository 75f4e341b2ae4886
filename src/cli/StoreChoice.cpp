/*
 * Turns the store commands' --wait and --store options into a lock wait and a store location. It
 * also tells whether the chosen store already has a file, so readers can treat a missing default
 * store as empty.
 */
#include "cli/StoreChoice.h"

#include "cli/Commands.h"
#include "cli/Diagnostics.h"
#include "store/StoreSession.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tbcli {

int LockWaitMs(const ParsedArgs& parsed)
{
    const auto value = parsed.Value("wait");
    if (!value)
        return kDefaultLockWaitMs;
    char* end = nullptr;
    // strtod alone would also take " 5", "+5", ".5", "inf" and "1e3". The checks require a leading
    // digit, nothing left over, and a finite value from 0 to 3600.
    const double seconds = std::strtod(value->c_str(), &end);
    // At most an hour: a longer wait is a mistake, not a plan.
    if (value->empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 3600 ||
        !std::isdigit(static_cast<unsigned char>((*value)[0])))
        throw UsageError{"--wait takes a number of seconds from 0 to 3600, not " + Quoted(*value)};
    // Rounded to the nearest millisecond: "1.5" gives 1500, and "0.0004" gives 0.
    return int(std::lround(seconds * 1000));
}

tbstore::OpenOptions WaitOptions(const ParsedArgs& parsed)
{
    tbstore::OpenOptions options;
    options.lockWaitMs = LockWaitMs(parsed);
    return options;
}

tbstore::StoreLocation StorePath(tbfile::FileLayer& files, const ParsedArgs& parsed)
{
    if (const auto path = parsed.Value("store")) {
        if (path->empty())
            throw UsageError{"--store needs a file name"};
        return tbstore::NamedStoreLocation(*path);
    }
    tbstore::StoreLocation location =
        tbstore::DefaultStoreLocation(files, tbstore::kWindowProgramName, tbstore::WindowProgramFolder(files));
    // Reached when no default location can be worked out; the user is pointed to --store.
    if (location.path.empty())
        throw CommandFailure{location.unknownWhy + "; name the store file with --store PATH"};
    return location;
}

bool StoreThere(tbfile::FileLayer& files, const tbstore::StoreLocation& location)
{
    // A store named with --store counts as there even without a file, so only the default store is
    // ever skipped as empty.
    return !location.isDefault || tbstore::StoreSession::Exists(files, location.path);
}

} // namespace tbcli
