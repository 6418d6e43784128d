// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Table images: their layout, saving, loading and the refusal of damaged
// images.

#include "engine/dataset/TableImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Bytes.h"
#include "engine/cursor/DataCursor.h"
#include "engine/public/EngineError.h"
#include "engine/public/Stream.h"
#include "engine/storage/DataFile.h"
#include "engine/storage/DataTable.h"
#include "engine/storage/IndexFile.h"
#include "tests/engine/TableFixture.h"

namespace horvane::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::AppendLine;
using test::IdsInOrder;
using test::TLine;

void CreateStreamTable(const std::string& name) {
  test::CreateMemoryTable(name,
                          {{"Record Number", ftInteger},
                           {"Pay Period Beginning Date", ftDate},
                           {"Pay Period Ending Date", ftDate},
                           {"Trx Stream Blob", ftBlob},
                           {"Empl Stream Blob", ftBlob},
                           {"Desc Stream Blob", ftBlob},
                           {"Settings Stream Blob", ftBlob}},
                          {});
}

// Tables made for the test, each with a cursor open on it.
class TableImageTest : public ::testing::Test {
 protected:
  // Closes every cursor before it drops any table, so that no cursor is still open on a table once
  // that table is gone.
  void TearDown() override {
    for (auto& cursor : cursors_) cursor->CloseCursor();
    for (const std::string& name : names_) test::DropMemoryTable(name);
  }

  // Each call makes a table with a fresh unique name, builds it with the given function and opens
  // a cursor on it in the "Memory" database. The cursors sit behind unique_ptr, so the reference
  // handed back stays valid when later calls make the vector grow.
  TDataCursor& OpenTable(void (*create)(const std::string&)) {
    names_.push_back(test::UniqueTableName("image"));
    create(names_.back());
    cursors_.push_back(std::make_unique<TDataCursor>());
    TDataCursor& cursor = *cursors_.back();
    cursor.SetDatabaseName("Memory");
    cursor.SetTableName(names_.back());
    cursor.OpenCursor();
    return cursor;
  }
  TDataCursor& TimeTable() { return OpenTable(test::CreateTimeTable); }

  // Answers every byte the save wrote, from the start of the memory stream to its end.
  static Bytes Save(TDataCursor& cursor) {
    TMemoryStream stream;
    SaveTableToStream(cursor, stream);
    return stream.Bytes();
  }
  static void Load(TDataCursor& cursor, const Bytes& image) {
    TMemoryStream stream(image);
    stream.SetPosition(stream.GetSize());  // loading starts at 0 whatever the position
    LoadTableFromStream(cursor, stream);
  }

  // The same through a stream that can only be read, a few bytes at a
  // time, so that the image goes through the image buffer.
  static void LoadInPieces(TDataCursor& cursor, const Bytes& image) {
    class TPieces final : public TStream {
     public:
      explicit TPieces(const Bytes& bytes) : inner_(bytes) {}
      // Each read hands over at most 777 bytes, which does not divide 4096, so pieces end at odd
      // places and part boundaries fall inside a piece.
      std::int64_t Read(void* buffer, std::int64_t count) override {
        return inner_.Read(buffer, std::min<std::int64_t>(count, 777));
      }
      // Writing takes nothing, so the stream can only be read.
      std::int64_t Write(const void*, std::int64_t) override { return 0; }
      std::int64_t Seek(std::int64_t offset, int origin) override {
        return inner_.Seek(offset, origin);
      }

     private:
      TMemoryStream inner_;
    };
    TPieces stream(image);
    LoadTableFromStream(cursor, stream);
  }

  // A time table with a few lines, a deleted one among them.
  TDataCursor& FilledTimeTable() {
    TDataCursor& cursor = TimeTable();
    for (const TLine& line :
         {TLine{"SMITH", "08:00AM", "04:30PM", 30600000},
          TLine{"JONES", "09:00", "17:00", 28800000}, TLine{"ADAMS", "07:15", "11:45", 16200000}}) {
      AppendLine(cursor, line);
    }
    // A buffer of one record's size, which GetNextRecord needs to copy each record into.
    Bytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    // Two GetNextRecord calls from the start leave the cursor on the second line, JONES, which
    // DeleteRecord removes. SMITH and ADAMS stay, with IDs 1 and 3, and the slot JONES held counts
    // as deleted.
    cursor.SetToBegin();
    cursor.GetNextRecord(record.data());
    cursor.GetNextRecord(record.data());
    cursor.DeleteRecord();
    return cursor;
  }

