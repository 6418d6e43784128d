// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/storage/FileList.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/public/EngineError.h"
#include "engine/storage/FileHandler.h"

namespace horvane::engine {
namespace {

namespace fs = std::filesystem;

// The file list is process-wide; each test uses names of its own.
class MemoryFileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = std::string("mem_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override { TFileList::Instance().DeleteFile(name_, true); }

  TFileList& List() { return TFileList::Instance(); }
  std::string name_;
};

// A fresh folder per test for disk files.
class DiskFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "horvane_core_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string PathOf(const std::string& leaf) const { return (dir_ / leaf).string(); }

  fs::path dir_;
};

TEST(ResizeBufferTest, GrowsInStepsZeroFillsAndNeverShrinks) {
  struct Case {
    std::int64_t start, request, step, expected;
  };
  const Case cases[] = {
      {0, 1, 4096, 4096},     {0, 4096, 4096, 4096}, {0, 4097, 4096, 8192},
      {8192, 10, 4096, 8192},  // smaller request: unchanged
      {0, 7, 1, 7},           {10, 0, 4096, 0},      {10, -5, 4096, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(c.start), 0xAB);
    ResizeBuffer(c.request, c.step, buffer);
    EXPECT_EQ(static_cast<std::int64_t>(buffer.size()), c.expected)
        << c.start << " " << c.request << " " << c.step;
    for (std::size_t i = static_cast<std::size_t>(std::min(c.start, c.expected)); i < buffer.size();
         ++i) {
      ASSERT_EQ(buffer[i], 0) << "byte " << i;
    }
  }
}

TEST_F(MemoryFileListTest, WritePastEndGrowsCapacityInPagesWithZeroGap) {
  TAbstractFile* file = nullptr;
  const int h = List().CreateFile(name_, true, false, file);
  ASSERT_GT(h, 0);
  auto* memory = dynamic_cast<TMemoryFile*>(file);
  ASSERT_NE(memory, nullptr);
  const char ten[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  ASSERT_EQ(file->Seek(h, 5000, TSeekOrigin::FromBeginning), 5000);
  EXPECT_EQ(file->Write(h, ten, 10), 10);
  EXPECT_EQ(file->GetFileSize(), 5010);
  EXPECT_EQ(memory->Capacity(), 8192);
  EXPECT_EQ(file->GetPosition(h), 5010);

  std::vector<char> all(6000, 'x');
  file->Seek(h, 0, TSeekOrigin::FromBeginning);
  EXPECT_EQ(file->Read(h, all.data(), 6000), 5010);  // capped at the logical size
  EXPECT_EQ(std::count(all.begin(), all.begin() + 5000, '\0'), 5000);
  EXPECT_EQ(std::string(all.data() + 5000, 10), "0123456789");
  EXPECT_EQ(file->Read(h, all.data(), 1), 0);  // at the end
  List().CloseFile(file, h);
}

TEST_F(MemoryFileListTest, ZeroLengthWriteCutsButKeepsCapacity) {
  TAbstractFile* file = nullptr;
  const int h = List().CreateFile(name_, true, false, file);
  std::vector<std::uint8_t> data(5000, 0x5A);
  ASSERT_EQ(file->Write(h, data.data(), 5000), 5000);
  file->Seek(h, 100, TSeekOrigin::FromBeginning);
  EXPECT_EQ(file->Write(h, nullptr, 0), 0);
  EXPECT_EQ(file->GetFileSize(), 100);
  EXPECT_EQ(dynamic_cast<TMemoryFile*>(file)->Capacity(), 8192);

  // Extending the cut file again must not bring the old bytes back.
  file->Seek(h, 200, TSeekOrigin::FromBeginning);
  const std::uint8_t one = 1;
  file->Write(h, &one, 1);
  std::vector<std::uint8_t> back(201);
  file->Seek(h, 0, TSeekOrigin::FromBeginning);
  ASSERT_EQ(file->Read(h, back.data(), 201), 201);
  EXPECT_EQ(back[99], 0x5A);
  EXPECT_EQ(std::count(back.begin() + 100, back.begin() + 200, 0), 100);
  EXPECT_EQ(back[200], 1);

  EXPECT_EQ(file->Seek(h, -1, TSeekOrigin::FromBeginning), -1);
  EXPECT_EQ(file->Seek(h, -1, TSeekOrigin::FromEnd), 200);
  List().CloseFile(file, h);
}

// The chunked buffer against a single array kept by the growth rule: the
// same writes, cuts and extensions, many of them across chunk boundaries,
// must leave the same bytes, size and capacity.
TEST_F(MemoryFileListTest, ChunkedBufferReadsAsOneArray) {
  TAbstractFile* file = nullptr;
  const int h = List().CreateFile(name_, true, false, file);
  ASSERT_GT(h, 0);
  auto* memory = dynamic_cast<TMemoryFile*>(file);
  ASSERT_NE(memory, nullptr);
  constexpr std::int64_t kChunk = TMemoryFile::kChunkSize;

  std::vector<std::uint8_t> model;  // the buffer, grown by the rule
  std::int64_t modelSize = 0;       // logical size
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  auto check = [&](const std::string& step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(file->GetFileSize(), modelSize);
    ASSERT_EQ(memory->Capacity(), static_cast<std::int64_t>(model.size()));
    std::vector<std::uint8_t> all(static_cast<std::size_t>(modelSize) + 7, 0xEE);
    file->Seek(h, 0, TSeekOrigin::FromBeginning);
    ASSERT_EQ(file->Read(h, all.data(), static_cast<std::int64_t>(all.size())), modelSize);
    ASSERT_TRUE(std::equal(model.begin(), model.begin() + modelSize, all.begin()));
    // Past the logical size the buffer is zero, so a cut file reads zeros
    // when extended again.
    ASSERT_TRUE(std::all_of(model.begin() + modelSize, model.end(), [](auto b) { return b == 0; }));
  };

  struct TWrite {
    std::int64_t at;
    std::int64_t count;
  };
  const std::vector<TWrite> writes = {
      {0, 100},                     // inside the first chunk
      {kChunk - 10, 20},            // across the first boundary
      {3 * kChunk - 1, 2},          // past the end, leaving whole chunks of gap
      {kChunk - 4096, 2 * kChunk},  // covering a whole chunk and two edges
      {5 * kChunk, 0},              // a zero-length write: the file is cut or lengthened here
      {2 * kChunk + 7, 0},          // cut inside a chunk
      {2 * kChunk + 100, 50},       // rewrite over the cut region
      {10, 0},                      // cut back into the first chunk
      {4 * kChunk + 4095, 4098},    // far past the end again
  };
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const TWrite& w = writes[i];
    std::vector<std::uint8_t> data(static_cast<std::size_t>(w.count));
    for (auto& b : data) b = static_cast<std::uint8_t>(next() | 1);
    ASSERT_EQ(file->Seek(h, w.at, TSeekOrigin::FromBeginning), w.at);
    EXPECT_EQ(file->Write(h, data.data(), w.count), w.count);
    if (w.count == 0) {
      if (w.at < modelSize) {
        std::fill(model.begin() + w.at, model.begin() + modelSize, std::uint8_t{0});
      } else {
        ResizeBuffer(w.at, 4096, model);
      }
      modelSize = w.at;
    } else {
      ResizeBuffer(w.at + w.count, 4096, model);
      std::copy(data.begin(), data.end(), model.begin() + w.at);
      modelSize = std::max(modelSize, w.at + w.count);
    }
    check("write " + std::to_string(i));

    // A read that starts just before a boundary and ends just after it.
    if (modelSize > kChunk + 3) {
      std::uint8_t edge[6] = {};
      file->Seek(h, kChunk - 3, TSeekOrigin::FromBeginning);
      ASSERT_EQ(file->Read(h, edge, 6), 6);
      EXPECT_TRUE(std::equal(edge, edge + 6, model.begin() + kChunk - 3));
    }
  }

  // Creating the file again empties it and gives the buffer back.
  List().CloseFile(file, h);
  const int again = List().CreateFile(name_, true, false, file);
  ASSERT_GT(again, 0);
  EXPECT_EQ(file->GetFileSize(), 0);
  EXPECT_EQ(dynamic_cast<TMemoryFile*>(file)->Capacity(), 0);
  List().CloseFile(file, again);
}

// Writing pieces must leave exactly what one write of them laid end to end
// leaves: bytes, size, position, across chunk boundaries and past the end,
// in memory and on disk.
TEST_F(DiskFileTest, WritePiecesAtWritesWhatOneWriteOfThemWould) {
  constexpr std::int64_t kChunk = TMemoryFile::kChunkSize;
  struct Case {
    bool inMemory;
    std::int64_t before;  // bytes in the file first
    std::int64_t at;
    std::int64_t count, size;
  };
  const Case cases[] = {
      {true, 0, 0, 1, 65},                 // a single piece into an empty file
      {true, 5000, 127, 3, 65},            // inside what is there
      {true, 5000, 4990, 4, 65},           // over the end
      {true, 100, 9000, 2, 33},            // past the end: a zero gap first
      {true, kChunk - 50, kChunk - 130, 4, 65},  // a piece across the chunk boundary
      {true, 0, 2 * kChunk - 65, 3, 65},   // the pieces meet at a boundary
      {false, 300, 250, 5, 60},
      {false, 0, 4096, 2, 7},
  };
  std::uint8_t seed = 1;
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(number);
    std::vector<std::vector<std::uint8_t>> pieces(static_cast<std::size_t>(c.count));
    std::vector<const std::uint8_t*> pointers;
    std::vector<std::uint8_t> joined;
    for (auto& piece : pieces) {
      piece.resize(static_cast<std::size_t>(c.size));
      for (auto& b : piece) b = seed += 37;
      pointers.push_back(piece.data());
      joined.insert(joined.end(), piece.begin(), piece.end());
    }
    const std::vector<std::uint8_t> first(static_cast<std::size_t>(c.before), 0x5A);
    auto name = [&](const char* side) {
      const std::string leaf = "pieces_" + std::to_string(number) + side;
      return c.inMemory ? "mem_" + leaf : PathOf(leaf);
    };
    TFileHandler whole(name("whole"), c.inMemory);
    TFileHandler inPieces(name("pieces"), c.inMemory);
    for (TFileHandler* h : {&whole, &inPieces}) {
      h->CreateFile();
      if (!first.empty()) h->WriteAt(0, first.data(), c.before);
    }
    whole.WriteAt(c.at, joined.data(), static_cast<std::int64_t>(joined.size()));
    inPieces.WritePiecesAt(c.at, pointers.data(), c.count, c.size);
    EXPECT_EQ(inPieces.GetPos(), whole.GetPos());
    ASSERT_EQ(inPieces.GetSize(), whole.GetSize());
    std::vector<std::uint8_t> a(static_cast<std::size_t>(whole.GetSize()));
    std::vector<std::uint8_t> b(a.size());
    whole.ReadAt(0, a.data(), static_cast<std::int64_t>(a.size()));
    inPieces.ReadAt(0, b.data(), static_cast<std::int64_t>(b.size()));
    EXPECT_TRUE(a == b);
    // Nothing to write writes nothing, and, unlike WriteAt, never cuts.
    const std::int64_t size = inPieces.GetSize();
    inPieces.WritePiecesAt(0, pointers.data(), 0, c.size);
    EXPECT_EQ(inPieces.GetSize(), size);
    whole.DeleteFile();
    inPieces.DeleteFile();
    ++number;
  }
}

