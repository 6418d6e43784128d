// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The data module's few ways of moving table images and blob contents, on
// top of the engine's image and blob streams.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files/ReplaceFile.h"
#include "engine/public/EngineTable.h"
#include "engine/public/LargeBuffer.h"

namespace horvane {

// Writes the image of `table` (open) to `sink`; false when the sink refused
// a piece.
bool SaveTableImage(engine::TEngineTable& table, TFileSink& sink);

// Replaces the contents of `table` (open) with `image`. The engine checks
// an image before it installs it and refuses a damaged one with its error,
// leaving the table as it was.
void LoadTableImage(engine::TEngineTable& table, std::span<const std::uint8_t> image);

// Opens the document file at `path` for reading into `fd` (its size into
// `size`) without waiting on a pipe; empty when it is a regular file that
// could be opened, else why not ("it is not a regular file", the system's
// reason), with `fd` then -1.
std::string OpenDocumentFile(const std::string& path, int& fd, std::int64_t& size);
// The same, closing the file again: empty when the file can be read.
std::string DocumentFileProblem(const std::string& path);

// The same with the file at `path` as the image, read straight into the
// engine's image buffer: only as many bytes as the image's own lengths
// claim, and none when they claim more than the file holds (raising
// std::runtime_error). False, with the table unchanged, when the file
// cannot be opened or read, or is not a regular file.
bool LoadTableImageFromFile(engine::TEngineTable& table, const std::string& path);

// The same with the contents of the blob field `fieldName` of the current
// record of `source` as the image.
void LoadTableImageFromBlob(engine::TEngineTable& table, engine::TEngineTable& source,
                            const std::string& fieldName);

// Writes the image of `source` (open) into the blob field `fieldName` of the
// record `table` is editing.
void WriteTableImageToBlob(engine::TEngineTable& source, engine::TEngineTable& table,
                           const std::string& fieldName);

// The whole contents of a blob field of the current record as a block of
// their own (`size` bytes; null when empty), taken over from the blob rather
// than copied where the blob was opened for this alone.
engine::TLargeBuffer TakeBlobField(engine::TEngineTable& table, const std::string& fieldName,
                                   std::int64_t& size);

// The whole contents of a blob field of the current record.
std::string ReadBlobField(engine::TEngineTable& table, const std::string& fieldName);

// Replaces the contents of a blob field of the record `table` is editing.
void WriteBlobField(engine::TEngineTable& table, const std::string& fieldName,
                    std::string_view bytes);

}  // namespace horvane
