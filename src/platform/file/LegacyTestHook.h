#pragma once

// To be removed: the window's stored-list test still fails the real file layer
// through the global calls of FaultInjection.h. Once that test hands a test
// layer to the store instead, this pointer and FaultInjection.* go. It stays
// null in every released program (nothing there sets it), and the code that
// sets it is only linked into programs that call it.
namespace tbfile::detail {
// op: 0 a write, 1 a flush. true: fail it; *kind: 0 disk full, 1 I/O error,
// 2 short write (half the bytes, then disk full).
using LegacyHook = bool (*)(int op, int* kind);
extern LegacyHook g_legacyHook;
}  // namespace tbfile::detail
