#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace os {

// Whether a file written whole must reach the disk before the call returns: settings and
// pictures must; a file made for one look (an exported report in a session's cache) need
// not, and flushing it only holds up the database's own flushes on the same disk.
enum class FileFlush { ToDisk, Skip };

// Replaces the file's content as one step: the text goes into a temporary file beside it,
// is flushed to disk (unless Skip) and renamed over the old file, so readers see the old or
// the new content, never a mixture. A new file gets mode 0644 (0600 with ownerOnly); an
// existing file keeps its mode (tightened to 0600 with ownerOnly). Throws std::system_error
// naming the file when it cannot be written; the old file is then unchanged.
void WriteFileAtomically(const std::string& path, const std::string& content, bool ownerOnly = false,
                         FileFlush flush = FileFlush::ToDisk);

// Removes from the folder (not below it) the temporary files WriteFileAtomically left when the
// process writing one of `files` (names in the folder) was killed mid-write: those named
// "<file>.tmp-<pid>-<n>" exactly, of a process no longer running, or of this process's id but
// not being written by it now (an earlier run's that had the same id). A file of another
// process still running stays: it may be writing it now. Returns how many went.
int RemoveAbandonedWrites(const std::string& folder, const std::vector<std::string>& files);

// Writes every byte to the descriptor, retrying short writes and interrupted calls;
// false (errno set) on failure.
bool WriteAllBytes(int fd, const char* data, std::size_t size);

// The whole file; false when it does not exist or cannot be read.
bool ReadWholeFile(const std::string& path, std::string& content);

}  // namespace os
