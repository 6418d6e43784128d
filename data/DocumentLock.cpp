// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/DocumentLock.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>

#include "files/FilePath.h"

namespace horvane {
namespace {

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "unknown";
  return name;
}

std::string UserName() {
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name) return entry->pw_name;
  return std::to_string(::geteuid());
}

// When process `pid` started, in clock ticks since boot; 0 when unknown.
// Together with the number it names one process: numbers are used again.
unsigned long long ProcessStart(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold blanks; fields count after it.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // State is field 3; the start time is field 22.
  for (int number = 3; number < 22 && fields >> field; ++number) {
  }
  unsigned long long started = 0;
  fields >> started;
  return started;
}

TLockHolder Me() {
  TLockHolder me;
  me.User = UserName();
  me.Host = HostName();
  me.Pid = static_cast<long>(::getpid());
  me.Started = ProcessStart(me.Pid);
  char since[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::strftime(since, sizeof since, "%Y-%m-%d %H:%M:%S", &local);
  me.Since = since;
  return me;
}

std::string LockText(const TLockHolder& holder) {
  return "user=" + holder.User + "\nhost=" + holder.Host + "\npid=" + std::to_string(holder.Pid) +
         "\nstarted=" + std::to_string(holder.Started) + "\nsince=" + holder.Since + "\n";
}

// The holder a lock file names; false when it cannot be read or names no
// process.
bool ReadHolder(const std::string& lockPath, TLockHolder& holder) {
  const int fd = ::open(lockPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[2048];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (got <= 0) return false;
  std::istringstream lines(std::string(buffer, static_cast<std::size_t>(got)));
  std::string line;
  while (std::getline(lines, line)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (key == "user") holder.User = value;
    if (key == "host") holder.Host = value;
    if (key == "pid") holder.Pid = std::strtol(value.c_str(), nullptr, 10);
    if (key == "started") holder.Started = std::strtoull(value.c_str(), nullptr, 10);
    if (key == "since") holder.Since = value;
  }
  return holder.Pid > 0 && !holder.Host.empty();
}

bool SameProcess(const TLockHolder& a, const TLockHolder& b) {
  return a.Host == b.Host && a.Pid == b.Pid && a.Started == b.Started;
}

// The lock files this process holds, so that a second window of this very
// process meets the first one's lock as another's.
std::mutex heldMutex;
std::set<std::string>& HeldHere() {
  static std::set<std::string> held;
  return held;
}

// A lock of this host whose process is gone, or whose number another
// process has taken since; or one of this process that no window holds.
bool IsStale(const TLockHolder& holder, const TLockHolder& me, const std::string& lockPath) {
  if (holder.Host != me.Host) return false;
  if (SameProcess(holder, me)) {
    const std::lock_guard<std::mutex> guard(heldMutex);
    return HeldHere().count(lockPath) == 0;
  }
  if (::kill(static_cast<pid_t>(holder.Pid), 0) != 0 && errno == ESRCH) return true;
  const unsigned long long started = ProcessStart(holder.Pid);
  return holder.Started != 0 && started != 0 && started != holder.Started;
}

// Writes the lock text to a new file beside the lock; "" when the folder
// takes none.
std::string WriteTemporary(const std::string& lockPath, const std::string& text) {
  std::string pattern = FolderOfPath(lockPath) + "/.hvn-lock-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return {};
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (::close(fd) != 0 || !written) {
    ::unlink(pattern.c_str());
    return {};
  }
  ::chmod(pattern.c_str(), 0644);
  return pattern;
}

}  // namespace

std::string LockFilePath(const std::string& documentPath) {
  return FolderOfPath(documentPath) + "/." + FileNameOf(documentPath) + ".lock";
}

std::string InUseText(const std::string& documentPath, const TLockHolder& holder) {
  std::string text = documentPath + " is in use by " +
                     (holder.User.empty() ? std::string("someone") : holder.User) + " on " +
                     holder.Host + " (process " + std::to_string(holder.Pid) + ")";
  if (!holder.Since.empty()) text += " since " + holder.Since;
  return text + ".";
}

TDocumentLock::~TDocumentLock() {
  Release();
}

TDocumentLock::TDocumentLock(TDocumentLock&& other) noexcept
    : documentPath_(std::move(other.documentPath_)), lockPath_(std::move(other.lockPath_)) {
  other.documentPath_.clear();
  other.lockPath_.clear();
}

TDocumentLock& TDocumentLock::operator=(TDocumentLock&& other) noexcept {
  if (this != &other) {
    Release();
    documentPath_ = std::move(other.documentPath_);
    lockPath_ = std::move(other.lockPath_);
    other.documentPath_.clear();
    other.lockPath_.clear();
  }
  return *this;
}

TDocumentLock::TTake TDocumentLock::Take(const std::string& documentPath, TLockHolder& holder) {
  Release();
  const std::string lockPath = LockFilePath(documentPath);
  const TLockHolder me = Me();
  const std::string temporary = WriteTemporary(lockPath, LockText(me));
  if (temporary.empty()) return TTake::NoLock;
  struct TRemove {
    const std::string& path;
    ~TRemove() { ::unlink(path.c_str()); }
  } remove{temporary};

  // A link is made whole or not at all, and never over a file that is
  // there: of two windows taking the lock at once, one wins.
  bool taken = ::link(temporary.c_str(), lockPath.c_str()) == 0;
  if (!taken && errno != EEXIST) return TTake::NoLock;
  if (!taken) {
    TLockHolder found;
    if (ReadHolder(lockPath, found) && !IsStale(found, me, lockPath)) {
      holder = found;
      return TTake::HeldByOther;
    }
    // Stale, or no lock a program wrote: taken over, and read back, since
    // another window may be taking it over at the same moment.
    if (::rename(temporary.c_str(), lockPath.c_str()) != 0) return TTake::NoLock;
    TLockHolder now;
    if (!ReadHolder(lockPath, now) || !SameProcess(now, me)) {
      holder = now;
      return TTake::HeldByOther;
    }
    taken = true;
  }
  {
    const std::lock_guard<std::mutex> guard(heldMutex);
    HeldHere().insert(lockPath);
  }
  documentPath_ = documentPath;
  lockPath_ = lockPath;
  return TTake::Taken;
}

void TDocumentLock::Release() noexcept {
  if (lockPath_.empty()) return;
  try {
    TLockHolder found;
    // Only a lock that still names this process goes; one taken over in
    // the meantime by another stays.
    if (ReadHolder(lockPath_, found)) {
      const TLockHolder me = Me();
      if (SameProcess(found, me)) ::unlink(lockPath_.c_str());
    }
    const std::lock_guard<std::mutex> guard(heldMutex);
    HeldHere().erase(lockPath_);
  } catch (...) {
  }
  lockPath_.clear();
  documentPath_.clear();
}

}  // namespace horvane
