#pragma once

namespace pv::platform {

// The program holds its whole story database as one text, reads it through a
// block of that size and saves through a second one. Left to itself the
// allocator hands such blocks back to the system when they are freed and asks
// for fresh pages for the next, which costs more than the save's own work. Called once at start, this
// keeps freed memory in the process for the next save.
void KeepFreedMemoryForReuse();

} // namespace pv::platform
