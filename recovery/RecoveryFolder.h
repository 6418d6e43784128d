// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where recovery documents live, and which of them belong to whom.
//
// Every running program owns one slot in the recovery folder, named by its
// process number and start time:
//   <id>.lock      locked (flock) for the program's whole run
//   <id>.recovery  the recovery document, a complete document file
//   <id>.path      the path of the document it belongs to, UTF-8, empty
//                  when the work was never saved or opened
// The lock is what tells a live program's slot from one left behind: the
// system drops it when the program ends, however it ends. A program looks
// only at slots whose lock it could take itself, so two programs never
// touch each other's files.
//
// The folder is private and trusts nothing in it (see PrivateFolder.h):
// only regular files owned by the user count as a slot's files, and a
// path file is only ever shown and proposed, never written through.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "files/ReplaceFile.h"

namespace horvane::recovery {

// $XDG_STATE_HOME/Horvane/ (an absolute $XDG_STATE_HOME only), else
// ~/.local/state/Horvane/; ends with "/". Not created here.
std::string RecoveryFolder();

// This program's own slot.
class TRecoverySlot {
 public:
  // Names a fresh slot in `folder` (ending with "/") and claims it.
  explicit TRecoverySlot(std::string folder);
  // Lets the lock go and keeps the files: only EndNormally removes them.
  ~TRecoverySlot();
  TRecoverySlot(const TRecoverySlot&) = delete;
  TRecoverySlot& operator=(const TRecoverySlot&) = delete;

  // Makes the folder and takes the lock unless that is done already; false
  // when the folder cannot be used (a write is then skipped and tried
  // again on the next change).
  bool Claim();
  // Why the folder cannot be used, as the end of a sentence that begins
  // with its path; empty when it can (made when missing).
  std::string FolderProblem() const;
  const std::string& Folder() const { return folder_; }
  const std::string& Id() const { return id_; }
  std::string DocumentFile() const { return folder_ + id_ + ".recovery"; }
  std::string PathFile() const { return folder_ + id_ + ".path"; }

  // Replaces the path file with `documentPath` / the recovery document
  // with what `produce` writes: a new 0600 file put in place by a rename.
  // False when it is not in place; exceptions from `produce` pass on.
  bool WritePathFile(const std::string& documentPath);
  bool WriteDocument(const std::function<bool(TFileSink&)>& produce);
  // Removes the recovery document and the path file; the lock stays.
  void RemoveFiles();
  // A normal end: the recovery document, the path file and the lock go.
  void EndNormally();

 private:
  std::string folder_;
  std::string id_;
  int lockFd_ = -1;
};

// A recovery document whose program is gone. Its lock is held by this
// object until it goes, so that a second program starting at the same
// time leaves it alone.
class TLeftover {
 public:
  // Takes over the descriptors of the locked lock file and of the recovery
  // document, both checked to be regular files of the user's.
  TLeftover(std::string folder, std::string id, int lockFd, int documentFd);
  ~TLeftover();
  TLeftover(TLeftover&& other) noexcept;
  TLeftover& operator=(TLeftover&& other) noexcept;
  TLeftover(const TLeftover&) = delete;

  const std::string& Id() const { return id_; }
  std::string DocumentFile() const { return folder_ + id_ + ".recovery"; }
  // A name that reads exactly the recovery document that was checked, even
  // should its folder entry be changed meanwhile.
  std::string ReadablePath() const;
  // The document path it belongs to: "" when there is none, or when the
  // path file is not a regular file of the user's, is not an absolute path
  // or holds a control character.
  std::string DocumentPath() const;
  // When the recovery document was last written.
  std::time_t WrittenAt() const;

  // The recovery document becomes `slot`'s own, with its document path:
  // after a restore the work it holds stays safe until the next write.
  // False when it could not be moved (it then stays where it was).
  bool AdoptInto(TRecoverySlot& slot);
  // Renames the recovery document to a document file "<name>.hvn" in the
  // same folder that does not replace anything, and answers its path ("" on
  // failure, the document then staying where it was).
  std::string KeepAside();

 private:
  void RemoveSlotFiles();

  std::string folder_;
  std::string id_;
  int lockFd_;
  int documentFd_;
};

// The slots of `folder` left behind by programs that are gone, newest
// first; slots that hold no recovery document are removed on the way.
// Entries that are not regular files owned by the user (links, folders,
// pipes, devices, other users' files) are ignored and, with `ignored`,
// named there with what they are ("a.lock (a symbolic link)"). Files of
// the user's open to others are closed to 0600 on the way.
std::vector<TLeftover> FindLeftovers(const std::string& folder,
                                     std::vector<std::string>* ignored = nullptr);

// "<document name> (unsaved YYYY-MM-DD HH-MM-SS)" for a document path and
// the time its work was last written; "Untitled" stands in for no name.
std::string KeptAsideName(const std::string& documentPath, std::time_t writtenAt);

}  // namespace horvane::recovery
