// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/FileList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/public/Collation.h"
#include "engine/public/EngineError.h"
#include "engine/public/LargeBuffer.h"

namespace horvane::engine {
namespace {
// DoWritePieces keeps a buffer up to this size for the next write.
constexpr std::size_t kKeptPiecesBytes = 65536;
}  // namespace

// Zero or a negative size frees the storage entirely, since swapping with an empty vector releases
// its capacity. Other sizes round up to a multiple of step and only ever grow the buffer. For
// example, a size of 5000 with a step of 4096 becomes 8192, and a buffer already 16384 long is
// left as it is.
void ResizeBuffer(std::int64_t size, std::int64_t step, std::vector<std::uint8_t>& buffer) {
  if (size <= 0) {
    std::vector<std::uint8_t>().swap(buffer);
    return;
  }
  if (step > 1) size = (size + step - 1) / step * step;
  if (static_cast<std::uint64_t>(size) > buffer.size()) {
    buffer.resize(static_cast<std::size_t>(size));  // new bytes value-initialised to zero
  }
}

// ---------------------------------------------------------------------------
// TAbstractFile

TAbstractFile::TAbstractFile(std::string name, bool inMemory)
    : name_(std::move(name)), inMemory_(inMemory) {}

TAbstractFile::~TAbstractFile() = default;

// This is the number of live handles. TFileList uses it to refuse creating, deleting, renaming or
// exclusively opening a file that is in use.
int TAbstractFile::OpenCount() const {
  std::lock_guard lock(section_);
  return static_cast<int>(handles_.size());
}

TAbstractFile::THandle* TAbstractFile::FindHandle(int handle) {
  for (auto& h : handles_) {
    if (h.number == handle) return &h;
  }
  return nullptr;
}

const TAbstractFile::THandle* TAbstractFile::FindHandle(int handle) const {
  for (const auto& h : handles_) {
    if (h.number == handle) return &h;
  }
  return nullptr;
}

// Handle numbers restart at 1 after reaching the int maximum and skip any number still in use.
// Each new handle starts at position 0.
int TAbstractFile::AddHandle() {
  if (nextHandle_ == std::numeric_limits<int>::max()) nextHandle_ = 1;
  while (FindHandle(nextHandle_) != nullptr) ++nextHandle_;
  handles_.push_back({nextHandle_, 0});
  return nextHandle_++;
}

// Only the first handle opens the backing store and sets the exclusive and delete-on-close flags.
// Later handles share the open store and leave those flags as the first opener set them.
int TAbstractFile::Open(bool exclusive, bool deleteOnClose) {
  std::lock_guard lock(section_);
  if (handles_.empty()) {
    const int rc = DoOpen(false);
    if (rc != 0) return rc;
    exclusive_ = exclusive;
    deleteOnClose_ = deleteOnClose;
  }
  return AddHandle();
}

// Unlike Open, this always resets the store through DoOpen(true), even while other handles exist.
// It also empties the logical size and marks the file exclusive.
int TAbstractFile::CreateNew(bool deleteOnClose) {
  std::lock_guard lock(section_);
  const int rc = DoOpen(true);
  if (rc != 0) return rc;
  size_ = 0;
  exclusive_ = true;
  deleteOnClose_ = deleteOnClose;
  return AddHandle();
}

// An unknown handle is ignored. Closing the last handle clears exclusivity and closes the backing
// store.
void TAbstractFile::Close(int handle) {
  std::lock_guard lock(section_);
  auto it = std::find_if(handles_.begin(), handles_.end(),
                         [handle](const THandle& h) { return h.number == handle; });
  if (it == handles_.end()) return;
  handles_.erase(it);
  if (handles_.empty()) {
    exclusive_ = false;
    DoClose();
  }
}

std::int64_t TAbstractFile::ReadFromPosition(THandle& h, void* buffer, std::int64_t count) {
  // Reads are cut at the logical size. For example, with size_ 100, position 90 and count 50, only
  // 10 bytes are read and the position moves to 100. A position at or past the end reads nothing.
  if (count <= 0 || h.position >= size_) return 0;
  const std::int64_t got = DoRead(h.position, buffer, std::min(count, size_ - h.position));
  if (got > 0) h.position += got;
  return std::max<std::int64_t>(got, 0);
}

std::int64_t TAbstractFile::Read(int handle, void* buffer, std::int64_t count) {
  std::lock_guard lock(section_);
  THandle* h = FindHandle(handle);
  return h == nullptr ? 0 : ReadFromPosition(*h, buffer, count);
}

std::int64_t TAbstractFile::ReadAt(int handle, std::int64_t position, void* buffer,
                                   std::int64_t count) {
  std::lock_guard lock(section_);
  THandle* h = FindHandle(handle);
  // It answers -1 rather than 0, so callers can tell a bad handle or negative position from a read
  // at the end of the file.
  if (h == nullptr || position < 0) return -1;
  h->position = position;
  return ReadFromPosition(*h, buffer, count);
}

std::int64_t TAbstractFile::Write(int handle, const void* buffer, std::int64_t count) {
  std::lock_guard lock(section_);
  THandle* h = FindHandle(handle);
  if (h == nullptr || count < 0) return 0;
  // A zero-length write sets the file's length to the position, cutting or lengthening it. size_
  // follows only if DoTruncate succeeds.
  if (count == 0) {
    if (DoTruncate(h->position)) size_ = h->position;
    return 0;
  }
  // This rejects a write whose end would overflow int64 before anything is written.
  if (h->position > std::numeric_limits<std::int64_t>::max() - count) return 0;
  const std::int64_t put = DoWrite(h->position, buffer, count);
  if (put <= 0) return 0;
  h->position += put;
  // Writing past the end grows the file to the write's end. For example, size 100 with a 10-byte
  // write at 120 gives 130, and bytes 100..119 are the gap.
  size_ = std::max(size_, h->position);
  return put;
}

std::int64_t TAbstractFile::WritePieces(int handle, const std::uint8_t* const* pieces,
                                        std::int64_t count, std::int64_t size) {
  std::lock_guard lock(section_);
  THandle* h = FindHandle(handle);
  if (h == nullptr || count <= 0 || size <= 0) return 0;
  // Two guards come before the write: the first keeps count * size from overflowing, and the
  // second keeps the end position from overflowing.
  if (count > std::numeric_limits<std::int64_t>::max() / size) return 0;
  const std::int64_t total = count * size;
  if (h->position > std::numeric_limits<std::int64_t>::max() - total) return 0;
  const std::int64_t put = DoWritePieces(h->position, pieces, count, size);
  if (put <= 0) return 0;
  h->position += put;
  size_ = std::max(size_, h->position);
  return put;
}

// The default form gathers the pieces into one contiguous buffer so that a single DoWrite can
// carry them.
std::int64_t TAbstractFile::DoWritePieces(std::int64_t position, const std::uint8_t* const* pieces,
                                          std::int64_t count, std::int64_t size) {
  const auto bytes = static_cast<std::size_t>(size);
  pieces_.resize(static_cast<std::size_t>(count) * bytes);
  for (std::int64_t i = 0; i < count; ++i) {
    std::memcpy(pieces_.data() + static_cast<std::size_t>(i) * bytes, pieces[i], bytes);
  }
  const std::int64_t put = DoWrite(position, pieces_.data(), count * size);
  // A large write leaves no large buffer behind.
  if (pieces_.capacity() > kKeptPiecesBytes) std::vector<std::uint8_t>().swap(pieces_);
  return put;
}

std::int64_t TAbstractFile::FillAt(int handle, std::int64_t position, std::int64_t count,
                                   const TFiller& fill) {
  std::lock_guard lock(section_);
  THandle* h = FindHandle(handle);
  if (h == nullptr || position < 0 || count <= 0) return 0;
  if (position > std::numeric_limits<std::int64_t>::max() - count) return 0;
  // The handle's position is set here, so the caller needs no separate seek. Afterwards it rests
  // at the end of what was written.
  h->position = position;
  const std::int64_t put = DoFill(position, count, fill);
  if (put <= 0) return 0;
  h->position += put;
  size_ = std::max(size_, h->position);
  return put;
}

std::int64_t TAbstractFile::DoFill(std::int64_t position, std::int64_t count,
                                   const TFiller& fill) {
  // The staging piece is at most 1 MiB. A 3 MiB fill therefore asks the filler three times, once
  // per 1 MiB piece.
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 20)));
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t n = std::min<std::int64_t>(count - done, std::ssize(piece));
    if (!fill(piece.data(), n)) break;
    const std::int64_t put = DoWrite(position + done, piece.data(), n);
    done += std::max<std::int64_t>(put, 0);
    // The loop stops at the first piece the filler refuses or the store takes short. The answer
    // counts only the bytes actually written.
    if (put != n) break;
  }
  return done;
}

