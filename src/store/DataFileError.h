#pragma once
// The data file's failures as the store's: the store core catches every
// CYdfException at its edge and lets out a StoreError in its place. Only the
// store core's own sources include this.
#include "store/StoreError.h"

#include <string>

class CYdfException;

namespace tbstore {

// The data file's failure at path while doing work, by its kind.
StoreError StoreErrorOf(const CYdfException& e, const std::string& path, StoreWork work);

} // namespace tbstore
