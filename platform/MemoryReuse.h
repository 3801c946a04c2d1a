#pragma once

namespace pv::platform {

// The program holds its whole story database as one text and makes a few new
// texts of that size on every save. Left to itself the allocator hands such
// blocks back to the system after each save and asks for fresh pages on the
// next, which costs more than the save's own work. Called once at start, this
// keeps freed memory in the process for the next save.
void KeepFreedMemoryForReuse();

} // namespace pv::platform
