// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The recovery folder as a place only its user can read, and whose entries
// are never trusted to be what their names say.
//
// Recovery documents hold who worked when: the folder is 0700 and every file
// the program writes in it 0600, whatever the umask. Anything in the folder
// may have been planted: the folder itself is opened without following a
// symbolic link, every entry is looked at with lstat semantics and opened
// with O_NOFOLLOW, and only regular files owned by the user count. Files are
// created, replaced, linked and removed relative to the folder's descriptor,
// so a name in it is never written through.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

#include "files/ReplaceFile.h"

namespace horvane::recovery {

// An open, checked recovery folder; closes itself.
class TPrivateFolder {
 public:
  // Opens `folder` (a trailing "/" allowed). With `create`, a missing folder
  // is made 0700, and so are missing folders above it. A folder of the
  // user's that is open to others is closed to 0700. Refused, with Problem()
  // saying why: a symbolic link, not a folder, a folder of another user, or
  // the system's reason.
  TPrivateFolder(const std::string& folder, bool create);
  ~TPrivateFolder();
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;

  bool Usable() const { return fd_ >= 0; }
  // Why the folder cannot be used, as the end of a sentence beginning with
  // the folder's path ("belongs to another user"); empty when it can.
  const std::string& Problem() const { return problem_; }
  int Fd() const { return fd_; }

  // Opens the entry `name` for reading (or, with `forWriting`, for reading
  // and writing) when it is a regular file owned by the user, and makes it
  // 0600 on the way; -1 otherwise. Never creates anything.
  int OpenOwnFile(const std::string& name, bool forWriting = false) const;
  // Creates `name` (0600) or opens it when it is a regular file owned by
  // the user, for reading and writing; -1 otherwise.
  int OpenOrCreateOwnFile(const std::string& name) const;

  // Replaces the entry `name` with a new 0600 file whose contents `produce`
  // hands the sink, by a temporary file and a rename: whatever `name` was
  // (a planted link included) is replaced, never written through. False
  // when the file is not in place; exceptions from `produce` pass on.
  bool WriteFile(const std::string& name, const std::function<bool(TFileSink&)>& produce) const;

  // Removes the entry `name` (a link itself, never what it names).
  void Remove(const std::string& name) const;
  // Gives the file `from` the name `to` as well, only when nothing is
  // called `to` yet, and then removes `from`. False (errno set) otherwise.
  bool MoveWithoutReplacing(const std::string& from, const std::string& to) const;
  // Renames `from` to `to`, replacing whatever `to` was.
  bool Rename(const std::string& from, const std::string& to) const;

 private:
  int fd_ = -1;
  std::string problem_;
};

// Whether `info` (of a file opened or looked at without following links) is
// a regular file owned by the user running the program.
bool IsOwnRegularFile(const struct stat& info);

// What kind of entry `info` is, for the log: "a symbolic link", "a
// folder", "a file of another user" and so on.
std::string EntryKind(const struct stat& info);

}  // namespace horvane::recovery
