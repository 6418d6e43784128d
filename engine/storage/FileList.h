// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The engine's file objects and the process-wide list that owns them.
//
// Every table file (data, index, blob) is reached through a file object in
// the list: a TMemoryFile for tables whose database is "Memory", otherwise a
// TPhysicalFile over a plain POSIX file. Memory files outlive their handles:
// they stay in the list, contents and all, until they are deleted, so that a
// memory table can be closed and opened again by name. Disk entries leave
// the list when their last handle closes.
//
// Locking: the list has its own mutex; every file object has a recursive
// lock section taken around each single operation. A caller that needs
// several operations to be atomic (seek then read) takes the section itself
// through Section(); the same thread may take it again.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace horvane::engine {

// The engine's buffer growth rule. For size > 0 the size is first raised to
// a multiple of step; when that exceeds buffer.size() the buffer grows to it
// and the new bytes are zero. A smaller request changes nothing. For
// size <= 0 the buffer is released. buffer.size() is the "current size".
void ResizeBuffer(std::int64_t size, std::int64_t step, std::vector<std::uint8_t>& buffer);

enum class TSeekOrigin { FromBeginning, FromCurrent, FromEnd };

// A file of the list, reached by handle. Handles are numbered from 1 and
// each carries its own position.
class TAbstractFile {
 public:
  TAbstractFile(std::string name, bool inMemory);
  virtual ~TAbstractFile();
  TAbstractFile(const TAbstractFile&) = delete;
  TAbstractFile& operator=(const TAbstractFile&) = delete;

  const std::string& Name() const { return name_; }
  bool InMemory() const { return inMemory_; }
  bool Exclusive() const { return exclusive_; }
  bool DeleteOnClose() const { return deleteOnClose_; }
  int OpenCount() const;

  // Opens a further handle on an existing file: the handle (>= 1) or a
  // negated engine error number.
  int Open(bool exclusive, bool deleteOnClose);
  // Empties the file (size 0) and opens a handle on it, exclusively.
  int CreateNew(bool deleteOnClose);
  void Close(int handle);

  // Reads at most up to the logical size; the position advances by the
  // bytes read, which are returned.
  std::int64_t Read(int handle, void* buffer, std::int64_t count);
  // Seek from the beginning, then Read, under one hold of the section (a
  // record read pays for one lock instead of three). -1 where Seek would
  // answer -1, and then nothing is read and the position stays.
  std::int64_t ReadAt(int handle, std::int64_t position, void* buffer, std::int64_t count);
  // Writes at the handle's position, extending the file when writing past
  // its end; the bytes written are returned. A count of 0 sets the logical
  // size to the position (cuts the file there).
  std::int64_t Write(int handle, const void* buffer, std::int64_t count);
  // Writes `count` pieces of `size` bytes each at the handle's position,
  // one after the other: what Write of them laid end to end would do,
  // except that nothing to write never cuts the file. The bytes written
  // are returned.
  std::int64_t WritePieces(int handle, const std::uint8_t* const* pieces, std::int64_t count,
                           std::int64_t size);
  // Writes `count` bytes at `position` that `fill` puts straight where the
  // file keeps them, a piece at a time (out, bytes); what a write of the
  // same bytes would do. Stops at the first piece `fill` refuses (false).
  // The bytes stored are returned.
  using TFiller = std::function<bool(std::uint8_t* out, std::int64_t count)>;
  std::int64_t FillAt(int handle, std::int64_t position, std::int64_t count,
                      const TFiller& fill);
  // The new position, or -1 when the handle is unknown or the target is
  // negative.
  std::int64_t Seek(int handle, std::int64_t offset, TSeekOrigin origin);
  std::int64_t GetPosition(int handle) const;
  std::int64_t GetFileSize() const;

  // Byte-range locks between processes; memory files always succeed.
  virtual bool Lock(int handle, std::int64_t offset, std::int64_t length);
  virtual bool Unlock(int handle, std::int64_t offset, std::int64_t length);
  virtual void Flush(int handle);

  std::recursive_mutex& Section() const { return section_; }

 protected:
  // Backing store operations, called with the section held.
  virtual int DoOpen(bool create) = 0;  // 0 or a negated error number
  virtual void DoClose() = 0;           // after the last handle closes
  virtual std::int64_t DoRead(std::int64_t position, void* buffer, std::int64_t count) = 0;
  virtual std::int64_t DoWrite(std::int64_t position, const void* buffer, std::int64_t count) = 0;
  // By default the pieces are laid end to end in a buffer first.
  virtual std::int64_t DoWritePieces(std::int64_t position, const std::uint8_t* const* pieces,
                                     std::int64_t count, std::int64_t size);
  virtual bool DoTruncate(std::int64_t size) = 0;
  // By default the pieces pass through a buffer and DoWrite.
  virtual std::int64_t DoFill(std::int64_t position, std::int64_t count, const TFiller& fill);

  std::int64_t size_ = 0;  // logical size

 private:
  friend class TFileList;

