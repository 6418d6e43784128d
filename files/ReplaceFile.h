// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Replacing a file in one step: the one way the program puts a document, a
// settings file, an export or a printed file on the disk.
//
// The new contents go to a temporary file in the target's folder, which is
// flushed to the disk and then renamed over the target; the folder is
// flushed too, so that the rename outlives a crash. Until the rename the
// earlier file at the path stays whole; after it the new file is complete.
// A failure at any step removes the temporary file and leaves the target as
// it was.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace horvane {

// Receives the new contents in pieces; answers false when they could not
// all be written.
using TFileSink = std::function<bool(const void* data, std::size_t count)>;

// Calls `produce` with a sink onto the temporary file and installs the file
// at `path` when `produce` returns true and every write, the flush and the
// rename succeed. A new file gets the usual permissions (0666 less the
// umask); a replaced one keeps its own. The temporary file is never open to
// more users than the file it becomes. Answers whether the file was
// replaced. Exceptions from `produce` pass on after the clean-up.
//
// A symbolic link at `path` stays: the file it names is replaced (or
// created); a chain of links that never ends is refused (ELOOP). An
// existing pipe or device is written into directly, never replaced, so
// "/dev/stdout" works; a folder is refused.
//
// With `error`, a failure leaves there the system's error number of the
// step that failed (ENOENT for a missing folder, ENOSPC, EACCES ...), EISDIR
// for a folder at the path (or named by a link there), and 0 when
// `produce` refused without a failed write.
bool ReplaceFileContents(const std::string& path, const std::function<bool(TFileSink&)>& produce,
                         int* error = nullptr);

// The same replacement for a folder that is already open (`folderFd`, open
// for reading so that it can be flushed) and a bare `name` in it, for
// folders whose entries are not trusted: whatever the entry is (a link, a
// pipe, a file) is replaced, never followed or written through, and the new
// file gets exactly `mode`, whatever the umask. `error` as above.
bool ReplaceFolderEntry(int folderFd, const std::string& name, mode_t mode,
                        const std::function<bool(TFileSink&)>& produce, int* error = nullptr);

}  // namespace horvane