std::int64_t TAbstractFile::Seek(int handle, std::int64_t offset, TSeekOrigin origin) {
  std::lock_guard lock(section_);
  THandle* h = FindHandle(handle);
  if (h == nullptr) return -1;
  std::int64_t base = 0;
  switch (origin) {
    case TSeekOrigin::FromBeginning:
      base = 0;
      break;
    case TSeekOrigin::FromCurrent:
      base = h->position;
      break;
    case TSeekOrigin::FromEnd:
      base = size_;
      break;
  }
  // A sum that overflows or lands before byte 0 answers -1 and leaves the position unchanged.
  // Seeking past the end is allowed.
  if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset) ||
      base + offset < 0) {
    return -1;
  }
  h->position = base + offset;
  return h->position;
}

std::int64_t TAbstractFile::GetPosition(int handle) const {
  std::lock_guard lock(section_);
  const THandle* h = FindHandle(handle);
  return h == nullptr ? -1 : h->position;
}

std::int64_t TAbstractFile::GetFileSize() const {
  std::lock_guard lock(section_);
  return size_;
}

// The base file has no byte-range locks or system flush: locking always succeeds and flushing does
// nothing.
bool TAbstractFile::Lock(int, std::int64_t, std::int64_t) {
  return true;
}
bool TAbstractFile::Unlock(int, std::int64_t, std::int64_t) {
  return true;
}
void TAbstractFile::Flush(int) {}

