// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/dataset/TableImage.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/cursor/DataCursor.h"
#include "engine/public/EngineError.h"
#include "engine/public/EngineField.h"
#include "engine/public/EngineTable.h"
#include "engine/public/LargeBuffer.h"
#include "engine/public/TableImageSnapshot.h"
#include "engine/storage/BlobFile.h"
#include "engine/storage/DataFile.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/FileList.h"
#include "engine/storage/IndexFile.h"
#include "engine/storage/TableCreate.h"

namespace horvane::engine {
namespace {

// The largest length a 32-bit slot of an image can carry, and the largest
// image one write can take.
constexpr std::int64_t kImageLimit = 0x7FFFFFFF;

std::int64_t RoundUp(std::int64_t size) {
  return (size + TTableImage::kStep - 1) / TTableImage::kStep * TTableImage::kStep;
}

// A memory file holding one part of an image, so that the part's header
// can go through the same checks as a file opened for the first time. The
// file is deleted again when the object goes.
class TStagingFile {
 public:
  TStagingFile(const std::uint8_t* bytes, std::int64_t count, const std::string& tableName) {
    static std::atomic<int> counter{0};
    name_ = "~image" + std::to_string(++counter) + ".tmp";
    TFileList& list = TFileList::Instance();
    TAbstractFile* file = nullptr;
    const int handle = list.CreateFile(name_, true, false, file);
    if (handle < 0) RaiseEngineError(-handle, {tableName});
    const std::int64_t written = file->Write(handle, bytes, count);
    list.CloseFile(file, handle);
    if (written != count) {
      list.DeleteFile(name_, true);
      RaiseEngineError(kWriteError, {tableName});
    }
  }
  ~TStagingFile() { TFileList::Instance().DeleteFile(name_, true); }
  TStagingFile(const TStagingFile&) = delete;
  TStagingFile& operator=(const TStagingFile&) = delete;

  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// The parts of a received image, located and checked.
struct TImageParts {
  const std::uint8_t* Data = nullptr;
  std::int64_t DataLength = 0;
  const std::uint8_t* Index = nullptr;
  std::int64_t IndexLength = 0;
  const std::uint8_t* Blob = nullptr;
  std::int64_t BlobLength = 0;
  std::int32_t BlobBlockSize = 0;  // as the image's data header says
};

// Locates the length-prefixed parts; every length must lie within the
// bytes received.
TImageParts LocateParts(const std::uint8_t* image, std::int64_t received, bool withBlobs,
                        const std::string& tableName) {
  std::int64_t offset = 0;
  auto next = [&](const std::uint8_t*& part, std::int64_t& length) {
    if (received - offset < 4) RaiseEngineError(kHeaderCorrupt, {tableName});
    length = LoadI32(image + offset);
    offset += 4;
    if (length < 0 || length > received - offset) RaiseEngineError(kHeaderCorrupt, {tableName});
    part = image + offset;
    offset += length;
  };
  TImageParts parts;
  next(parts.Data, parts.DataLength);
  next(parts.Index, parts.IndexLength);
  if (withBlobs) next(parts.Blob, parts.BlobLength);
  return parts;
}

// The data part passes the first-open checks and has the open table's
// record layout. Only its header and definitions are staged for the checks;
// the record area is held to the header's counts here, as the first open
// holds a file's size to them.
void CheckDataPart(TImageParts& parts, TDataTable& table) {
  const std::string& name = table.Name();
  if (parts.DataLength < kDataHeaderSize) RaiseEngineError(kHeaderCorrupt, {name});
  TDataHeader header;
  std::memcpy(&header, parts.Data, kDataHeaderSize);
  const std::int64_t definitionsEnd =
      kDataHeaderSize + std::int64_t{kFieldDefinitionSize} * header.FieldCount;
  if (parts.DataLength < definitionsEnd) RaiseEngineError(kHeaderCorrupt, {name});
  std::vector<std::uint8_t> head(parts.Data, parts.Data + definitionsEnd);
  TDataHeader staged = header;
  staged.NextRecordNumber = 1;
  staged.NextFreeRecordNumber = 0;
  std::memcpy(head.data(), &staged, kDataHeaderSize);

  TStagingFile staging(head.data(), definitionsEnd, name);
  TDataFile file(staging.Name(), true);
  file.SetTableName(name);
  file.OpenFile();
  file.CheckHeader();
  const std::int64_t records = parts.DataLength - definitionsEnd;
  const std::int64_t recordSize = file.GetRecordSize();
  if (recordSize < kRecordHeaderSize || records % recordSize != 0 ||
      header.NextRecordNumber != records / recordSize + 1 || header.NextFreeRecordNumber < 0 ||
      header.NextFreeRecordNumber > records / recordSize) {
    RaiseEngineError(kHeaderCorrupt, {name});
  }

  const TDataFile& open = table.DataFile();
  const auto mine = open.Definitions();
  const auto theirs = file.Definitions();
  bool same = mine.size() == theirs.size() && open.GetRecordSize() == file.GetRecordSize() &&
              open.GetBlobFieldCount() == file.GetBlobFieldCount();
  for (std::size_t i = 0; same && i < mine.size(); ++i) {
    same = mine[i].FieldNo == theirs[i].FieldNo && mine[i].DataType == theirs[i].DataType &&
           mine[i].SubType == theirs[i].SubType && mine[i].PhysicalSize == theirs[i].PhysicalSize &&
           mine[i].Offset == theirs[i].Offset;
  }
  if (!same) RaiseEngineError(kHeaderCorrupt, {name});
  parts.BlobBlockSize = header.BlobBlockSize;
  file.CloseFile();
}

// The index part passes the header checks, is as long as its header says,
// and describes the open table's indexes.
void CheckIndexPart(const TImageParts& parts, TDataTable& table) {
  const std::string& name = table.Name();
  if (parts.IndexLength < kIndexHeaderSize) RaiseEngineError(kHeaderCorrupt, {name});
  TStagingFile staging(parts.Index, kIndexHeaderSize, name);
  TIndexFile file(staging.Name(), true);
  file.SetTableName(name);
  file.TFileHandler::OpenFile();
  file.ReadHeader();
  file.CheckHeaderVersion();
  file.CheckHeader();
  if (parts.IndexLength != file.GetFileSize()) RaiseEngineError(kHeaderCorrupt, {name});

  const TIndexHeader& mine = table.IndexFile().Header();
  const TIndexHeader& theirs = file.Header();
  bool same = mine.IndexCount == theirs.IndexCount && mine.NoPrimaryIndex == theirs.NoPrimaryIndex;
  // Names, key sizes, options and key fields; page numbers differ by design.
  constexpr std::size_t kShape = offsetof(TIndexDefinition, RootPageNumber);
  for (int slot = 0; same && slot < kIndexSlotCount; ++slot) {
    same = std::memcmp(&mine.Indexes[slot], &theirs.Indexes[slot], kShape) == 0;
  }
  if (!same) RaiseEngineError(kHeaderCorrupt, {name});
  file.CloseFile();
}

void CheckBlobPart(const TImageParts& parts, const std::string& name) {
  if (parts.BlobLength < TBlobHeader::kSize || !TBlobFile::IsValidBlockSize(parts.BlobBlockSize)) {
    RaiseEngineError(kHeaderCorrupt, {name});
  }
  const TBlobHeader header = TBlobHeader::Decode(parts.Blob);
  TBlobFile::CheckHeaderOf(header, name);
  const std::int64_t expected =
      TBlobHeader::kSize + std::int64_t{TBlobFile::EffectiveBlockSize(parts.BlobBlockSize)} *
                               (header.NextBlockNumber - 1);
  if (parts.BlobLength != expected) RaiseEngineError(kHeaderCorrupt, {name});
}

// Reads `count` bytes at `offset` of a source; 9217 when it cannot.
void ReadSource(TImageSource& source, std::int64_t offset, std::uint8_t* out, std::int64_t count,
                const std::string& tableName) {
  if (count > 0 && !source.ReadAt(offset, out, count)) RaiseEngineError(kReadError, {tableName});
}

// Where the parts of an image lie in a source, located as LocateParts
// locates them in a buffer.
struct TSourceParts {
  std::int64_t Offset[3] = {0, 0, 0};
  std::int64_t Length[3] = {0, 0, 0};
};

TSourceParts LocateSourceParts(TImageSource& source, std::int64_t received, bool withBlobs,
                               const std::string& tableName) {
  TSourceParts parts;
  std::int64_t offset = 0;
  for (int part = 0; part < (withBlobs ? 3 : 2); ++part) {
    if (received - offset < 4) RaiseEngineError(kHeaderCorrupt, {tableName});
    std::uint8_t bytes[4];
    ReadSource(source, offset, bytes, 4, tableName);
    const std::int64_t length = LoadI32(bytes);
    offset += 4;
    if (length < 0 || length > received - offset) RaiseEngineError(kHeaderCorrupt, {tableName});
    parts.Offset[part] = offset;
    parts.Length[part] = length;
    offset += length;
  }
  return parts;
}

// The first `count` bytes of a part (fewer when the part is shorter).
std::vector<std::uint8_t> ReadHead(TImageSource& source, const TSourceParts& parts, int part,
                                   std::int64_t count, const std::string& tableName) {
  std::vector<std::uint8_t> head(static_cast<std::size_t>(std::min(count, parts.Length[part])));
  ReadSource(source, parts.Offset[part], head.data(), std::ssize(head), tableName);
  return head;
}

// Writes `count` bytes of a source from `from` over a file from offset 0,
// straight into the file's own memory, and cuts the file after them.
void FillPart(TFileHandler& file, TImageSource& source, std::int64_t from, std::int64_t count,
              const std::string& tableName) {
  TFileHandlerLock lock(file);
  bool unread = false;
  try {
    file.FillAt(0, count, [&](std::uint8_t* out, std::int64_t n) {
      if (!source.ReadAt(from, out, n)) {
        unread = true;
        return false;
      }
      from += n;
      return true;
    });
  } catch (const EEngineError&) {
    if (unread) RaiseEngineError(kReadError, {tableName});
    throw;
  }
  file.Seek(count);
  file.Write(nullptr, 0);
}

// Takes an image as it arrives from a blob, a block's share at a time and in
// order, and puts each part's bytes straight into its file. The lengths are
// read as they pass and held to the image's size as LocateParts holds them;
// the parts' headers are kept aside for the checks. Once a length is out of
// range nothing more is written, and Parts raises as LocateParts would.
class TImageRouter {
 public:
  TImageRouter(TFileHandler* const* files, int partCount) : files_(files), partCount_(partCount) {}

