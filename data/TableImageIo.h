// The data module's few ways of moving table images and blob contents, on
// top of the engine's image and blob streams.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "data/ReplaceFile.h"
#include "engine/EngineTable.h"

namespace horvane {

// Writes the image of `table` (open) to `sink`; false when the sink refused
// a piece.
bool SaveTableImage(engine::TEngineTable& table, TFileSink& sink);

// Replaces the contents of `table` (open) with `image`.
void LoadTableImage(engine::TEngineTable& table, std::span<const std::uint8_t> image);

// Writes the image of `source` (open) into the blob field `fieldName` of the
// record `table` is editing.
void WriteTableImageToBlob(engine::TEngineTable& source, engine::TEngineTable& table,
                           const std::string& fieldName);

// The whole contents of a blob field of the current record.
std::string ReadBlobField(engine::TEngineTable& table, const std::string& fieldName);

// Replaces the contents of a blob field of the record `table` is editing.
void WriteBlobField(engine::TEngineTable& table, const std::string& fieldName,
                    std::string_view bytes);

// Checks a table image's layout before it is handed to the engine: every
// part's length must be non-negative and lie within the bytes at hand.
// `withBlobs` says whether the table has a blob part. Empty when sound,
// else what is wrong.
std::string CheckImageLayout(std::span<const std::uint8_t> image, bool withBlobs);

}  // namespace horvane