// ---------------------------------------------------------------------------
// TMemoryFile

namespace {
// Memory file capacity grows in multiples of this step.
constexpr std::int64_t kMemoryFileStep = 4096;
}
// This guarantees that each mapped chunk covers a whole number of large pages.
static_assert(TMemoryFile::kChunkSize % static_cast<std::int64_t>(kLargePageSize) == 0);

TMemoryFile::TMemoryFile(std::string name) : TAbstractFile(std::move(name), true) {}

// Buffers are handed to a still-active snapshot, so that snapshot can go on reading the contents
// after the file is gone.
TMemoryFile::~TMemoryFile() {
  std::lock_guard lock(Section());
  RetireBuffers();
}

std::shared_ptr<TMemoryFile::TSnapshot> TMemoryFile::BeginSnapshot() {
  std::lock_guard lock(Section());
  // Only one snapshot is live per file: starting a new one finishes the old one. The new snapshot
  // records the current logical size as its extent.
  if (snapshot_) snapshot_->Finish();
  snapshot_ = std::make_shared<TSnapshot>(*this, size_);
  return snapshot_;
}

// This is copy-on-write for the snapshot. Before bytes [from, to) change, each snapshot page in
// that range that is neither already copied nor read whole is copied into kept_. Bytes past the
// snapshot's size were never part of it and are skipped. A snapshot that is no longer active is
// simply dropped.
void TMemoryFile::PreserveForSnapshot(std::int64_t from, std::int64_t to) {
  TSnapshot& snapshot = *snapshot_;
  if (!snapshot.Active()) {
    snapshot_.reset();
    return;
  }
  to = std::min(to, snapshot.size_);
  if (from >= to) return;
  // The snapshot's mutex keeps a reader from seeing a page halfway through its copy.
  std::lock_guard lock(snapshot.mutex_);
  for (std::int64_t page = from / TSnapshot::kPageSize; page * TSnapshot::kPageSize < to; ++page) {
    const auto slot = static_cast<std::size_t>(page);
    if (snapshot.taken_[slot]) continue;
    const std::int64_t bytes = snapshot.PageBytes(page);
    auto kept = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(bytes));
    const std::int64_t at = page * TSnapshot::kPageSize;
    std::memcpy(kept.get(), Chunk(at) + (at & (kChunkSize - 1)), static_cast<std::size_t>(bytes));
    snapshot.kept_.emplace(page, std::move(kept));
    snapshot.taken_[slot] = true;
    ++snapshot.preserved_;
  }
}