  void Begin(std::int64_t size) {
    size_ = size;
    segment_ = 0;
    segmentStart_ = 0;
    lengthBytes_ = 0;
    bad_ = false;
    for (auto& head : heads_) head.clear();
  }

  void Put(std::int64_t at, const std::uint8_t* bytes, std::int64_t count) {
    while (count > 0 && !bad_ && segment_ < 2 * partCount_) {
      const int part = segment_ / 2;
      if (segment_ % 2 == 0) {
        // A length: four bytes, perhaps split between blocks.
        const std::int64_t n = std::min<std::int64_t>(count, 4 - lengthBytes_);
        std::memcpy(length_ + lengthBytes_, bytes, static_cast<std::size_t>(n));
        lengthBytes_ += static_cast<int>(n);
        at += n;
        bytes += n;
        count -= n;
        if (lengthBytes_ < 4) continue;
        lengthBytes_ = 0;
        const std::int64_t length = LoadI32(length_);
        if (length < 0 || length > size_ - at) {
          bad_ = true;
          return;
        }
        lengths_[part] = length;
        segmentStart_ = at;
        ++segment_;
        if (length == 0) ++segment_;
        continue;
      }
      const std::int64_t offset = at - segmentStart_;
      const std::int64_t n = std::min(count, lengths_[part] - offset);
      KeepHead(part, offset, bytes, n);
      files_[part]->WriteAt(offset, bytes, n);
      at += n;
      bytes += n;
      count -= n;
      if (offset + n == lengths_[part]) ++segment_;
    }
  }

