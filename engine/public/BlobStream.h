// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// TEngineBlobStream: the stream through which the dataset layer reads and
// writes one blob field of the dataset's active record.
//
// Modes: 0 reads, 1 writes (the blob starts empty), 2 reads and writes.
// Writing modes need a field that may be modified and a dataset in edit or
// insert state. The stream works on the blob as the cursor has it open in
// the record buffer; contents written stay open there, modified, until the
// record is posted (they are stored) or cancelled (they are dropped). A
// stream that changed nothing closes its blob again when it goes.
//
// Reads deliver what is there: a read past the end delivers the bytes up
// to it, and none at or past it. Other failures raise the engine error of
// their code.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/public/LargeBuffer.h"
#include "engine/public/Stream.h"

namespace horvane::engine {

class TEngineField;
class TEngineTable;
class TDataCursor;

inline constexpr int bmRead = 0;
inline constexpr int bmWrite = 1;
inline constexpr int bmReadWrite = 2;

class TEngineBlobStream : public TStream {
 public:
  TEngineBlobStream(TEngineField& field, int mode);
  ~TEngineBlobStream() override;
  TEngineBlobStream(const TEngineBlobStream&) = delete;
  TEngineBlobStream& operator=(const TEngineBlobStream&) = delete;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // From the start (0), the current position (1) or the end (2); positions
  // below 0 become 0.
  std::int64_t Seek(std::int64_t offset, int origin) override;
  std::int64_t GetSize() override { return GetBlobSize(); }
  void ExpectWrite(std::int64_t count) override;
  const std::uint8_t* Contents() override;
  // The contents read so far as a block of their own (GetBlobSize bytes,
  // null when empty): moved out of a blob this stream opened on its own,
  // copied otherwise. A moved blob reads as empty afterwards.
  TLargeBuffer TakeContents();

  // The blob ends at the current position.
  void Truncate();
  // For a large blob written once and posted: the post may give the
  // contents' memory back as their blocks reach the file, so that they are
  // not held twice. Reading them through this stream's open afterwards
  // raises an engine error; read them again from the posted record.
  void GiveBackOnPost();
  // The size of the open contents.
  std::int64_t GetBlobSize();

 private:
  [[noreturn]] void Raise(int code) const;
  std::uint8_t* RecordBuffer();
  int Open();

  TEngineTable& dataSet_;
  TDataCursor& cursor_;
  int fieldNo_;
  std::string fieldName_;
  int mode_;
  // Outside edit and insert state the blob is opened in a copy of the
  // active record, so that reading leaves the dataset's buffers alone.
  std::vector<std::uint8_t> copy_;
  std::uint8_t* record_ = nullptr;
  std::int64_t position_ = 0;
  bool opened_ = false;
  bool wrote_ = false;
};

}  // namespace horvane::engine