void TMemoryFile::RetireBuffers() {
  if (!snapshot_) return;
  // The buffers move into the snapshot instead of being freed. Its null file_ then sends LivePage
  // to the retired buffers, and capacity_ drops to zero because the file now owns no storage.
  if (snapshot_->Active()) {
    std::lock_guard lock(snapshot_->mutex_);
    snapshot_->retiredFirst_.swap(first_);
    snapshot_->retiredLater_.swap(later_);
    snapshot_->file_ = nullptr;
    capacity_ = 0;
  }
  snapshot_.reset();
}

// ---------------------------------------------------------------------------
// TMemoryFile::TSnapshot

TMemoryFile::TSnapshot::TSnapshot(TMemoryFile& file, std::int64_t size)
    : file_(&file),
      size_(size),
      taken_(static_cast<std::size_t>((size + kPageSize - 1) / kPageSize)) {}

TMemoryFile::TSnapshot::~TSnapshot() = default;

void TMemoryFile::TSnapshot::Finish() {
  // Once finished, the next preserving write drops the snapshot instead of copying pages for it.
  active_.store(false, std::memory_order_release);
}

std::int64_t TMemoryFile::TSnapshot::PreservedPages() const {
  std::lock_guard lock(mutex_);
  return preserved_;
}

const std::uint8_t* TMemoryFile::TSnapshot::LivePage(std::int64_t page) const {
  const std::int64_t at = page * kPageSize;
  const std::int64_t offset = at & (kChunkSize - 1);
  // While attached, pages come from the live file. After retirement, chunk 0 is the retired first_
  // vector and chunk k is retiredLater_[k - 1].
  if (file_ != nullptr) return file_->Chunk(at) + offset;
  const std::int64_t k = at >> kChunkShift;
  const std::uint8_t* chunk =
      k == 0 ? retiredFirst_.data() : retiredLater_[static_cast<std::size_t>(k - 1)].get();
  return chunk + offset;
}

// Reading works page by page and prefers a kept copy over live bytes. A page read in full is
// marked taken and its kept copy is freed, so later writers no longer copy it.
void TMemoryFile::TSnapshot::Read(std::int64_t position, void* buffer, std::int64_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  const std::int64_t end = position + count;
  for (std::int64_t at = position; at < end;) {
    const std::int64_t page = at / kPageSize;
    const std::int64_t pageStart = page * kPageSize;
    const std::int64_t pageEnd = pageStart + PageBytes(page);
    const std::int64_t n = std::min(end, pageEnd) - at;
    // One page at a time, so that a writer waits for one page's copy at most.
    std::lock_guard lock(mutex_);
    const auto kept = kept_.find(page);
    const std::uint8_t* from = kept != kept_.end() ? kept->second.get() : LivePage(page);
    std::memcpy(out + (at - position), from + (at - pageStart), static_cast<std::size_t>(n));
    // A page read whole is never needed again, so its writers need not keep it.
    if (at == pageStart && n == pageEnd - pageStart) {
      taken_[static_cast<std::size_t>(page)] = true;
      if (kept != kept_.end()) kept_.erase(kept);
    }
    at += n;
  }
}

std::int64_t TMemoryFile::Capacity() const {
  std::lock_guard lock(Section());
  return capacity_;
}

// Each later_ chunk was mapped as exactly kChunkSize bytes, so it is unmapped at that same size.
void TMemoryFile::TFree::operator()(std::uint8_t* bytes) const {
  UnmapPages(bytes, static_cast<std::size_t>(kChunkSize));
}

bool TMemoryFile::Reserve(std::int64_t size) {
  if (size <= capacity_) return true;
  // While a snapshot is active, growth happens under its mutex. Resizing first_ or reallocating
  // later_ cannot then move storage under a snapshot reader in LivePage.
  if (snapshot_ && snapshot_->Active()) {
    std::lock_guard lock(snapshot_->mutex_);
    return GrowBuffer(size);
  }
  return GrowBuffer(size);
}

