#include "data/TableImageIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "engine/public/BlobStream.h"
#include "engine/public/Stream.h"

namespace horvane {

using engine::TEngineTable;

namespace {

// A read-only stream over bytes held elsewhere, so that an image is not
// copied once more on its way into a table.
class TSpanStream final : public engine::TStream {
 public:
  explicit TSpanStream(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::int64_t Read(void* buffer, std::int64_t count) override {
    const std::int64_t size = static_cast<std::int64_t>(bytes_.size());
    const std::int64_t n = std::max<std::int64_t>(0, std::min(count, size - position_));
    if (n > 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
  }
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, int origin) override {
    const std::int64_t base = origin == engine::soFromBeginning ? 0
                              : origin == engine::soFromCurrent
                                  ? position_
                                  : static_cast<std::int64_t>(bytes_.size());
    position_ = std::max<std::int64_t>(0, base + offset);
    return position_;
  }
  std::int64_t GetSize() override { return static_cast<std::int64_t>(bytes_.size()); }
  const std::uint8_t* Contents() override { return bytes_.data(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::int64_t position_ = 0;
};

// A write-only stream that hands every piece to a file sink and remembers
// whether the sink took them all.
class TSinkStream final : public engine::TStream {
 public:
  explicit TSinkStream(TFileSink& sink) : sink_(sink) {}

  std::int64_t Read(void*, std::int64_t) override { return 0; }
  std::int64_t Write(const void* buffer, std::int64_t count) override {
    if (count <= 0) return 0;
    if (!failed_ && sink_(buffer, static_cast<std::size_t>(count))) {
      size_ += count;
      return count;
    }
    failed_ = true;
    return 0;
  }
  // Only the end can be reached: the bytes already went to the file.
  std::int64_t Seek(std::int64_t, int) override { return size_; }
  std::int64_t GetSize() override { return size_; }
  bool Failed() const { return failed_; }

 private:
  TFileSink& sink_;
  std::int64_t size_ = 0;
  bool failed_ = false;
};

// A read-only stream over a file, so that a document goes from the disk
// straight into the engine's image buffer.
class TFileReadStream final : public engine::TStream {
 public:
  explicit TFileReadStream(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY)) {
    struct stat info {};
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
      size_ = info.st_size;
    } else {
      failed_ = true;
    }
  }
  ~TFileReadStream() override {
    if (fd_ >= 0) ::close(fd_);
  }
  TFileReadStream(const TFileReadStream&) = delete;
  TFileReadStream& operator=(const TFileReadStream&) = delete;

  std::int64_t Read(void* buffer, std::int64_t count) override {
    if (failed_ || count <= 0) return 0;
    const ssize_t got = ::pread(fd_, buffer, static_cast<std::size_t>(count), position_);
    if (got < 0) {
      failed_ = true;
      return 0;
    }
    position_ += got;
    return got;
  }
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, int origin) override {
    const std::int64_t base = origin == engine::soFromBeginning ? 0
                              : origin == engine::soFromCurrent ? position_
                                                                : size_;
    position_ = std::max<std::int64_t>(0, base + offset);
    return position_;
  }
  std::int64_t GetSize() override { return size_; }
  // True when the file could not be opened or a read failed: what arrived
  // is then not the file.
  bool Failed() const { return failed_; }

 private:
  int fd_;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
  bool failed_ = false;
};

}  // namespace

bool LoadTableImageFromFile(TEngineTable& table, const std::string& path) {
  TFileReadStream stream(path);
  if (stream.Failed()) return false;
  // A read that fails half way must not install a part of the file; the
  // image is checked as a whole only after the copy.
  std::exception_ptr error;
  try {
    table.LoadFromStream(stream);
  } catch (...) {
    error = std::current_exception();
  }
  if (stream.Failed()) return false;
  if (error) std::rethrow_exception(error);
  return true;
}

void LoadTableImageFromBlob(TEngineTable& table, TEngineTable& source,
                            const std::string& fieldName) {
  engine::TEngineBlobStream blob(source.FieldByName(fieldName), engine::bmRead);
  table.LoadFromStream(blob);
}

bool SaveTableImage(TEngineTable& table, TFileSink& sink) {
  TSinkStream stream(sink);
  table.SaveToStream(stream);
  return !stream.Failed();
}

void LoadTableImage(TEngineTable& table, std::span<const std::uint8_t> image) {
  TSpanStream stream(image);
  table.LoadFromStream(stream);
}

void WriteTableImageToBlob(TEngineTable& source, TEngineTable& table,
                           const std::string& fieldName) {
  engine::TEngineBlobStream blob(table.FieldByName(fieldName), engine::bmWrite);
  source.SaveToStream(blob);
}

engine::TLargeBuffer TakeBlobField(TEngineTable& table, const std::string& fieldName,
                                   std::int64_t& size) {
  engine::TEngineBlobStream blob(table.FieldByName(fieldName), engine::bmRead);
  size = blob.GetBlobSize();
  return blob.TakeContents();
}

std::string ReadBlobField(TEngineTable& table, const std::string& fieldName) {
  engine::TEngineBlobStream blob(table.FieldByName(fieldName), engine::bmRead);
  std::string bytes(static_cast<std::size_t>(blob.GetBlobSize()), '\0');
  const std::int64_t read = blob.Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(read, 0)));
  return bytes;
}

void WriteBlobField(TEngineTable& table, const std::string& fieldName, std::string_view bytes) {
  engine::TEngineBlobStream blob(table.FieldByName(fieldName), engine::bmWrite);
  if (!bytes.empty()) blob.Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

}  // namespace horvane