  struct THandle {
    int number;
    std::int64_t position;
  };
  THandle* FindHandle(int handle);
  const THandle* FindHandle(int handle) const;
  // Read's work from the handle's position, under the section already held.
  std::int64_t ReadFromPosition(THandle& h, void* buffer, std::int64_t count);
  int AddHandle();

  std::string name_;
  bool inMemory_;
  bool exclusive_ = false;
  bool deleteOnClose_ = false;
  int nextHandle_ = 1;
  std::vector<THandle> handles_;
  std::vector<std::uint8_t> pieces_;  // DoWritePieces' buffer
  mutable std::recursive_mutex section_;
};

// A file held entirely in memory. Its buffer grows in 4096-byte steps and
// never shrinks while the file exists; bytes past the logical size are
// always zero, so a file that is cut and extended again reads zeros there.
//
// The buffer is a row of fixed-size chunks, so that growing a large file
// never copies what it already holds (a single array would be copied
// whole, and its new half zeroed, every time it doubles). Only the first
// chunk grows in place, so a small file costs no more than its steps. The
// later chunks are large pages straight from the system: a file of a
// hundred megabytes then costs fifty page faults instead of twenty-five
// thousand, which on a virtual machine is most of what filling it costs.
//
// A snapshot (BeginSnapshot) lets another thread read the file's bytes as
// they were at one moment while this thread goes on changing it: before a
// change reaches a 4096-byte page below the snapshot's size that the reader
// has not taken yet, the page's old bytes are copied aside. Only the few
// pages a change touches are copied, so the thread that changes the file
// is held for microseconds, never for a copy of the whole file.
class TMemoryFile final : public TAbstractFile {
 public:
  class TSnapshot;

  explicit TMemoryFile(std::string name);
  // A snapshot still being read keeps the buffers.
  ~TMemoryFile() override;

  // Freezes the bytes below the logical size for a reader on any thread.
  // Call it on the thread that changes the file (with the file's section
  // free or held); a snapshot still in force is finished first.
  std::shared_ptr<TSnapshot> BeginSnapshot();

  // Chunks past the first are whole large pages (see MapZeroPages).
  static constexpr int kChunkShift = 21;
  static constexpr std::int64_t kChunkSize = std::int64_t{1} << kChunkShift;

  // The buffer's size as the growth rule (ResizeBuffer with 4096-byte
  // steps) makes it: every byte below it is held, and zero past the
  // logical size.
  std::int64_t Capacity() const;

 protected:
  int DoOpen(bool create) override;
  void DoClose() override {}
  std::int64_t DoRead(std::int64_t position, void* buffer, std::int64_t count) override;
  std::int64_t DoWrite(std::int64_t position, const void* buffer, std::int64_t count) override;
  // Straight into the chunks.
  std::int64_t DoWritePieces(std::int64_t position, const std::uint8_t* const* pieces,
                             std::int64_t count, std::int64_t size) override;
  // Straight into the chunks: a piece never crosses a chunk's end.
  std::int64_t DoFill(std::int64_t position, std::int64_t count, const TFiller& fill) override;
  bool DoTruncate(std::int64_t size) override;

 private:
  // Makes the buffer hold `size` bytes under the growth rule; false when
  // memory runs out (what was held stays as it was).
  bool Reserve(std::int64_t size);
  // The growth itself; Reserve holds a snapshot's mutex around it, as it
  // may move the first chunk and the row of later ones.
  bool GrowBuffer(std::int64_t size);
  // Copies into bytes the buffer already holds.
  void CopyIn(std::int64_t position, const std::uint8_t* in, std::int64_t count);
  // Before bytes [from, to) change: keeps the old bytes of the snapshot's
  // pages among them. Nothing but a pointer test without a snapshot.
  void Preserve(std::int64_t from, std::int64_t to) {
    if (snapshot_) PreserveForSnapshot(from, to);
  }
  void PreserveForSnapshot(std::int64_t from, std::int64_t to);
  // Hands the buffers to a snapshot still being read before they go.
  void RetireBuffers();

  std::uint8_t* Chunk(std::int64_t position) {
    const std::int64_t k = position >> kChunkShift;
    return k == 0 ? first_.data() : later_[static_cast<std::size_t>(k - 1)].get();
  }

  struct TFree {
    void operator()(std::uint8_t* bytes) const;
  };

  // Chunk 0 grows by the rule; chunk k >= 1 holds bytes
  // [k * kChunkSize, (k + 1) * kChunkSize) and is mapped whole and zero.
  std::vector<std::uint8_t> first_;
  std::vector<std::unique_ptr<std::uint8_t, TFree>> later_;
  std::int64_t capacity_ = 0;
  // The snapshot in force; touched only under the section.
  std::shared_ptr<TSnapshot> snapshot_;
};

