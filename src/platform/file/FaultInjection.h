#pragma once
#include <cstdint>

// To be removed (see LegacyTestHook.h): global calls that make the real file
// layer fail one chosen write or flush. New tests wrap a layer instead
// (tests/support/FaultyFiles.h). Counting covers every write and flush (of
// files and folders) made while a plan is armed.
namespace tbfile {

enum class FaultKind {
    DiskFull,    // the write fails with error 112 and writes nothing
    IoError,     // the write or flush fails with error 1117
    ShortWrite,  // the write stores only half of its bytes and reports that count
};

enum class FaultOp { Write, Flush, Any };

// Fails the nth (1-based) operation of kind op counted from now. lasting: every
// later operation of kind op fails too (IoError, nothing written), as when the
// disk goes away, so that nothing can be put back after the failure.
void ArmFault(FaultOp op, int64_t nth, FaultKind kind, bool lasting = false);
// Counts operations from now without failing any.
void StartCounting();
void DisarmFault();
// Operations of the armed kind counted since ArmFault or StartCounting.
int64_t CountedOperations();
bool FaultFired();

}  // namespace tbfile
