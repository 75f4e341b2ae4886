#pragma once
// Large blocks in huge pages. A window's first paint fills its pixel buffer
// (1.3 MB at 96 dpi, four times that at 192), and every fresh 4 KiB page of it
// costs a page fault when first touched: on a virtual machine several
// milliseconds of each start. Called once, first thing, by a program that
// shows a window: from then on every thread allocates from the main heap,
// blocks of up to 8 MiB come from it rather than from mappings of their own,
// and its next 32 MiB or so ask the kernel for transparent huge pages (where
// the system gives them on request; elsewhere nothing changes but where those
// blocks come from).
void UseHugePagesForLargeBlocks();