// A positioned read answers, fills and leaves the handle's position exactly
// as a seek and a read on a second handle of the same file do: inside the
// file, across the chunk boundary, up to and past the end, at a negative
// position, nothing asked for; in memory and on disk.
TEST_F(DiskFileTest, ReadAtAnswersAsSeekThenRead) {
  constexpr std::int64_t kChunk = TMemoryFile::kChunkSize;
  struct Case {
    std::int64_t at;
    std::int64_t count;
  };
  const Case cases[] = {
      {0, 65},
      {1000, 1040},
      {kChunk - 30, 65},
      {kChunk + 4000, 100},
      {kChunk + 4060, 100},
      {kChunk + 4096, 10},
      {kChunk + 9000, 1},
      {-1, 65},
      {500, 0},
  };
  for (const bool inMemory : {true, false}) {
    const std::string name = inMemory ? "mem_read_at" : PathOf("read_at");
    TFileHandler writer(name, inMemory, false);
    writer.CreateFile();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kChunk + 4096));
    std::uint8_t seed = 3;
    for (auto& b : bytes) b = seed += 41;
    writer.WriteAt(0, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    writer.CloseFile();  // it was made exclusive
    TAbstractFile* file = nullptr;
    const int one = TFileList::Instance().OpenFile(name, inMemory, false, false, file);
    const int two = TFileList::Instance().OpenFile(name, inMemory, false, false, file);
    ASSERT_GT(one, 0);
    ASSERT_GT(two, 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << (inMemory ? "memory " : "disk ") << c.at << "+" << c.count);
      ASSERT_EQ(file->Seek(one, 7, TSeekOrigin::FromBeginning), 7);
      ASSERT_EQ(file->Seek(two, 7, TSeekOrigin::FromBeginning), 7);
      std::vector<std::uint8_t> got(static_cast<std::size_t>(c.count) + 1, 0xEE);
      std::vector<std::uint8_t> want(got);
      const std::int64_t answer = file->ReadAt(one, c.at, got.data(), c.count);
      const std::int64_t seek = file->Seek(two, c.at, TSeekOrigin::FromBeginning);
      const std::int64_t read = seek < 0 ? -1 : file->Read(two, want.data(), c.count);
      EXPECT_EQ(answer, read);
      EXPECT_TRUE(got == want);
      EXPECT_EQ(file->GetPosition(one), file->GetPosition(two));
    }
    EXPECT_EQ(file->ReadAt(one + two + 1, 0, nullptr, 1), -1) << "an unknown handle";
    TFileList::Instance().CloseFile(file, one);
    TFileList::Instance().CloseFile(file, two);
    EXPECT_EQ(TFileList::Instance().DeleteFile(name, inMemory), 0);
  }
}

