// An engine stream straight over a file, as the program saves and opens its
// documents: no copy of the image in between.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Stream.h"

namespace horvane::bench {

class FileStream final : public engine::TStream {
 public:
  enum Mode { kCreate, kRead };

  // Throws std::system_error when the file cannot be opened.
  FileStream(const std::string& path, Mode mode);
  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, int origin) override;

 private:
  int fd_;
};

}  // namespace horvane::bench
