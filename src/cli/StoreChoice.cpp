#include "cli/StoreChoice.h"

#include "cli/Commands.h"
#include "store/StoreSession.h"

namespace tbcli {

const OptionSpec kStoreOption{"store", true};

tbstore::StoreLocation StorePath(const ParsedArgs& parsed)
{
    if (const auto path = parsed.Value("store")) {
        if (path->empty())
            throw UsageError{"--store needs a file name"};
        return tbstore::NamedStoreLocation(*path);
    }
    tbstore::StoreLocation location =
        tbstore::DefaultStoreLocation(tbstore::kWindowProgramName, tbstore::WindowProgramFolder());
    if (location.path.empty())
        throw CommandFailure{"the user's data folder is unknown (HOME and XDG_DATA_HOME are unset, or its "
                             "name is longer than 255 characters); name the store file with --store PATH"};
    return location;
}

bool StoreThere(const tbstore::StoreLocation& location)
{
    return !location.isDefault || tbstore::StoreSession::Exists(location.path);
}

} // namespace tbcli