TEST_F(MemoryFileListTest, OpenCloseDeleteLifecycle) {
  TAbstractFile* file = nullptr;
  TAbstractFile* other = nullptr;
  EXPECT_FALSE(List().FileExists(name_, true));
  EXPECT_EQ(List().OpenFile(name_, true, false, false, other), -kTableNotFound);

  const int h = List().CreateFile(name_, true, false, file);
  ASSERT_GT(h, 0);
  file->Write(h, "abc", 3);
  // Open (created files are exclusive): create, open and delete are refused.
  EXPECT_EQ(List().CreateFile(name_, true, false, other), -kAccessDenied);
  EXPECT_EQ(List().OpenFile(name_, true, false, false, other), -kAccessDenied);
  EXPECT_EQ(List().DeleteFile(name_, true), -kAccessDenied);
  List().CloseFile(file, h);

  // Closed memory files keep their contents, found trimmed and ignoring case.
  EXPECT_TRUE(List().FileExists("  " + name_ + " ", true));
  const int h1 = List().OpenFile(" " + name_, true, false, false, other);
  ASSERT_GT(h1, 0);
  EXPECT_EQ(other, file);
  EXPECT_EQ(other->GetFileSize(), 3);
  // Shared opens may stack; an exclusive one may not join them.
  TAbstractFile* third = nullptr;
  const int h2 = List().OpenFile(name_, true, false, false, third);
  EXPECT_GT(h2, h1);
  EXPECT_EQ(List().OpenFile(name_, true, true, false, third), -kAccessDenied);
  List().CloseFile(other, h1);
  List().CloseFile(other, h2);

  EXPECT_EQ(List().DeleteFile(name_, true), 0);
  EXPECT_FALSE(List().FileExists(name_, true));
  EXPECT_EQ(List().DeleteFile(name_, true), -kTableNotFound);
}

