// Opening a file by its UTF-8 name for the SyncTeX reader, which hands the
// descriptor to zlib. Each platform has its own file: open_file_posix.cpp,
// open_file_win32.cpp.
#ifndef PDFJUMP_OPEN_FILE_H
#define PDFJUMP_OPEN_FILE_H

namespace platform {

// A descriptor of `path` opened for reading in binary mode, or -1 with errno
// set. On Windows the name is converted to UTF-16, so that any name the file
// system holds opens, not only those of the ANSI code page.
int OpenForReading(const char* path);

}  // namespace platform

#endif
