#include "store/StoreError.h"

#include "datafile/Guiddatafile.h"
#include "datafile/YdfException.h"
#include "store/DataFileError.h"

#include <cstring>

namespace tbstore {

namespace {

const char* const kHeldBy = "It is held by ";

// What the data file says about who holds the file, from "It is held by" on.
std::string HolderIn(const std::string& text)
{
    const std::size_t at = text.find(kHeldBy);
    return at == std::string::npos ? std::string() : text.substr(at);
}

} // namespace

StoreError::StoreError(StoreErrorKind kind, StoreWork work, std::string path, const std::string& reason, int32_t code,
                       std::string holder)
    : std::runtime_error(reason), FKind(kind), FWork(work), FPath(std::move(path)), FCode(code),
      FHolder(std::move(holder))
{
}

StoreError StoreErrorOf(const CYdfException& e, const std::string& path, StoreWork work)
{
    const std::string text = e.Text();
    // Only the text tells a library message from a system error of the same number.
    if (e.Code() == kYdfKeyTypeMismatch && text == YdfMessage(kYdfKeyTypeMismatch))
        return StoreError(StoreErrorKind::NotAStore, work, path, text, e.Code());
    if (tbfile::KindOf(e.Code()) == tbfile::ErrorKind::InUse)
        return StoreError(StoreErrorKind::InUse, work, path, text, e.Code(), HolderIn(text));
    return StoreError(StoreErrorKind::Failed, work, path, text, e.Code());
}

StoreError DuringWork(const StoreError& e, StoreWork work)
{
    return StoreError(e.Kind(), work, e.Path(), e.what(), e.Code(), e.Holder());
}

} // namespace tbstore