// The bytes of a memory file as they were when the snapshot began. Read
// may run on any thread while the file's own thread changes the file.
//
// Why there is no data race: a page below Size() is read from the live
// buffer only under the snapshot's mutex, and only while it is not marked
// taken; a writer marks it taken (copying it aside first) under the same
// mutex before it changes a byte of it, and the reader marks a page taken
// once it has read all of it, after which the old bytes are never needed
// again. Growing or emptying the buffer, and the file's end, happen under
// the mutex too while the snapshot is in force.
class TMemoryFile::TSnapshot {
 public:
  static constexpr std::int64_t kPageSize = 4096;

  TSnapshot(TMemoryFile& file, std::int64_t size);
  ~TSnapshot();
  TSnapshot(const TSnapshot&) = delete;
  TSnapshot& operator=(const TSnapshot&) = delete;

  // The file's logical size when the snapshot began.
  std::int64_t Size() const { return size_; }
  // Copies bytes [position, position + count) as they were; the range must
  // lie below Size().
  void Read(std::int64_t position, void* buffer, std::int64_t count);
  // The writers stop keeping old bytes; Read may no longer be called.
  void Finish();
  // Pages the writers copied aside so far.
  std::int64_t PreservedPages() const;

 private:
  friend class TMemoryFile;
  using TChunks = std::vector<std::unique_ptr<std::uint8_t, TFree>>;

  // Acquire pairs with Finish's release: a writer that sees the snapshot
  // finished also sees the reader's last copy done.
  bool Active() const { return active_.load(std::memory_order_acquire); }
  // Under the mutex: the page's bytes as they are now, in the file or in
  // the buffers it left behind.
  const std::uint8_t* LivePage(std::int64_t page) const;
  std::int64_t PageBytes(std::int64_t page) const {
    return std::min(kPageSize, size_ - page * kPageSize);
  }

  mutable std::mutex mutex_;
  std::atomic<bool> active_{true};
  TMemoryFile* file_;  // null once the file emptied itself or went
  const std::int64_t size_;
  std::vector<bool> taken_;  // per page: copied aside or read already
  std::unordered_map<std::int64_t, std::unique_ptr<std::uint8_t[]>> kept_;
  std::int64_t preserved_ = 0;
  // The buffers the file had when it emptied itself or went.
  std::vector<std::uint8_t> retiredFirst_;
  TChunks retiredLater_;
};

// A plain POSIX file. All handles share one descriptor and read and write
// at their own positions.
class TPhysicalFile final : public TAbstractFile {
 public:
  explicit TPhysicalFile(std::string path);
  ~TPhysicalFile() override;

  bool Lock(int handle, std::int64_t offset, std::int64_t length) override;
  bool Unlock(int handle, std::int64_t offset, std::int64_t length) override;
  void Flush(int handle) override;

 protected:
  int DoOpen(bool create) override;
  void DoClose() override;
  std::int64_t DoRead(std::int64_t position, void* buffer, std::int64_t count) override;
  std::int64_t DoWrite(std::int64_t position, const void* buffer, std::int64_t count) override;
  bool DoTruncate(std::int64_t size) override;

 private:
  int fd_ = -1;
};

// The process-wide list of file objects. Names are compared trimmed; memory
// names also ignoring case. Memory and disk names are separate name spaces.
// Operations that hand out a file give a handle (>= 1) or a negated engine
// error number, never raise.
class TFileList {
 public:
  static TFileList& Instance();

  // Creates (or empties) a file and opens it exclusively. An open entry of
  // the same name is refused with -11013.
  int CreateFile(const std::string& name, bool inMemory, bool deleteOnClose, TAbstractFile*& file);
  // Opens a further handle. A memory file not in the list is -11010; an
  // entry open exclusively, or any open entry when exclusive access is
  // asked for, is -11013.
  int OpenFile(const std::string& name, bool inMemory, bool exclusive, bool deleteOnClose,
               TAbstractFile*& file);
  // Closes a handle. After the last one a delete-on-close entry is deleted,
  // a disk entry leaves the list, and a memory entry stays with its
  // contents.
  void CloseFile(TAbstractFile* file, int handle);
  // 0, -11013 when the file is open, or -11010 when there is no such file.
  int DeleteFile(const std::string& name, bool inMemory);
  bool FileExists(const std::string& name, bool inMemory);
  // 0, -11013 when either name is open or the new name is taken, -11010
  // when the old name does not exist.
  int RenameFile(const std::string& oldName, const std::string& newName, bool inMemory);
  // Copies a closed list file's contents to a disk path, or a disk path's
  // contents into a (new or closed) list file. 0 or a negated error number.
  int CopyToFile(const std::string& name, bool inMemory, const std::string& diskPath);
  int CopyFromFile(const std::string& name, bool inMemory, const std::string& diskPath);

 private:
  TFileList() = default;

  struct TEntry {
    std::string key;
    std::unique_ptr<TAbstractFile> file;
  };
  static std::string KeyOf(const std::string& name, bool inMemory);
  TEntry* Find(const std::string& key);
  void Remove(TAbstractFile* file);

  std::mutex mutex_;
  std::vector<TEntry> entries_;
};

}  // namespace horvane::engine