TEST_F(MemoryFileListTest, NamesIgnoreCaseAndDeleteOnCloseRemoves) {
  TAbstractFile* file = nullptr;
  std::string upper = name_;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const int h = List().CreateFile(name_, true, true, file);
  EXPECT_TRUE(List().FileExists(upper, true));
  EXPECT_FALSE(List().FileExists(name_, false));  // disk names are another name space
  List().CloseFile(file, h);
  EXPECT_FALSE(List().FileExists(name_, true));
}

TEST_F(MemoryFileListTest, RenameKeepsContents) {
  TAbstractFile* file = nullptr;
  const int h = List().CreateFile(name_, true, false, file);
  file->Write(h, "xyz", 3);
  EXPECT_EQ(List().RenameFile(name_, name_ + "2", true), -kAccessDenied);
  List().CloseFile(file, h);
  ASSERT_EQ(List().RenameFile(name_, name_ + "2", true), 0);
  EXPECT_FALSE(List().FileExists(name_, true));
  TFileHandler handler(name_ + "2", true);
  handler.OpenFile();
  char got[3];
  handler.ReadAt(0, got, 3);
  EXPECT_EQ(std::string(got, 3), "xyz");
  handler.DeleteFile();
}

TEST_F(MemoryFileListTest, HandlerRaisesNamedErrors) {
  TFileHandler handler(name_, true);
  handler.SetTableName("timetrx");
  try {
    handler.OpenFile();
    FAIL() << "opened a missing file";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Code(), kTableNotFound);
    EXPECT_EQ(e.Context(), std::vector<std::string>{"timetrx"});
  }

  handler.CreateFile();
  EXPECT_TRUE(handler.IsOpen());
  handler.WriteAt(0, "hello", 5);
  EXPECT_EQ(handler.GetSize(), 5);
  EXPECT_EQ(handler.GetPos(), 5);
  char buffer[8] = {};
  try {
    handler.ReadAt(2, buffer, 8);
    FAIL() << "short read passed";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Code(), kReadError);
  }
  EXPECT_EQ(handler.ReadAt(2, buffer, 8, true), 3);
  EXPECT_EQ(std::string(buffer, 3), "llo");

  TFileHandler second(name_, true);
  try {
    second.OpenFile();
    FAIL() << "joined an exclusive open";
  } catch (const EEngineError& e) {
    EXPECT_EQ(e.Code(), kAccessDenied);
  }
  handler.CloseFile();
  second.OpenFile();
  EXPECT_EQ(second.GetSize(), 5);
  second.CloseFile();
}