  // The parts as LocateParts gives them, with only their headers at hand;
  // 8961 when a length lay out of range or was never reached.
  TImageParts Parts(const std::string& tableName) const {
    if (bad_ || segment_ < 2 * partCount_) RaiseEngineError(kHeaderCorrupt, {tableName});
    TImageParts parts;
    parts.Data = heads_[0].data();
    parts.DataLength = lengths_[0];
    parts.Index = heads_[1].data();
    parts.IndexLength = lengths_[1];
    parts.Blob = heads_[2].data();
    parts.BlobLength = lengths_[2];
    return parts;
  }
  std::int64_t Length(int part) const { return lengths_[part]; }

 private:
  // Keeps the bytes of a part's header the checks read: the data header and
  // field definitions, the index header, the blob header.
  void KeepHead(int part, std::int64_t offset, const std::uint8_t* bytes, std::int64_t n) {
    std::vector<std::uint8_t>& head = heads_[part];
    for (;;) {
      std::int64_t wanted = part == 0   ? kDataHeaderSize
                            : part == 1 ? kIndexHeaderSize
                                        : TBlobHeader::kSize;
      if (part == 0 && std::ssize(head) >= kDataHeaderSize) {
        TDataHeader header;
        std::memcpy(&header, head.data(), kDataHeaderSize);
        wanted = kDataHeaderSize + std::int64_t{kFieldDefinitionSize} * header.FieldCount;
      }
      wanted = std::min(wanted, lengths_[part]);
      const std::int64_t have = std::ssize(head);
      if (have >= wanted || offset + n <= have) return;
      const std::int64_t from = have - offset;
      const std::int64_t take = std::min(wanted, offset + n) - have;
      head.insert(head.end(), bytes + from, bytes + from + take);
    }
  }