  // Tables created by this test, in the order of their cursors, for TearDown.
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<TDataCursor>> cursors_;
};

// The image is a 4-byte length and the data file's bytes, then a 4-byte length and the index
// file's bytes, then zeros up to a multiple of 4096.
TEST_F(TableImageTest, NewTimeTableImageHasTwoPartsPaddedTo4096) {
  TDataCursor& cursor = TimeTable();
  const Bytes image = Save(cursor);
  ASSERT_EQ(image.size(), 12288u);
  EXPECT_EQ(LoadI32(&image[0]), 3967);
  EXPECT_EQ(LoadI32(&image[4 + 3967]), 8192);
  // 8 + 3967 + 8192 = 12167 bytes of parts, so 12288 − 12167 = 121 bytes of zero padding fill the
  // image up to three blocks of 4096.
  const std::size_t end = 8 + 3967 + 8192;
  EXPECT_EQ(image.size() - end, 121u);
  EXPECT_TRUE(std::all_of(image.begin() + end, image.end(), [](auto b) { return b == 0; }));

  // The parts are the files' bytes as they stand.
  Bytes data(3967);
  // The data part must match the first 3967 bytes read straight from the table's data file,
  // starting just past the part's 4-byte length.
  cursor.Table().DataFile().ReadAt(0, data.data(), 3967);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), image.begin() + 4));
}

// A table with blob fields adds a third part, with its own 4-byte length, after the index part.
TEST_F(TableImageTest, NewStreamTableImageHasThreeParts) {
  const Bytes image = Save(OpenTable(CreateStreamTable));
  ASSERT_EQ(image.size(), 16384u);
  EXPECT_EQ(LoadI32(&image[0]), 5503);
  EXPECT_EQ(LoadI32(&image[4 + 5503]), 8192);
  EXPECT_EQ(LoadI32(&image[8 + 5503 + 8192]), 512);
  EXPECT_EQ(image[12 + 5503 + 8192 + 8], 5);  // the blob header's version
  const std::size_t end = 12 + 5503 + 8192 + 512;
  EXPECT_EQ(image.size() - end, 2165u);
  EXPECT_TRUE(std::all_of(image.begin() + end, image.end(), [](auto b) { return b == 0; }));
}

// The target already holds a line of its own, so the test also shows that loading replaces what
// was there rather than adding to it.
TEST_F(TableImageTest, LoadedImageSavesBackTheSameTable) {
  TDataCursor& source = FilledTimeTable();
  const Bytes image = Save(source);
  const std::vector<std::int32_t> ids = IdsInOrder(source);

  TDataCursor& target = TimeTable();
  AppendLine(target, {"OTHER", "01:00", "02:00", 3600000});
  Load(target, image);
  // After the load the cursor stands before the first record.
  EXPECT_TRUE(target.Bof());
  EXPECT_EQ(IdsInOrder(target), ids);
  EXPECT_EQ(target.GetRecordCount(), 2);
  EXPECT_EQ(test::TableProblems(target), "");
  // Saving right after a load gives the very bytes that were loaded.
  EXPECT_EQ(Save(target), image);

  // The counters came along: the deleted slot is reused and IDs go on.
  EXPECT_EQ(AppendLine(target, {"NEW", "03:00", "04:00", 3600000}), 4);
  EXPECT_EQ(target.GetPhysicalRecordsUsed(), 3);
  target.SetIndexName("Employee");
  // In "Employee" order the lines run ADAMS (3), NEW (4), SMITH (1).
  EXPECT_EQ(IdsInOrder(target), (std::vector<std::int32_t>{3, 4, 1}));
}

TEST_F(TableImageTest, TrailingBytesAfterAnImageAreIgnored) {
  const Bytes image = Save(FilledTimeTable());
  Bytes padded = image;
  // Ten thousand zero bytes follow the image; the load must stop at the end of the image's last
  // part.
  padded.resize(image.size() + 10000, 0);
  TDataCursor& target = TimeTable();
  Load(target, padded);
  EXPECT_EQ(Save(target), image);
}

