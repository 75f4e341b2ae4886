#pragma once
// The stamp of a file (FileLayer.h) from its stat record: shared by the layer
// over POSIX and the tree's rewriter, inside the file layer only.
#include "platform/file/FileLayer.h"

struct stat;

namespace tbfile {

FileStamp StampOf(const struct stat& st);

}  // namespace tbfile
