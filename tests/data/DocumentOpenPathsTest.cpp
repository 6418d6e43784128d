// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// An open reads the document file part by part straight into the
// container's memory files, and the time cards from the container's blob
// blocks straight into the staging table's files. Both must be exactly
// what loading the same bytes through an image stream does: the same
// tables for a sound document, the same first error (code and text) for a
// damaged one, and the table left as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "DataFixture.h"
#include "data/DocumentReader.h"
#include "data/StreamTable.h"
#include "data/TableImageIo.h"
#include "engine/public/BlobStream.h"
#include "engine/public/ImageSource.h"
#include "engine/public/Stream.h"

namespace horvane::testing {
namespace {

namespace fs = std::filesystem;
using engine::TEngineTable;

// An image held in memory, offered at any place.
class TBytesSource final : public engine::TImageSource {
 public:
  explicit TBytesSource(const std::string& bytes) : bytes_(bytes) {}
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  bool ReadAt(std::int64_t offset, std::uint8_t* out, std::int64_t count) override {
    std::memcpy(out, bytes_.data() + offset, static_cast<std::size_t>(count));
    return true;
  }

 private:
  const std::string& bytes_;
};

std::string ImageOf(TEngineTable& table) {
  engine::TMemoryStream stream;
  table.SaveToStream(stream);
  const auto& bytes = stream.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// An image that empties the table stamps its data header with the clock
// (to the millisecond), so two ways run one after the other may differ
// there and nowhere else; an image installed carries its own stamp. The
// data part follows its 4-byte length; the stamp is the header's 8 bytes
// at 27.
std::string WithoutClockStamp(std::string image) {
  constexpr std::size_t stamp = 4 + 27;
  if (image.size() >= stamp + sizeof(double))
    image.replace(stamp, sizeof(double), sizeof(double), '\0');
  return image;
}

// What one way of loading did: the error's text, or the table's image.
struct TOutcome {
  std::optional<std::string> error;
  std::string image;

  bool operator==(const TOutcome&) const = default;
};

void PrintTo(const TOutcome& outcome, std::ostream* os) {
  *os << (outcome.error ? "error \"" + *outcome.error + "\"" : std::string("no error"))
      << ", an image of " << outcome.image.size() << " bytes";
}

template <typename Load>
TOutcome Outcome(TEngineTable& table, Load&& load) {
  TOutcome outcome;
  try {
    load();
  } catch (const std::exception& error) {
    outcome.error = error.what();
  }
  outcome.image = WithoutClockStamp(ImageOf(table));
  return outcome;
}

TEngineTable& OpenTable(TEngineTable& table, const std::string& name) {
  table.SetDatabaseName(std::string(kMemoryDatabase));
  table.SetTableName(name);
  table.Open();
  return table;
}

class DocumentOpenPathsTest : public TDataFixture {
 protected:
  void TearDown() override {
    for (const char* name : {"PathStream.DAT", "PathTrx.DAT"}) {
      DropMemoryTable(name);
    }
    TDataFixture::TearDown();
  }

  // Loads `bytes` as a document both ways and expects the same outcome at
  // each step: the container, then the time cards it carries. Each way
  // starts from the same table, its image put back byte for byte.
  void ExpectSameBothWays(const std::string& bytes) {
    CreateStreamTable("PathStream.DAT");
    TEngineTable container;
    OpenTable(container, "PathStream.DAT");
    const std::string empty = ImageOf(container);
    const auto reset = [](TEngineTable& table, const std::string& image) {
      engine::TMemoryStream stream(std::vector<std::uint8_t>(image.begin(), image.end()));
      table.LoadFromStream(stream);
    };
    const TOutcome outer = Outcome(container, [&] {
      TBytesSource source(bytes);
      container.LoadFromSource(source);
    });
    reset(container, empty);
    const TOutcome outerStream = Outcome(container, [&] { reset(container, bytes); });
    ASSERT_EQ(outer, outerStream);
    if (outer.error || container.IsEmpty()) return;

    container.First();
    TDM::CreateTimeCardTable("PathTrx.DAT");
    TEngineTable staging;
    OpenTable(staging, "PathTrx.DAT");
    const std::string emptyTrx = ImageOf(staging);
    const std::string field(kTrxBlobField);
    const TOutcome inner =
        Outcome(staging, [&] { staging.LoadFromBlob(container.FieldByName(field)); });
    reset(staging, emptyTrx);
    const TOutcome innerStream = Outcome(staging, [&] {
      engine::TEngineBlobStream blob(container.FieldByName(field), engine::bmRead);
      staging.LoadFromStream(blob);
    });
    EXPECT_EQ(inner, innerStream);
    // A refused image leaves the table as it was.
    if (inner.error) {
      EXPECT_TRUE(inner.image == WithoutClockStamp(emptyTrx));
    }
  }

  // A document of `lines` lines, as saved.
  std::string SavedDocument(int lines) {
    for (int i = 0; i < lines; ++i) {
      AddLine("EMP" + std::to_string(i % 7), "08:00", "16:30", 8.5 / 24);
    }
    const fs::path path = root_ / "paths.hvn";
    EXPECT_TRUE(SaveDocument(context_, path.string()));
    return ReadBytes(path);
  }
};

TEST_F(DocumentOpenPathsTest, SoundDocumentsLoadTheSameTablesBothWays) {
  // No line, a few, and enough for the time cards to take many blob blocks.
  for (const int lines : {0, 3, 1500}) {
    SCOPED_TRACE(lines);
    dm_.CloseTimeTables();
    dm_.OpenTimeTables();
    ExpectSameBothWays(SavedDocument(lines));
  }
}

// Every byte of a document changed in turn (at a stride, so that each part
// and many blob blocks are hit), and the document cut at many lengths.
TEST_F(DocumentOpenPathsTest, DamagedDocumentsFailAlikeBothWays) {
  const std::string good = SavedDocument(400);
  for (std::size_t at = 0; at < good.size(); at += 211) {
    for (const std::uint8_t change : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
      std::string bad = good;
      bad[at] = static_cast<char>(bad[at] ^ change);
      SCOPED_TRACE("byte " + std::to_string(at) + " ^ " + std::to_string(change));
      ExpectSameBothWays(bad);
    }
  }
  for (std::size_t length = 0; length < good.size(); length += 997) {
    SCOPED_TRACE("cut at " + std::to_string(length));
    ExpectSameBothWays(good.substr(0, length));
  }
}

TEST_F(DocumentOpenPathsTest, FuzzCorpusDocumentsFailAlikeBothWays) {
  // The program lives in <source>/build/<kind>/tests.
  const fs::path corpus =
      fs::read_symlink("/proc/self/exe").parent_path() / "../../../fuzz/corpus/document";
  ASSERT_TRUE(fs::is_directory(corpus));
  int documents = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    ExpectSameBothWays(ReadBytes(entry.path()));
    ++documents;
  }
  EXPECT_GT(documents, 0);
}

// A document opened and saved again carries the very bytes of the time
// cards it was opened from: the table's files come back byte for byte.
TEST_F(DocumentOpenPathsTest, OpenThenSaveGivesTheSameTimeCardBytes) {
  const std::string first = SavedDocument(1500);
  const fs::path again = root_ / "again.hvn";
  ASSERT_TRUE(LoadDocument(context_, (root_ / "paths.hvn").string()));
  ASSERT_TRUE(SaveDocument(context_, again.string()));
  const std::string second = ReadBytes(again);
  ASSERT_EQ(first.size(), second.size());
  // Only the container is made afresh by each save; its creation stamp is
  // all that may differ, never a byte of the time cards.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < first.size(); ++i) differing += first[i] != second[i];
  EXPECT_LE(differing, 8u);

  const auto trxImage = [&](const std::string& bytes) {
    CreateStreamTable("PathStream.DAT");
    TEngineTable container;
    OpenTable(container, "PathStream.DAT");
    TBytesSource source(bytes);
    container.LoadFromSource(source);
    container.First();
    return ReadBlobField(container, std::string(kTrxBlobField));
  };
  EXPECT_EQ(trxImage(first), trxImage(second));
}

}  // namespace
}  // namespace horvane::testing