bool TMemoryFile::GrowBuffer(std::int64_t size) {
  // Capacity is rounded up to whole 4096-byte steps. For example, 5000 bytes become 8192 and live
  // in first_ alone.
  size = (size + kMemoryFileStep - 1) / kMemoryFileStep * kMemoryFileStep;
  try {
    // The first chunk is an ordinary vector of up to kChunkSize bytes. Every further chunk is a
    // separate mapping of zero pages, kChunkSize bytes long.
    ResizeBuffer(std::min(size, kChunkSize), kMemoryFileStep, first_);
    const auto chunkCount = static_cast<std::size_t>((size + kChunkSize - 1) >> kChunkShift);
    if (chunkCount > 1) later_.reserve(chunkCount - 1);
    // Chunks are added until later_ holds one less than ceil(size / kChunkSize).
    while (later_.size() + 1 < chunkCount) {
      std::uint8_t* bytes = MapZeroPages(static_cast<std::size_t>(kChunkSize));
      if (bytes == nullptr) throw std::bad_alloc();
      later_.emplace_back(bytes);
    }
  } catch (const std::exception&) {
    // What was made is zero past the logical size; keep it counted so that
    // the growth rule still describes the buffer.
    capacity_ = std::max(
        capacity_, later_.empty() ? static_cast<std::int64_t>(first_.size())
                                  : static_cast<std::int64_t>(later_.size() + 1) * kChunkSize);
    return false;
  }
  capacity_ = size;
  return true;
}

int TMemoryFile::DoOpen(bool create) {
  // Creating discards the old buffers, retiring them to an active snapshot first. A plain open
  // keeps them, so a memory file's contents survive while its list entry lives.
  if (create) {
    RetireBuffers();
    std::vector<std::uint8_t>().swap(first_);
    std::vector<std::unique_ptr<std::uint8_t, TFree>>().swap(later_);
    capacity_ = 0;
  }
  return 0;
}

std::int64_t TMemoryFile::DoRead(std::int64_t position, void* buffer, std::int64_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t at = position + done;
    // Chunks are not contiguous, so each copy stops at a chunk boundary. The mask and shift treat
    // kChunkSize as a power of two.
    const std::int64_t offset = at & (kChunkSize - 1);
    const std::int64_t n = std::min(count - done, kChunkSize - offset);
    std::memcpy(out + done, Chunk(at) + offset, static_cast<std::size_t>(n));
    done += n;
  }
  return count;
}

void TMemoryFile::CopyIn(std::int64_t position, const std::uint8_t* in, std::int64_t count) {
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t at = position + done;
    const std::int64_t offset = at & (kChunkSize - 1);
    const std::int64_t n = std::min(count - done, kChunkSize - offset);
    std::memcpy(Chunk(at) + offset, in + done, static_cast<std::size_t>(n));
    done += n;
  }
}

std::int64_t TMemoryFile::DoWrite(std::int64_t position, const void* buffer, std::int64_t count) {
  // The gap between the old end and position is already zero: bytes past
  // the logical size are kept zero (see DoTruncate).
  if (!Reserve(position + count)) return 0;  // reported by the caller as a short write
  Preserve(position, position + count);
  CopyIn(position, static_cast<const std::uint8_t*>(buffer), count);
  return count;
}

// This override copies each piece straight into the chunks, with no gather buffer.
std::int64_t TMemoryFile::DoWritePieces(std::int64_t position, const std::uint8_t* const* pieces,
                                        std::int64_t count, std::int64_t size) {
  if (!Reserve(position + count * size)) return 0;
  Preserve(position, position + count * size);
  for (std::int64_t i = 0; i < count; ++i) CopyIn(position + i * size, pieces[i], size);
  return count * size;
}

