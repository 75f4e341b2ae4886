#pragma once
#include <cstdint>

// Test hook: makes the file layer fail one chosen write or flush, so that tests
// can check what a failure at any point leaves on disk. Counting covers every
// write (WriteAt) and flush (Flush, FlushFolder) made while a plan is armed.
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

namespace detail {
// Called by the file layer; true when this operation must fail.
bool FaultHit(FaultOp op, FaultKind* kind);
}  // namespace detail

}  // namespace tbfile