TEST_F(TableImageTest, EmptyStreamEmptiesTheTableAndRestartsIds) {
  TDataCursor& cursor = FilledTimeTable();
  // An image of no bytes at all is taken as an empty table rather than refused.
  Load(cursor, {});
  EXPECT_EQ(cursor.GetRecordCount(), 0);
  EXPECT_EQ(cursor.GetPhysicalRecordsUsed(), 0);
  EXPECT_EQ(cursor.Table().DataFile().GetLastRecordID(), 0);
  EXPECT_EQ(AppendLine(cursor, {"SMITH", "08:00", "09:00", 3600000}), 1);
  EXPECT_EQ(test::TableProblems(cursor), "");
}

TEST_F(TableImageTest, ReadingTheImagePastItsEnd) {
  TDataCursor& cursor = TimeTable();
  // A stream in kReadImage mode reads out the table's image; for a new time table its size is the
  // 12288 bytes seen above.
  TDataSetStream stream(cursor, TDataSetStream::kReadImage);
  const std::int64_t size = stream.GetSize();
  ASSERT_EQ(size, 12288);
  Bytes out(100);
  // Asking for 100 bytes from 10 before the end gives the last 10, and asking from the end itself
  // gives none.
  EXPECT_EQ(stream.Image().LoadFromBuffer(out.data(), size - 10, 100), 10);
  EXPECT_EQ(stream.Image().LoadFromBuffer(out.data(), size, 100), 0);
  // Reading 100 bytes from 3 before the end answers 3 and leaves the position at the image's size.
  stream.Seek(-3, soFromEnd);
  EXPECT_EQ(stream.Read(out.data(), 100), 3);
  EXPECT_EQ(stream.GetPosition(), size);
}

TEST_F(TableImageTest, DamagedImagesAreRefusedAndChangeNothing) {
  const Bytes good = Save(FilledTimeTable());
  // The filled table's data part keeps all three records of 65 bytes, including the deleted one,
  // so it is 3967 + 3 × 65 long. Adding both 4-byte lengths gives the offset of the index part's
  // first byte.
  const std::size_t index = 4 + 3967 + 3 * 65 + 4;  // the index part
  const Bytes other = Save(OpenTable(CreateStreamTable));
  struct Case {
    const char* what;
    Bytes image;
    int code;
  };
  // Copies of the good image with one 32-bit value overwritten at an offset.
  auto patched = [&](std::size_t at, std::int32_t value) {
    Bytes image = good;
    StoreI32(&image[at], value);
    return image;
  };
  // Copies of the good image with the version byte at an offset set to 4, the older version.
  auto versioned = [&](std::size_t at) {
    Bytes image = good;
    image[at] = 4;
    return image;
  };
  // The cut at 6000 falls inside the index part, which starts at 4170. "One record short" gives a
  // data length of 3967 + 2 × 65, which the loader must refuse.
  const std::vector<Case> cases = {
      {"cut inside the index part", Bytes(good.begin(), good.begin() + 6000), kHeaderCorrupt},
      {"three bytes", Bytes(good.begin(), good.begin() + 3), kHeaderCorrupt},
      {"negative data length", patched(0, -1), kHeaderCorrupt},
      {"data length past the end", patched(0, 1 << 30), kHeaderCorrupt},
      {"index length short of its header", patched(index - 4, 4096), kHeaderCorrupt},
      {"data length one record short", patched(0, 3967 + 2 * 65), kHeaderCorrupt},
      {"old data version", versioned(4 + 8), kWrongVersion},
      {"old index version", versioned(index + 8), kWrongVersion},
      {"record count off the file", patched(4 + 13, 9), kHeaderCorrupt},
      {"another table's image", other, kHeaderCorrupt},
  };
  TDataCursor& target = FilledTimeTable();
  // The image saved before any attempt; each refused load must leave Save giving exactly these
  // bytes again.
  const Bytes before = Save(target);
  // Every image is loaded both ways: installed from the memory that holds
  // it, and read into the image buffer by a stream that only reads.
  for (const Case& c : cases) {
    // Each image is loaded both ways, because a direct load and a piecewise load reach the checks
    // along different paths.
    for (const bool inPieces : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (inPieces ? ", read in pieces" : ", in place"));
      int code = 0;
      try {
        if (inPieces) {
          LoadInPieces(target, c.image);
        } else {
          Load(target, c.image);
        }
      } catch (const EEngineError& error) {
        code = error.Code();
      }
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(Save(target), before);
    }
  }
  EXPECT_EQ(test::TableProblems(target), "");

  // Both load paths must still accept the good image and give it back byte for byte.
  TDataCursor& inPlace = TimeTable();
  TDataCursor& inPieces = TimeTable();
  Load(inPlace, good);
  LoadInPieces(inPieces, good);
  EXPECT_EQ(Save(inPlace), good);
  EXPECT_EQ(Save(inPieces), good);
}

