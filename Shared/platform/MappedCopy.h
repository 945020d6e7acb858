#pragma once
// Copies out of a file mapped into memory without letting the file end the
// program. A mapped page that cannot be read any more (another program cut
// the file short, or the medium failed) raises a signal (SIGBUS) or an
// exception (an in-page error) where a read call would have returned an
// error; a copy made here fails instead, and the caller reads the bytes with
// a read call, which says what the file holds now.

#include <cstddef>

namespace kx
{

// Prepares the process for guarded copies; called before the first file is
// mapped. Signals and exceptions raised outside a guarded copy go on to
// whatever handled them before.
void InstallMappedCopyGuard();

// Copies count bytes from a mapped view (src) into buffer; false when a page
// of the source could not be read (buffer then holds part of the bytes).
bool CopyMapped(void* buffer, const void* src, size_t count);

} // namespace kx
