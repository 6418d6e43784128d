// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The mark that a document is open in a window.
//
// Two windows that open one document and both save it lose the work of the
// one that saves first. So a window that opens a document leaves a small
// lock file beside it for as long as it has it open, naming who has it:
//
//   <folder>/.<file name>.lock     e.g. ".shared.hvn.lock" beside shared.hvn
//     user=<login name>
//     host=<host name>
//     pid=<process number>
//     started=<the process's start, in clock ticks since boot>
//     since=<YYYY-MM-DD HH:MM:SS, local time>
//
// A second window, in this program or another, finds the file and asks
// before it opens the document. A lock whose process is gone (on this host:
// no such process, or another process under the same number, as the start
// time tells) is stale and taken over without a question; a crash leaves
// nothing that blocks. A lock of another host cannot be judged and always
// counts. A folder where no lock file can be made (read-only, a full disk)
// lets the document open without one.
#pragma once

#include <string>

namespace horvane {

// Who holds a lock, as its file says.
struct TLockHolder {
  std::string User;
  std::string Host;
  long Pid = 0;
  unsigned long long Started = 0;
  std::string Since;
};

// ".<file name>.lock" in the folder of `documentPath`.
std::string LockFilePath(const std::string& documentPath);

// The lock file of one document, held by one window. Released (the file
// removed, if it still names this holder) when the object goes.
class TDocumentLock {
 public:
  TDocumentLock() = default;
  ~TDocumentLock();
  TDocumentLock(TDocumentLock&& other) noexcept;
  TDocumentLock& operator=(TDocumentLock&& other) noexcept;
  TDocumentLock(const TDocumentLock&) = delete;
  TDocumentLock& operator=(const TDocumentLock&) = delete;

  enum class TTake {
    Taken,        // the lock file names this window now
    HeldByOther,  // another window, here or elsewhere, has the document
    NoLock,       // no lock file can be made there; the document goes without
  };
  // Takes the lock of the document at `documentPath`, releasing any lock
  // this object held. HeldByOther fills `holder`.
  TTake Take(const std::string& documentPath, TLockHolder& holder);

  // Removes the lock file if it still names this holder. Never raises.
  void Release() noexcept;

  bool Held() const { return !lockPath_.empty(); }
  // The document whose lock is held ("" when none).
  const std::string& DocumentPath() const { return documentPath_; }

 private:
  std::string documentPath_;
  std::string lockPath_;
};

// "<path> is in use by <user> on <host> (process <pid>) since <time>." for
// the questions that meet a lock.
std::string InUseText(const std::string& documentPath, const TLockHolder& holder);

}  // namespace horvane