// Images go to their target a piece at a time; the bytes must be those of
// the whole buffer, and a target that stops taking them must still fail the
// save with 9218.
TEST_F(TableImageTest, ImagesSentInPiecesAreTheBufferedImage) {
  // A stream that takes `room` bytes and then no more.
  class TShortStream final : public TStream {
   public:
    explicit TShortStream(std::int64_t room) : room_(room) {}
    std::int64_t Read(void*, std::int64_t) override { return 0; }
    std::int64_t Write(const void*, std::int64_t count) override {
      // Takes what is left of the room, between 0 and count. With room 3, a first write of 4096
      // bytes takes 3 and every later write takes 0.
      const std::int64_t n = std::clamp<std::int64_t>(room_ - size_, 0, count);
      size_ += n;
      return n;
    }
    std::int64_t Seek(std::int64_t, int) override { return size_; }

   private:
    std::int64_t room_;
    std::int64_t size_ = 0;
  };

  TDataCursor& small = FilledTimeTable();
  TDataCursor& large = TimeTable();  // several pieces of a megabyte
  for (int i = 0; i < 16000; ++i) {
    // The IDs repeat over 731 names, so the "Employee" order holds many equal keys.
    AppendLine(large, {"E" + std::to_string(i % 731), "08:00", "16:30", 30600000});
  }
  TDataCursor& streams = OpenTable(CreateStreamTable);
  for (TDataCursor* cursor : {&small, &large, &streams}) {
    const Bytes pieces = Save(*cursor);
    Bytes buffered;
    {
      // The whole image read in one call through kReadImage must equal the bytes that the save
      // sent out in pieces.
      TDataSetStream image(*cursor, TDataSetStream::kReadImage);
      buffered.resize(static_cast<std::size_t>(image.GetSize()));
      ASSERT_EQ(image.Read(buffered.data(), std::ssize(buffered)), std::ssize(buffered));
    }
    EXPECT_EQ(pieces, buffered);
    for (const std::int64_t room :
         {std::int64_t{0}, std::int64_t{3}, std::ssize(pieces) / 2, std::ssize(pieces) - 1}) {
      TShortStream target(room);
      int code = 0;
      try {
        SaveTableToStream(*cursor, target);
      } catch (const EEngineError& error) {
        code = error.Code();
      }
      EXPECT_EQ(code, kWriteError) << room;
    }
    // The locks were given back: the table can be written again.
    EXPECT_GT(AppendLine(small, {"AFTER", "01:00", "02:00", 3600000}), 0);
  }
}

TEST_F(TableImageTest, StreamTableImageNeedsItsBlobPart) {
  TDataCursor& cursor = OpenTable(CreateStreamTable);
  const Bytes good = Save(cursor);
  // The blob part's first byte lies past three 4-byte lengths and the data and index parts.
  const std::size_t blob = 12 + 5503 + 8192;
  // The image cut right after the index part, so it has no blob part.
  Bytes noBlobPart(good.begin(), good.begin() + 8 + 5503 + 8192);
  Bytes badBlobVersion = good;
  badBlobVersion[blob + 8] = 4;
  Bytes blobCountOff = good;
  StoreI32(&blobCountOff[blob + 13], 3);  // two blocks the part does not hold
  for (const auto& [image, code] :
       {std::pair{noBlobPart, kHeaderCorrupt}, std::pair{badBlobVersion, kWrongVersion},
        std::pair{blobCountOff, kHeaderCorrupt}}) {
    int got = 0;
    try {
      Load(cursor, image);
    } catch (const EEngineError& error) {
      got = error.Code();
    }
    EXPECT_EQ(got, code);
  }
  // After the three refusals the good image still loads and saves back unchanged.
  Load(cursor, good);
  EXPECT_EQ(Save(cursor), good);
}

}  // namespace
}  // namespace horvane::engine
