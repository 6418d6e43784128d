// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Table images: the current bytes of a table's three files in one buffer.
//
//   0           int32 D   length of the data file part
//   4           D bytes   the data file from offset 0
//   4 + D       int32 X   length of the index file part
//   8 + D       X bytes   the index file from offset 0
//   8 + D + X   int32 B   length of the blob file part (only for tables
//   12 + D + X  B bytes   with blob fields) and the blob file
//   then zeros up to a multiple of 4096
//
// D, X and B are the logical sizes the files' headers define. An image is
// written whole (SaveToStream) and read back whole (LoadFromStream); bytes
// after its parts are ignored.
//
// Installing an image replaces the table's files: it must come from a
// table with the same fields and indexes, since the open table keeps its
// definitions. Before anything is installed the image is checked: every
// length must lie within the bytes received and match the header of its
// part, each part must pass the first-open header checks of its file, and
// its record and index layout must be the open table's (8961 otherwise, or
// the header check's own error). A refused image leaves the table as it
// was. Each file is cut to its part's length.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/public/ImageSource.h"
#include "engine/public/LargeBuffer.h"
#include "engine/public/Stream.h"

namespace horvane::engine {

class TDataTable;
class TDataCursor;
class TEngineTable;
class TEngineField;

// The image buffer of one table and the operations that fill it from the
// table's files or install it into them. The buffer's size is always a
// multiple of 4096 and only grows; the bytes past those received are zero.
class TTableImage {
 public:
  static constexpr std::int64_t kStep = 4096;

  explicit TTableImage(TDataTable& table);
  // Releases locks still held and the buffer.
  ~TTableImage();
  TTableImage(const TTableImage&) = delete;
  TTableImage& operator=(const TTableImage&) = delete;

  // Read-locks the table and its files and copies their bytes into the
  // buffer. The table should be flushed first.
  void BeginBufferLoad();
  void EndBufferLoad();
  // Writes the image that BeginBufferLoad would take straight from the
  // files to `target`, a piece at a time, under the same locks. Answers
  // false, having written nothing, when only the whole buffer gives the
  // same outcome (see SaveTableToStream); 9218 when the target takes fewer
  // bytes.
  bool SendParts(TStream& target);
  // Write-locks the table and its files for an image to be received.
  void BeginBufferSave();
  // Checks and installs the received image (an empty one empties the table),
  // then releases the locks and the buffer.
  void EndBufferSave();
  // After BeginBufferSave, in place of receiving: checks the image `source`
  // offers as EndBufferSave checks a received one and installs it part by
  // part from the source straight into the files, then releases the locks.
  // The buffer holds only the parts' headers on the way.
  void InstallFromSource(TImageSource& source);
  // The same with the image in the blob field `blobField` of another
  // dataset's active record, whose blocks go straight into the files as
  // they are read; the blob's own errors come first, as reading it whole
  // would raise them.
  void InstallFromBlob(TEngineField& blobField);

  // Copies min(count, size - position) bytes (none at or past the size).
  std::int64_t LoadFromBuffer(std::uint8_t* target, std::int64_t position,
                              std::int64_t count) const;
  // Stores count bytes at position, growing the buffer; a count of 0
  // resizes the buffer to position by the growth rule (releasing it at 0).
  // Answers count.
  std::int64_t SaveToBuffer(const std::uint8_t* source, std::int64_t position, std::int64_t count);
  // Room for count bytes at position that the caller fills itself; the
  // bytes count as received.
  std::uint8_t* ReserveAt(std::int64_t position, std::int64_t count);
  // Takes `count` bytes held elsewhere as the received image, in place of
  // the buffer; they must stay as they are until EndBufferSave, or until
  // more is stored, which copies them into the buffer first.
  void ReceiveView(const std::uint8_t* bytes, std::int64_t count);
  // Only the first `end` bytes count as received (after fewer arrived than
  // were reserved); the rest becomes zero again.
  void SetReceived(std::int64_t end);
  std::int64_t GetBufferSize() const { return size_; }
  const std::uint8_t* Data() const { return view_ != nullptr ? view_ : data_.get(); }
  // The engine's growth rule with a 4096-byte step: grows to size rounded up
  // (new bytes zero); 0 or less releases the buffer.
  void ResizeMemoryBuffer(std::int64_t size);

 private:
  // The lengths of the table's files as the image carries them, and the
  // image's length before rounding.
  struct TPartLengths {
    std::int64_t data = 0, index = 0, blob = 0, total = 0;
  };
  // Raises 9479 (table full) when a file is too long for its 32-bit slot.
  TPartLengths MeasureParts() const;
  // Makes the buffer at least `size` bytes (rounded up) and answers its
  // size before; the bytes added are not cleared.
  std::int64_t Grow(std::int64_t size);
  void ZeroRange(std::int64_t from, std::int64_t to);
  // Makes a view the start of the buffer.
  void TakeInView();
  void Release();
  void LockFiles(bool write);
  void UnlockFiles();
  void Install();
  void Empty();
  void InstallParts(TImageSource& source);

  TDataTable& table_;
  TLargeBuffer data_;
  const std::uint8_t* view_ = nullptr;  // received bytes held elsewhere
  std::int64_t capacity_ = 0;           // allocated bytes
  std::int64_t size_ = 0;               // the buffer's size, a multiple of 4096
  std::int64_t received_ = 0;           // bytes stored; [received_, size_) is zero
  int lockMode_ = 0;                    // 0 none, 1 read, 2 write
};

// A stream over one cursor's table image: mode 0 reads the table's image,
// mode 1 receives an image to install. The constructor takes the table's
// locks and the destructor releases them; an image received in mode 1 is
// installed only by Commit, so a copy that fails half way installs nothing.
class TDataSetStream : public TStream {
 public:
  static constexpr int kReadImage = 0;
  static constexpr int kWriteImage = 1;

  TDataSetStream(TDataCursor& cursor, int mode);
  ~TDataSetStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, int origin) override;
  std::int64_t GetSize() override { return image_.GetBufferSize(); }

  // Mode 1: checks and installs what was written.
  void Commit();
  TTableImage& Image() { return image_; }

 private:
  TTableImage image_;
  int mode_;
  std::int64_t position_ = 0;
  bool done_ = false;
};

// Reads `count` bytes at `at` of part `part` (0 data, 1 index, 2 blob).
using TImagePartReader =
    std::function<void(int part, std::int64_t at, std::uint8_t* out, std::int64_t count)>;

// The one writer of an image piece by piece: the length-prefixed parts of
// `lengths` (two, or three with the blob file) read through `read`, then
// zeros up to a multiple of 4096. 9218 when the target takes fewer bytes.
void SendImageParts(TStream& target, const std::int64_t* lengths, int partCount,
                    const std::string& tableName, const TImagePartReader& read);

// Writes the image of the cursor's table to `target` (whole multiples of
// 4096 bytes) after flushing the table. 9218 when the target takes fewer
// bytes.
void SaveTableToStream(TDataCursor& cursor, TStream& target);
// Replaces the cursor's table with the image in `source` (from its position
// 0 to its end) and sets the cursor before the first record.
void LoadTableFromStream(TDataCursor& cursor, TStream& source);

// The dataset operations: both post a pending edit or insert first;
// loading leaves the dataset on its first record.
void SaveDataSetToStream(TEngineTable& dataSet, TStream& target);
void LoadDataSetFromStream(TEngineTable& dataSet, TStream& source);
void LoadDataSetFromSource(TEngineTable& dataSet, TImageSource& source);
void LoadDataSetFromBlob(TEngineTable& dataSet, TEngineField& blobField);

}  // namespace horvane::engine