std::int64_t TMemoryFile::DoFill(std::int64_t position, std::int64_t count, const TFiller& fill) {
  if (!Reserve(position + count)) return 0;
  Preserve(position, position + count);
  std::int64_t done = 0;
  while (done < count) {
    const std::int64_t at = position + done;
    const std::int64_t offset = at & (kChunkSize - 1);
    const std::int64_t n = std::min(count - done, kChunkSize - offset);
    std::uint8_t* out = Chunk(at) + offset;
    // The filler writes directly into the file's chunk memory.
    if (!fill(out, n)) {
      // Bytes past the logical size stay zero, whatever the filler left.
      const std::int64_t from = std::max(at, size_);
      if (from < at + n) std::memset(Chunk(from) + (from & (kChunkSize - 1)), 0,
                                     static_cast<std::size_t>(at + n - from));
      break;
    }
    done += n;
  }
  return done;
}

bool TMemoryFile::DoTruncate(std::int64_t size) {
  // Bytes being cut are first preserved for the snapshot, then zeroed. The zero-past-size rule is
  // what lets DoWrite skip filling gaps.
  Preserve(size, size_);
  for (std::int64_t at = size; at < size_;) {
    const std::int64_t offset = at & (kChunkSize - 1);
    const std::int64_t n = std::min(size_ - at, kChunkSize - offset);
    std::uint8_t* bytes = Chunk(at) + offset;
    std::fill(bytes, bytes + n, std::uint8_t{0});
    at += n;
  }
  // Cutting never shrinks the buffer; lengthening by a zero-length write
  // makes the bytes up to the position part of the file.
  return Reserve(size);
}

// ---------------------------------------------------------------------------
// TPhysicalFile

TPhysicalFile::TPhysicalFile(std::string path) : TAbstractFile(std::move(path), false) {}

TPhysicalFile::~TPhysicalFile() {
  // The descriptor is closed here only if DoClose has not already closed it.
  if (fd_ >= 0) ::close(fd_);
}

namespace {
int ErrnoToCode(int error) {
  // A missing path or directory becomes table-not-found; every other errno becomes access-denied.
  // Both are returned negated.
  return (error == ENOENT || error == ENOTDIR) ? -kTableNotFound : -kAccessDenied;
}
}  // namespace

// An existing descriptor is reused, and create empties the file through ftruncate. The logical
// size is always taken fresh from fstat.
int TPhysicalFile::DoOpen(bool create) {
  if (fd_ < 0) {
    const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
    fd_ = ::open(Name().c_str(), flags, 0644);
    if (fd_ < 0) return ErrnoToCode(errno);
  } else if (create && ::ftruncate(fd_, 0) != 0) {
    return -kAccessDenied;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int error = errno;
    DoClose();
    return ErrnoToCode(error);
  }
  size_ = st.st_size;
  return 0;
}

