// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/TableImageIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <exception>
#include <optional>
#include <stdexcept>

#include "engine/public/BlobStream.h"
#include "engine/public/ImageSource.h"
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

// Reads a little-endian 32-bit length at `offset` of the open file.
bool ReadLength(int fd, std::int64_t offset, std::int64_t& length) {
  std::uint8_t bytes[4];
  if (::pread(fd, bytes, sizeof bytes, offset) != static_cast<ssize_t>(sizeof bytes)) return false;
  const std::int32_t value = static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8) |
                                                       (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24));
  length = value;
  return value >= 0;
}

// The bytes a document's image claims for itself (its three lengths and
// parts), read from the lengths in the file; nothing when a length is
// negative or lies beyond the file's end, or when the parts would.
std::optional<std::int64_t> ClaimedImageSize(int fd, std::int64_t fileSize) {
  std::int64_t at = 0;
  for (int part = 0; part < 3; ++part) {
    std::int64_t length = 0;
    if (at + 4 > fileSize || !ReadLength(fd, at, length)) return std::nullopt;
    at += 4 + length;
    if (at > fileSize) return std::nullopt;
  }
  return at;
}

// A document file offered to the engine part by part, so that each part
// goes from the disk straight into the memory file that keeps it. Only the
// bytes the image's own lengths claim are offered: a huge file whose header
// claims little costs no more than that, and one that claims more than it
// holds costs nothing.
class TFileImageSource final : public engine::TImageSource {
 public:
  explicit TFileImageSource(const std::string& path) {
    problem_ = OpenDocumentFile(path, fd_, size_);
    if (!problem_.empty()) {
      failed_ = true;
      return;
    }
    const std::optional<std::int64_t> claimed = ClaimedImageSize(fd_, size_);
    if (!claimed) {
      short_ = true;
      return;
    }
    size_ = *claimed;
  }
  ~TFileImageSource() override {
    if (fd_ >= 0) ::close(fd_);
  }
  TFileImageSource(const TFileImageSource&) = delete;
  TFileImageSource& operator=(const TFileImageSource&) = delete;

  std::int64_t Size() override { return size_; }
  bool ReadAt(std::int64_t offset, std::uint8_t* out, std::int64_t count) override {
    if (failed_ || offset < 0 || count > size_ - offset) return failed_ = true, false;
    while (count > 0) {
      const ssize_t got = ::pread(fd_, out, static_cast<std::size_t>(count), offset);
      if (got < 0 && errno == EINTR) continue;
      // A file cut short while it is read is not the file that was measured.
      if (got <= 0) return failed_ = true, false;
      out += got;
      offset += got;
      count -= got;
    }
    return true;
  }
  // True when the file could not be opened or a read failed: what arrived
  // is then not the file.
  bool Failed() const { return failed_; }
  // True when the image's lengths claim more than the file holds.
  bool Short() const { return short_; }

 private:
  int fd_ = -1;
  std::int64_t size_ = 0;
  bool failed_ = false;
  bool short_ = false;
  std::string problem_;
};

}  // namespace

std::string OpenDocumentFile(const std::string& path, int& fd, std::int64_t& size) {
  // Without O_NONBLOCK opening a pipe would wait for a writer that may never
  // come; the mode matters for nothing else, as only regular files go on.
  fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat info {};
  std::string problem;
  if (::fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    problem = "it is a folder";
  } else if (!S_ISREG(info.st_mode)) {
    problem = "it is not a regular file";
  }
  if (!problem.empty()) {
    ::close(fd);
    fd = -1;
    return problem;
  }
  size = info.st_size;
  return {};
}

std::string DocumentFileProblem(const std::string& path) {
  int fd = -1;
  std::int64_t size = 0;
  std::string problem = OpenDocumentFile(path, fd, size);
  if (fd >= 0) ::close(fd);
  return problem;
}

bool LoadTableImageFromFile(TEngineTable& table, const std::string& path) {
  TFileImageSource source(path);
  if (source.Failed()) return false;
  if (source.Short()) {
    throw std::runtime_error("the file is shorter than the image's own lengths say");
  }
  // A read that fails half way installs nothing: the engine puts the
  // table's own image back.
  std::exception_ptr error;
  try {
    table.LoadFromSource(source);
  } catch (...) {
    error = std::current_exception();
  }
  if (source.Failed()) return false;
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
