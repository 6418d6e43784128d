#include "data/TableImageIo.h"

#include <algorithm>
#include <cstring>

#include "engine/BlobStream.h"
#include "engine/Stream.h"
#include "engine/TableImage.h"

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

}  // namespace

bool SaveTableImage(TEngineTable& table, TFileSink& sink) {
  TSinkStream stream(sink);
  engine::SaveDataSetToStream(table, stream);
  return !stream.Failed();
}

void LoadTableImage(TEngineTable& table, std::span<const std::uint8_t> image) {
  TSpanStream stream(image);
  engine::LoadDataSetFromStream(table, stream);
}

void WriteTableImageToBlob(TEngineTable& source, TEngineTable& table,
                           const std::string& fieldName) {
  engine::TEngineBlobStream blob(table.FieldByName(fieldName), engine::bmWrite);
  engine::SaveDataSetToStream(source, blob);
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

std::string CheckImageLayout(std::span<const std::uint8_t> image, bool withBlobs) {
  static const char* const kParts[] = {"data", "index", "blob"};
  const int partCount = withBlobs ? 3 : 2;
  std::uint64_t offset = 0;
  for (int part = 0; part < partCount; ++part) {
    if (image.size() < offset + 4) {
      return std::string("the image ends before the length of its ") + kParts[part] + " part";
    }
    const std::uint8_t* p = image.data() + offset;
    const std::int32_t length = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
    offset += 4;
    if (length < 0 || image.size() < offset + static_cast<std::uint64_t>(length)) {
      return std::string("the ") + kParts[part] + " part of the image runs past its end";
    }
    offset += static_cast<std::uint64_t>(length);
  }
  return {};
}

}  // namespace horvane