void TPhysicalFile::DoClose() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::int64_t TPhysicalFile::DoRead(std::int64_t position, void* buffer, std::int64_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    // pread and pwrite leave the descriptor's own offset alone; each handle keeps its position
    // separately. The loops retry EINTR and stop at end of file or an error, answering the bytes
    // done.
    const ssize_t n = ::pread(fd_, out + done, static_cast<std::size_t>(count - done),
                              static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

std::int64_t TPhysicalFile::DoWrite(std::int64_t position, const void* buffer, std::int64_t count) {
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(fd_, in + done, static_cast<std::size_t>(count - done),
                               static_cast<off_t>(position + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

bool TPhysicalFile::DoTruncate(std::int64_t size) {
  return ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
}

namespace {
// F_SETLK fails at once on a conflicting lock instead of waiting. POSIX record locks belong to the
// process, so they do not separate threads of one process.
bool RangeLock(int fd, short type, std::int64_t offset, std::int64_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  return ::fcntl(fd, F_SETLK, &fl) == 0;
}
}  // namespace

bool TPhysicalFile::Lock(int handle, std::int64_t offset, std::int64_t length) {
  std::lock_guard lock(Section());
  // A valid handle is confirmed through GetPosition, which answers -1 for an unknown number.
  if (GetPosition(handle) < 0 || fd_ < 0) return false;
  return RangeLock(fd_, F_WRLCK, offset, length);
}

bool TPhysicalFile::Unlock(int handle, std::int64_t offset, std::int64_t length) {
  std::lock_guard lock(Section());
  if (GetPosition(handle) < 0 || fd_ < 0) return false;
  return RangeLock(fd_, F_UNLCK, offset, length);
}

void TPhysicalFile::Flush(int handle) {
  std::lock_guard lock(Section());
  // fdatasync pushes the data to the device. It is requested only for a known handle on an open
  // descriptor.
  if (GetPosition(handle) >= 0 && fd_ >= 0) ::fdatasync(fd_);
}

// ---------------------------------------------------------------------------
// TFileList

TFileList& TFileList::Instance() {
  // This function-local static is built once, on first use, and C++ makes that first construction
  // thread-safe.
  static TFileList list;
  return list;
}

// Only blanks are trimmed from the name. Memory names fold through NameKey, and the prefix keeps a
// memory file and a disk file of the same name apart. For example, "  T1 " in memory becomes "M:"
// followed by NameKey("T1").
std::string TFileList::KeyOf(const std::string& name, bool inMemory) {
  const auto first = name.find_first_not_of(' ');
  const auto last = name.find_last_not_of(' ');
  std::string key = first == std::string::npos ? "" : name.substr(first, last - first + 1);
  // Memory names ignore case. Disk names keep it: on Linux two names that
  // differ in case are two files, and folding them would hand out the wrong
  // file's contents.
  if (inMemory) key = NameKey(key);
  return (inMemory ? "M:" : "D:") + key;
}

TFileList::TEntry* TFileList::Find(const std::string& key) {
  for (auto& e : entries_) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

// Erasing the entry destroys the file object, so any pointer held to it is no longer usable
// afterwards.
void TFileList::Remove(TAbstractFile* file) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [file](const TEntry& e) { return e.file.get() == file; }),
                 entries_.end());
}

int TFileList::CreateFile(const std::string& name, bool inMemory, bool deleteOnClose,
                          TAbstractFile*& file) {
  std::lock_guard lock(mutex_);
  file = nullptr;
  const std::string key = KeyOf(name, inMemory);
  TEntry* entry = Find(key);
  bool added = false;
  if (entry != nullptr) {
    // A file is not created over one that has handles open. A failed create removes an entry that
    // this call added, leaving no trace.
    if (entry->file->OpenCount() > 0) return -kAccessDenied;
  } else {
    std::unique_ptr<TAbstractFile> made;
    if (inMemory) {
      made = std::make_unique<TMemoryFile>(name);
    } else {
      made = std::make_unique<TPhysicalFile>(name);
    }
    entries_.push_back({key, std::move(made)});
    entry = &entries_.back();
    added = true;
  }
  const int handle = entry->file->CreateNew(deleteOnClose);
  if (handle < 0) {
    if (added) entries_.pop_back();
    return handle;
  }
  file = entry->file.get();
  return handle;
}

int TFileList::OpenFile(const std::string& name, bool inMemory, bool exclusive, bool deleteOnClose,
                        TAbstractFile*& file) {
  std::lock_guard lock(mutex_);
  file = nullptr;
  const std::string key = KeyOf(name, inMemory);
  TEntry* entry = Find(key);
  bool added = false;
  // A disk file gets an entry on its first open, but a memory file must already exist. Sharing is
  // refused when the file is open and either the present opener or this request is exclusive.
  if (entry == nullptr) {
    if (inMemory) return -kTableNotFound;
    entries_.push_back({key, std::make_unique<TPhysicalFile>(name)});
    entry = &entries_.back();
    added = true;
  } else if (entry->file->OpenCount() > 0 && (entry->file->Exclusive() || exclusive)) {
    return -kAccessDenied;
  }
  const int handle = entry->file->Open(exclusive, deleteOnClose);
  if (handle < 0) {
    if (added) entries_.pop_back();
    return handle;
  }
  file = entry->file.get();
  return handle;
}

void TFileList::CloseFile(TAbstractFile* file, int handle) {
  if (file == nullptr) return;
  std::lock_guard lock(mutex_);
  file->Close(handle);
  if (file->OpenCount() > 0) return;
  // After the last close, a disk entry is removed, which closes its descriptor. A memory entry
  // stays, keeping its contents, unless it is delete-on-close. The path is copied first because
  // Remove destroys the object.
  if (file->DeleteOnClose() || !file->InMemory()) {
    const bool unlinkIt = file->DeleteOnClose() && !file->InMemory();
    const std::string path = file->Name();
    Remove(file);
    if (unlinkIt) ::unlink(path.c_str());
  }
}

// A disk file is unlinked even without an entry. A memory file without an entry is reported as not
// found.
int TFileList::DeleteFile(const std::string& name, bool inMemory) {
  std::lock_guard lock(mutex_);
  TEntry* entry = Find(KeyOf(name, inMemory));
  if (entry != nullptr) {
    if (entry->file->OpenCount() > 0) return -kAccessDenied;
    Remove(entry->file.get());
    if (inMemory) return 0;
  } else if (inMemory) {
    return -kTableNotFound;
  }
  if (::unlink(name.c_str()) != 0) return ErrnoToCode(errno);
  return 0;
}

bool TFileList::FileExists(const std::string& name, bool inMemory) {
  std::lock_guard lock(mutex_);
  if (Find(KeyOf(name, inMemory)) != nullptr) return true;
  if (inMemory) return false;
  struct stat st {};
  // Outside the list, only a regular file counts; a directory of that name does not.
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int TFileList::RenameFile(const std::string& oldName, const std::string& newName, bool inMemory) {
  std::lock_guard lock(mutex_);
  const std::string newKey = KeyOf(newName, inMemory);
  TEntry* entry = Find(KeyOf(oldName, inMemory));
  if (entry != nullptr && entry->file->OpenCount() > 0) return -kAccessDenied;
  TEntry* target = Find(newKey);
  // The rename is refused when another entry already holds the new name. Renaming to the same key
  // is allowed.
  if (target != nullptr && target != entry) return -kAccessDenied;
  if (inMemory) {
    if (entry == nullptr) return -kTableNotFound;
    // The object keeps its contents; only its name and key change.
    entry->file->name_ = newName;
    entry->key = newKey;
    return 0;
  }
  // A disk file's closed entry is dropped before the rename, so a later open builds a fresh entry
  // under the new name.
  if (entry != nullptr) Remove(entry->file.get());
  if (::rename(oldName.c_str(), newName.c_str()) != 0) return ErrnoToCode(errno);
  return 0;
}

namespace {
// Copies every byte of one open file into another; false on a short
// transfer.
bool CopyAll(TAbstractFile& from, int fromHandle, TAbstractFile& to, int toHandle) {
  std::vector<std::uint8_t> chunk(64 * 1024);
  for (;;) {
    const std::int64_t got =
        from.Read(fromHandle, chunk.data(), static_cast<std::int64_t>(chunk.size()));
    // A read of 0 bytes marks the end of the source.
    if (got == 0) return true;
    if (to.Write(toHandle, chunk.data(), got) != got) return false;
  }
}

// Copies one file of the list into another, created afresh; the handles
// are closed whatever happens. Returns 0 or a negative error code.
int CopyBetween(TFileList& files, const std::string& sourceName, bool sourceInMemory,
                bool sourceExclusive, const std::string& targetName, bool targetInMemory) {
  TAbstractFile* source = nullptr;
  const int sourceHandle =
      files.OpenFile(sourceName, sourceInMemory, sourceExclusive, false, source);
  if (sourceHandle < 0) return sourceHandle;
  TAbstractFile* target = nullptr;
  const int targetHandle = files.CreateFile(targetName, targetInMemory, false, target);
  if (targetHandle < 0) {
    // When the target cannot be created, the source handle is still released before the error
    // returns.
    files.CloseFile(source, sourceHandle);
    return targetHandle;
  }
  const bool ok = CopyAll(*source, sourceHandle, *target, targetHandle);
  files.CloseFile(target, targetHandle);
  files.CloseFile(source, sourceHandle);
  return ok ? 0 : -kWriteError;
}
}  // namespace

int TFileList::CopyToFile(const std::string& name, bool inMemory, const std::string& diskPath) {
  // The source is opened exclusively, so no other handle can hold it open while it is copied out.
  return CopyBetween(*this, name, inMemory, true, diskPath, false);
}

int TFileList::CopyFromFile(const std::string& name, bool inMemory, const std::string& diskPath) {
  // The disk source is opened shared. The memory target is created afresh, replacing any contents
  // it had.
  return CopyBetween(*this, diskPath, false, false, name, inMemory);
}

}  // namespace horvane::engine