TEST_F(DiskFileTest, PhysicalFilesRoundTripAndAreSeparateFromMemory) {
  const std::string path = PathOf("table.DAT");
  TFileHandler disk(path, false);
  disk.CreateFile();
  disk.WriteAt(0, "disk bytes", 10);
  disk.WriteAt(4, nullptr, 0);  // cut
  EXPECT_EQ(disk.GetSize(), 4);
  disk.CloseFile();
  EXPECT_EQ(fs::file_size(path), 4u);
  EXPECT_TRUE(TFileList::Instance().FileExists(path, false));
  EXPECT_FALSE(TFileList::Instance().FileExists(path, true));

  // Case differences name different disk files.
  EXPECT_FALSE(TFileList::Instance().FileExists(PathOf("TABLE.DAT"), false));

  TFileHandler again(path, false);
  again.OpenFile();
  char got[4];
  again.ReadAt(0, got, 4);
  EXPECT_EQ(std::string(got, 4), "disk");
  EXPECT_EQ(TFileList::Instance().DeleteFile(path, false), -kAccessDenied);
  again.DeleteFile();
  EXPECT_FALSE(fs::exists(path));

  TFileHandler missing(PathOf("none.DAT"), false);
  EXPECT_THROW(missing.OpenFile(), EEngineError);
}

TEST_F(DiskFileTest, CopyBetweenMemoryAndDisk) {
  const std::string path = PathOf("copy.bin");
  const std::string memName = "mem_copy_between";
  TFileHandler memory(memName, true);
  memory.CreateFile();
  memory.WriteAt(0, "payload", 7);
  memory.CloseFile();
  ASSERT_EQ(TFileList::Instance().CopyToFile(memName, true, path), 0);
  EXPECT_EQ(fs::file_size(path), 7u);
  ASSERT_EQ(TFileList::Instance().CopyFromFile(memName + "_back", true, path), 0);
  TFileHandler back(memName + "_back", true);
  back.OpenFile();
  char got[7];
  back.ReadAt(0, got, 7);
  EXPECT_EQ(std::string(got, 7), "payload");
  back.DeleteFile();
  memory.DeleteFile();
}

}  // namespace
}  // namespace horvane::engine
