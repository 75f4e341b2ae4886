#include "store/StoreError.h"

#include "datafile/Guiddatafile.h"
#include "datafile/YdfException.h"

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

std::string WithCode(const StoreError& e)
{
    return std::string(e.what()) + (e.Code() != 0 ? " (error " + std::to_string(e.Code()) + ")" : "");
}

std::string SpacedHolder(const StoreError& e)
{
    return e.Holder().empty() ? std::string() : " " + e.Holder();
}

const char* const kWindowKeepsItOpen = "(Tallybox keeps its store file open while its window is open); close it and "
                                       "try again.";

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

std::string StoreErrorText(const StoreError& e)
{
    const std::string& path = e.Path();
    const StoreWork work = e.Work();
    const bool changing = work == StoreWork::Opening || work == StoreWork::Writing;
    switch (e.Kind()) {
    case StoreErrorKind::InUse:
        if (work == StoreWork::Reading)
            return "the store file " + path +
                   " is being compacted or written by another program; try again, or wait longer with --wait." +
                   SpacedHolder(e);
        if (work == StoreWork::Opening)
            return "the store file " + path + " is open for writing in another program " + kWindowKeepsItOpen +
                   SpacedHolder(e) + " Nothing was changed";
        if (work == StoreWork::Compacting)
            return path + " is open in another program " + kWindowKeepsItOpen + SpacedHolder(e) +
                   " Nothing was changed";
        break; // a close or a write that could not get the index: the data file's own words
    case StoreErrorKind::NotAStore:
        return path + " is not a store file: its keys are not of the store file's kind (key type " +
               std::to_string(TGuidDataFile::kKeyType) + ")";
    case StoreErrorKind::UnsafeFolder:
    case StoreErrorKind::Refused:
        if (work == StoreWork::Compacting)
            return "cannot compact " + path + ": " + e.what() + "; nothing was changed";
        return std::string(e.what()) + (changing ? "; nothing was changed" : "");
    case StoreErrorKind::ReadFailure:
        return e.what();
    case StoreErrorKind::Failed:
        break;
    }
    switch (work) {
    case StoreWork::Reading: return "cannot read the store file " + path + ": " + WithCode(e);
    case StoreWork::Opening: return "cannot open the store file " + path + ": " + WithCode(e) + "; nothing was changed";
    case StoreWork::Writing:
        return "writing the store file " + path + " failed: " + WithCode(e) + "; nothing was changed";
    // The data file's message says which state the file keeps.
    case StoreWork::Closing: return "closing the store file " + path + " failed: " + WithCode(e);
    case StoreWork::Compacting: return "cannot compact " + path + ": " + WithCode(e) + "; nothing was changed";
    case StoreWork::Checking: return path + " is not a sound keyed data file: " + WithCode(e);
    }
    return e.what();
}

std::string StoreErrorWindowText(const StoreError& e)
{
    switch (e.Kind()) {
    case StoreErrorKind::UnsafeFolder:
    case StoreErrorKind::Refused:
    case StoreErrorKind::ReadFailure:
        return e.what();
    case StoreErrorKind::InUse:
    case StoreErrorKind::NotAStore:
    case StoreErrorKind::Failed:
        break;
    }
    const std::string reason = *e.what() ? e.what() : "Unknown File Error";
    return e.Path().empty() ? reason : e.Path() + "\n\n" + reason;
}

} // namespace tbstore