  TFileHandler* const* files_;
  int partCount_;
  std::int64_t size_ = 0;
  int segment_ = 0;  // 2k: part k's length, 2k + 1: part k's bytes
  std::int64_t segmentStart_ = 0;
  std::uint8_t length_[4] = {0, 0, 0, 0};
  int lengthBytes_ = 0;
  std::int64_t lengths_[3] = {0, 0, 0};
  bool bad_ = false;
  std::vector<std::uint8_t> heads_[3];
};

// Cuts a file after its part.
void CutAfter(TFileHandler& file, std::int64_t length) {
  TFileHandlerLock lock(file);
  file.Seek(length);
  file.Write(nullptr, 0);
}

// Writes a part over its file from offset 0 and cuts the file after it.
void WritePart(TFileHandler& file, const std::uint8_t* bytes, std::int64_t count) {
  TFileHandlerLock lock(file);
  file.WriteAt(0, bytes, count);
  file.Seek(count);
  file.Write(nullptr, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// TTableImage: the buffer

TTableImage::TTableImage(TDataTable& table) : table_(table) {}

TTableImage::~TTableImage() {
  UnlockFiles();
  Release();
}

void TTableImage::Release() {
  data_.reset();
  view_ = nullptr;
  capacity_ = size_ = received_ = 0;
}

void TTableImage::TakeInView() {
  if (view_ == nullptr) return;
  const std::uint8_t* bytes = view_;
  const std::int64_t count = received_;
  view_ = nullptr;
  capacity_ = size_ = received_ = 0;
  if (count > 0) std::memcpy(ReserveAt(0, count), bytes, static_cast<std::size_t>(count));
}

std::int64_t TTableImage::Grow(std::int64_t size) {
  TakeInView();
  const std::int64_t before = size_;
  const std::int64_t rounded = RoundUp(size);
  if (rounded <= size_) return before;
  if (rounded > capacity_) {
    // Doubling keeps an image received in small pieces linear in its size.
    // The bytes up to the old size are carried over; the new ones are left
    // as they come, since most of them are about to be overwritten and
    // clearing a large image first costs as much as receiving it.
    const std::int64_t capacity = std::max(rounded, RoundUp(capacity_ * 2));
    ResizeLargeBuffer(data_, static_cast<std::size_t>(capacity), static_cast<std::size_t>(size_));
    capacity_ = capacity;
  }
  size_ = rounded;
  return before;
}

void TTableImage::ZeroRange(std::int64_t from, std::int64_t to) {
  if (to > from) std::memset(data_.get() + from, 0, static_cast<std::size_t>(to - from));
}

void TTableImage::ResizeMemoryBuffer(std::int64_t size) {
  if (size <= 0) {
    Release();
    return;
  }
  const std::int64_t before = Grow(size);
  ZeroRange(before, size_);
}

std::int64_t TTableImage::LoadFromBuffer(std::uint8_t* target, std::int64_t position,
                                         std::int64_t count) const {
  if (position < 0 || count <= 0 || position >= size_) return 0;
  const std::int64_t n = std::min(count, size_ - position);
  // A view holds only the bytes received; the zeros after them are implied.
  const std::int64_t held =
      view_ != nullptr ? std::clamp<std::int64_t>(received_ - position, 0, n) : n;
  if (held > 0) std::memcpy(target, Data() + position, static_cast<std::size_t>(held));
  if (held < n) std::memset(target + held, 0, static_cast<std::size_t>(n - held));
  return n;
}

std::int64_t TTableImage::SaveToBuffer(const std::uint8_t* source, std::int64_t position,
                                       std::int64_t count) {
  if (position < 0) return 0;
  if (count <= 0) {
    ResizeMemoryBuffer(position);
    return 0;
  }
  std::memcpy(ReserveAt(position, count), source, static_cast<std::size_t>(count));
  return count;
}

void TTableImage::ReceiveView(const std::uint8_t* bytes, std::int64_t count) {
  Release();
  view_ = bytes;
  received_ = std::max<std::int64_t>(count, 0);
  size_ = RoundUp(received_);
}

void TTableImage::SetReceived(std::int64_t end) {
  if (end < 0 || end >= received_) return;
  TakeInView();
  std::memset(data_.get() + end, 0, static_cast<std::size_t>(received_ - end));
  received_ = end;
}

std::uint8_t* TTableImage::ReserveAt(std::int64_t position, std::int64_t count) {
  const std::int64_t end = position + count;
  const std::int64_t before = Grow(end);
  // Only the bytes the caller does not fill are cleared.
  ZeroRange(before, std::min(position, size_));
  ZeroRange(std::max(before, end), size_);
  received_ = std::max(received_, end);
  return data_.get() + position;
}

// ---------------------------------------------------------------------------
// TTableImage: locks

void TTableImage::LockFiles(bool write) {
  if (lockMode_ != 0) return;
  if (write) {
    table_.WriteLock();
  } else {
    table_.ReadLock();
  }
  lockMode_ = write ? 2 : 1;
  table_.DataFile().LockFileHandler();
  table_.IndexFile().LockFileHandler();
  if (TBlobFile* blob = table_.BlobFile()) blob->LockFileHandler();
}

void TTableImage::UnlockFiles() {
  if (lockMode_ == 0) return;
  if (TBlobFile* blob = table_.BlobFile()) blob->UnlockFileHandler();
  table_.IndexFile().UnlockFileHandler();
  table_.DataFile().UnlockFileHandler();
  if (lockMode_ == 2) {
    table_.WriteUnlock();
  } else {
    table_.ReadUnlock();
  }
  lockMode_ = 0;
}

// ---------------------------------------------------------------------------
// TTableImage: snapshot and install

TTableImage::TPartLengths TTableImage::MeasureParts() const {
  TBlobFile* blob = table_.BlobFile();
  TPartLengths parts;
  parts.data = table_.DataFile().GetFileSize();
  parts.index = table_.IndexFile().GetFileSize();
  parts.blob = blob != nullptr ? blob->GetFileSize() : 0;
  // Each length goes into a 32-bit slot of the image.
  if (parts.data > kImageLimit || parts.index > kImageLimit || parts.blob > kImageLimit) {
    RaiseEngineError(kTableFull, {table_.Name()});
  }
  parts.total = 8 + parts.data + parts.index + (blob != nullptr ? 4 + parts.blob : 0);
  return parts;
}

void TTableImage::BeginBufferLoad() {
  LockFiles(false);
  TDataFile& data = table_.DataFile();
  TIndexFile& index = table_.IndexFile();
  TBlobFile* blob = table_.BlobFile();
  const TPartLengths parts = MeasureParts();
  Release();
  std::uint8_t* p = ReserveAt(0, parts.total);
  auto put = [&](TFileHandler& file, std::int64_t length) {
    StoreI32(p, static_cast<std::int32_t>(length));
    file.ReadAt(0, p + 4, length);
    p += 4 + length;
  };
  put(data, parts.data);
  put(index, parts.index);
  if (blob != nullptr) put(*blob, parts.blob);
}

bool TTableImage::SendParts(TStream& target) {
  LockFiles(false);
  TDataFile& data = table_.DataFile();
  TIndexFile& index = table_.IndexFile();
  TBlobFile* blob = table_.BlobFile();
  const TPartLengths parts = MeasureParts();
  // Piece by piece the target could be left with a part of the image where
  // the one write would have failed before it began (a file that falls short
  // of its length, an image too large for one write): those take the buffer.
  const bool whole = data.GetSize() >= parts.data && index.GetSize() >= parts.index &&
                     (blob == nullptr || blob->GetSize() >= parts.blob);
  if (!whole || RoundUp(parts.total) > kImageLimit) {
    UnlockFiles();
    return false;
  }
  TFileHandler* files[3] = {&data, &index, blob};
  const std::int64_t lengths[3] = {parts.data, parts.index, parts.blob};
  SendImageParts(target, lengths, blob != nullptr ? 3 : 2, table_.Name(),
                 [&files](int part, std::int64_t at, std::uint8_t* out, std::int64_t count) {
                   files[part]->ReadAt(at, out, count);
                 });
  UnlockFiles();
  return true;
}

void SendImageParts(TStream& target, const std::int64_t* lengths, int partCount,
                    const std::string& tableName, const TImagePartReader& read) {
  std::int64_t total = 0;
  for (int part = 0; part < partCount; ++part) total += 4 + lengths[part];
  target.ExpectWrite(RoundUp(total));
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::int64_t>(total, 1 << 20)));
  const auto send = [&](const std::uint8_t* bytes, std::int64_t count) {
    if (target.Write(bytes, count) != count) RaiseEngineError(kWriteError, {tableName});
  };
  for (int part = 0; part < partCount; ++part) {
    const std::int64_t length = lengths[part];
    std::uint8_t prefix[4];
    StoreI32(prefix, static_cast<std::int32_t>(length));
    send(prefix, 4);
    for (std::int64_t at = 0; at < length;) {
      const std::int64_t n = std::min<std::int64_t>(length - at, std::ssize(piece));
      read(part, at, piece.data(), n);
      send(piece.data(), n);
      at += n;
    }
  }
  std::fill(piece.begin(), piece.end(), std::uint8_t{0});
  for (std::int64_t left = RoundUp(total) - total; left > 0;) {
    const std::int64_t n = std::min<std::int64_t>(left, std::ssize(piece));
    send(piece.data(), n);
    left -= n;
  }
}

void TTableImage::EndBufferLoad() {
  Release();
  UnlockFiles();
}

void TTableImage::BeginBufferSave() {
  LockFiles(true);
}

void TTableImage::EndBufferSave() {
  if (received_ == 0) {
    Empty();
  } else {
    Install();
  }
  UnlockFiles();
  Release();
}

void TTableImage::Empty() {
  EmptyOpenTable(table_);
  table_.ReloadBuffers();
}

void TTableImage::Install() {
  TBlobFile* blob = table_.BlobFile();
  TImageParts parts = LocateParts(Data(), received_, blob != nullptr, table_.Name());
  CheckDataPart(parts, table_);
  CheckIndexPart(parts, table_);
  if (blob != nullptr) CheckBlobPart(parts, table_.Name());

  // Nothing may reach the files from the caches between here and the reload.
  WritePart(table_.DataFile(), parts.Data, parts.DataLength);
  WritePart(table_.IndexFile(), parts.Index, parts.IndexLength);
  if (blob != nullptr) {
    WritePart(*blob, parts.Blob, parts.BlobLength);
    blob->SetBlockSize(parts.BlobBlockSize);
  }
  table_.ReloadBuffers();
}

void TTableImage::InstallFromSource(TImageSource& source) {
  if (source.Size() <= 0) {
    Empty();
  } else {
    InstallParts(source);
  }
  UnlockFiles();
  Release();
}

void TTableImage::InstallParts(TImageSource& source) {
  TBlobFile* blob = table_.BlobFile();
  const std::string& name = table_.Name();
  const TSourceParts at = LocateSourceParts(source, source.Size(), blob != nullptr, name);
  // The checks look only at the parts' headers (and the data part's field
  // definitions): those alone are read ahead of the install.
  std::vector<std::uint8_t> dataHead = ReadHead(source, at, 0, kDataHeaderSize, name);
  if (std::ssize(dataHead) == kDataHeaderSize) {
    TDataHeader header;
    std::memcpy(&header, dataHead.data(), kDataHeaderSize);
    dataHead =
        ReadHead(source, at, 0,
                 kDataHeaderSize + std::int64_t{kFieldDefinitionSize} * header.FieldCount, name);
  }
  const std::vector<std::uint8_t> indexHead = ReadHead(source, at, 1, kIndexHeaderSize, name);
  const std::vector<std::uint8_t> blobHead = blob != nullptr
                                                 ? ReadHead(source, at, 2, TBlobHeader::kSize, name)
                                                 : std::vector<std::uint8_t>();
  TImageParts parts;
  parts.Data = dataHead.data();
  parts.DataLength = at.Length[0];
  parts.Index = indexHead.data();
  parts.IndexLength = at.Length[1];
  parts.Blob = blobHead.data();
  parts.BlobLength = at.Length[2];
  CheckDataPart(parts, table_);
  CheckIndexPart(parts, table_);
  if (blob != nullptr) CheckBlobPart(parts, name);

  // Nothing may reach the files from the caches between here and the reload.
  FillPart(table_.DataFile(), source, at.Offset[0], at.Length[0], name);
  FillPart(table_.IndexFile(), source, at.Offset[1], at.Length[1], name);
  if (blob != nullptr) {
    FillPart(*blob, source, at.Offset[2], at.Length[2], name);
    blob->SetBlockSize(parts.BlobBlockSize);
  }
  table_.ReloadBuffers();
}

void TTableImage::InstallFromBlob(TEngineField& blobField) {
  TBlobFile* blob = table_.BlobFile();
  TFileHandler* files[3] = {&table_.DataFile(), &table_.IndexFile(), blob};
  TImageRouter router(files, blob != nullptr ? 3 : 2);
  std::int64_t size = 0;
  TEngineTable& source = blobField.DataSet();
  TDataCursor& cursor = source.Cursor();
  const int fieldNo = blobField.FieldNo();
  // As a blob stream reads it: outside an edit, in a copy of the record.
  std::vector<std::uint8_t> copy;
  const auto record = [&]() -> const std::uint8_t* {
    const TDataSetState state = source.State();
    if (state == dsEdit || state == dsInsert) return source.EditBuffer();
    const std::uint8_t* active = source.ActiveBuffer();
    copy.assign(active, active + cursor.GetRecordSize());
    return copy.data();
  };
  const auto send = [&] {
    return cursor.SendBlob(
        fieldNo, record(),
        [&](std::int64_t length) {
          size = length;
          router.Begin(length);
        },
        [&](std::int64_t at, const std::uint8_t* bytes, int count) {
          router.Put(at, bytes, count);
        });
  };
  source.CheckActive();
  int code = send();
  // Another cursor may have rewritten the record since the dataset read it:
  // read it again, once.
  if (code == kRecordChanged) {
    source.Refresh();
    code = send();
  }
  if (code == kInvalidBlobField)
    RaiseEngineError(code, {blobField.FieldName(), cursor.GetTableName()});
  if (code != 0) RaiseEngineError(code, {cursor.GetTableName()});

  if (size == 0) {
    Empty();
  } else {
    const std::string& name = table_.Name();
    TImageParts parts = router.Parts(name);
    CheckDataPart(parts, table_);
    CheckIndexPart(parts, table_);
    if (blob != nullptr) CheckBlobPart(parts, name);
    CutAfter(table_.DataFile(), router.Length(0));
    CutAfter(table_.IndexFile(), router.Length(1));
    if (blob != nullptr) {
      CutAfter(*blob, router.Length(2));
      blob->SetBlockSize(parts.BlobBlockSize);
    }
    table_.ReloadBuffers();
  }
  UnlockFiles();
  Release();
}

// ---------------------------------------------------------------------------
// TDataSetStream

TDataSetStream::TDataSetStream(TDataCursor& cursor, int mode)
    : image_(cursor.Table()), mode_(mode) {
  if (mode_ == kReadImage) {
    image_.BeginBufferLoad();
  } else {
    image_.BeginBufferSave();
    image_.SaveToBuffer(nullptr, 0, 0);
  }
}

TDataSetStream::~TDataSetStream() {
  // Without Commit nothing is installed; the image's own destructor
  // releases the locks and the buffer.
  if (!done_ && mode_ == kReadImage) image_.EndBufferLoad();
}

std::int64_t TDataSetStream::Read(void* buffer, std::int64_t count) {
  const std::int64_t n =
      image_.LoadFromBuffer(static_cast<std::uint8_t*>(buffer), position_, count);
  position_ += n;
  return n;
}

std::int64_t TDataSetStream::Write(const void* buffer, std::int64_t count) {
  if (mode_ != kWriteImage) return 0;
  const std::int64_t n =
      image_.SaveToBuffer(static_cast<const std::uint8_t*>(buffer), position_, count);
  position_ += n;
  return n;
}

std::int64_t TDataSetStream::Seek(std::int64_t offset, int origin) {
  std::int64_t base = 0;
  if (origin == soFromCurrent) base = position_;
  if (origin == soFromEnd) base = image_.GetBufferSize();
  position_ = std::max<std::int64_t>(0, base + offset);
  return position_;
}

void TDataSetStream::Commit() {
  if (done_ || mode_ != kWriteImage) return;
  done_ = true;
  image_.EndBufferSave();
}

// ---------------------------------------------------------------------------
// Whole images

void SaveTableToStream(TDataCursor& cursor, TStream& target) {
  TDataTable& table = cursor.Table();
  {
    TTableWriteLock lock(table);
    table.FlushBuffers();
  }
  if (TTableImage(table).SendParts(target)) return;
  TDataSetStream image(cursor, TDataSetStream::kReadImage);
  // One write of the whole buffer: no copy on the way out.
  const std::int64_t size = image.GetSize();
  if (size > 0 && target.Write(image.Image().Data(), size) != size) {
    RaiseEngineError(kWriteError, {table.Name()});
  }
}

namespace {

// Installs the image in `source` and moves before the first record.
void InstallImage(TDataCursor& cursor, TStream& source) {
  {
    TDataSetStream image(cursor, TDataSetStream::kWriteImage);
    const std::int64_t size = source.GetSize();
    source.SetPosition(0);
    if (const std::uint8_t* bytes = size > 0 ? source.Contents() : nullptr) {
      // Bytes the source holds in one piece are installed from where they
      // are, as they would have been read.
      image.Image().ReceiveView(bytes, size);
      source.SetPosition(size);
    } else if (size > 0) {
      // The source is read straight into the image buffer.
      std::uint8_t* target = image.Image().ReserveAt(0, size);
      std::int64_t got = 0;
      while (got < size) {
        const std::int64_t n = source.Read(target + got, size - got);
        if (n <= 0) break;
        got += n;
      }
      image.Image().SetReceived(got);
    }
    image.Commit();
  }
  cursor.SetToBegin();
}

// The header checks run before anything is installed, but damage inside the
// index pages only shows when the cursor first walks them (`reposition`). The
// table's own image is kept until then, so that such an image, too, leaves
// the table as it was.
void InstallKeepingPrevious(TDataCursor& cursor, TStream& source,
                            const std::function<void()>& reposition) {
  TMemoryStream previous;
  SaveTableToStream(cursor, previous);
  try {
    InstallImage(cursor, source);
    reposition();
  } catch (const EEngineError&) {
    InstallImage(cursor, previous);
    reposition();
    throw;
  }
}

}  // namespace

namespace {

// Installs an image into `dataSet`'s table by `install`, which writes the
// parts straight into the table's files; whatever stops it half way, the
// table's own image goes back.
template <class Install>
void InstallIntoDataSet(TEngineTable& dataSet, Install install) {
  dataSet.CheckActive();
  dataSet.CheckBrowseMode();
  TDataCursor& cursor = dataSet.Cursor();
  TMemoryStream previous;
  SaveTableToStream(cursor, previous);
  try {
    {
      TTableImage image(cursor.Table());
      image.BeginBufferSave();
      install(image);
    }
    cursor.SetToBegin();
    dataSet.First();
  } catch (...) {
    InstallImage(cursor, previous);
    dataSet.First();
    throw;
  }
}

}  // namespace

void LoadDataSetFromSource(TEngineTable& dataSet, TImageSource& source) {
  InstallIntoDataSet(dataSet, [&](TTableImage& image) { image.InstallFromSource(source); });
}

void LoadDataSetFromBlob(TEngineTable& dataSet, TEngineField& blobField) {
  InstallIntoDataSet(dataSet, [&](TTableImage& image) { image.InstallFromBlob(blobField); });
}

void LoadTableFromStream(TDataCursor& cursor, TStream& source) {
  InstallKeepingPrevious(cursor, source, [] {});
}

void SaveDataSetToStream(TEngineTable& dataSet, TStream& target) {
  dataSet.CheckActive();
  dataSet.CheckBrowseMode();
  SaveTableToStream(dataSet.Cursor(), target);
}

// ---------------------------------------------------------------------------
// TTableImageSnapshot

struct TTableImageSnapshot::TFrozen {
  std::string TableName;
  int PartCount = 2;
  std::int64_t Lengths[3] = {0, 0, 0};
  std::shared_ptr<TMemoryFile::TSnapshot> Snapshots[3];
};

TTableImageSnapshot::TTableImageSnapshot(TEngineTable& dataSet)
    : frozen_(std::make_unique<TFrozen>()) {
  TFrozen& frozen = *frozen_;
  frozen.TableName = dataSet.TableName();
  dataSet.CheckActive();
  if (dataSet.State() != dsBrowse) {
    throw std::logic_error("A table image can only be frozen between edits.");
  }
  TDataTable& table = dataSet.Cursor().Table();
  TTableWriteLock lock(table);
  table.FlushBuffers();
  TFileHandler* files[3] = {&table.DataFile(), &table.IndexFile(), table.BlobFile()};
  frozen.PartCount = files[2] != nullptr ? 3 : 2;
  for (int part = 0; part < frozen.PartCount; ++part) {
    TFileHandler& file = *files[part];
    // The size asked settles writes the file still holds back.
    const std::int64_t actual = file.GetSize();
    std::int64_t& length = frozen.Lengths[part];
    length = part == 0   ? table.DataFile().GetFileSize()
             : part == 1 ? table.IndexFile().GetFileSize()
                         : table.BlobFile()->GetFileSize();
    auto* memory = dynamic_cast<TMemoryFile*>(file.File());
    // Only memory files can be frozen; a part beyond its file's end would
    // make SaveTableToStream take another way.
    if (memory == nullptr || actual < length || length > kImageLimit) {
      RaiseEngineError(kWriteError, {frozen.TableName});
    }
    frozen.Snapshots[part] = memory->BeginSnapshot();
  }
}

TTableImageSnapshot::~TTableImageSnapshot() {
  for (auto& snapshot : frozen_->Snapshots) {
    if (snapshot) snapshot->Finish();
  }
}

void TTableImageSnapshot::SendTo(TStream& target) {
  TFrozen& frozen = *frozen_;
  SendImageParts(target, frozen.Lengths, frozen.PartCount, frozen.TableName,
                 [&frozen](int part, std::int64_t at, std::uint8_t* out, std::int64_t count) {
                   frozen.Snapshots[part]->Read(at, out, count);
                 });
}

std::int64_t TTableImageSnapshot::PreservedPages() const {
  std::int64_t pages = 0;
  for (const auto& snapshot : frozen_->Snapshots) {
    if (snapshot) pages += snapshot->PreservedPages();
  }
  return pages;
}

void LoadDataSetFromStream(TEngineTable& dataSet, TStream& source) {
  dataSet.CheckActive();
  dataSet.CheckBrowseMode();
  InstallKeepingPrevious(dataSet.Cursor(), source, [&dataSet] { dataSet.First(); });
}

}  // namespace horvane::engine
