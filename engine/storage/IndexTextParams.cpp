// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The text-index parameters of a table: stop words and two character sets
// kept as a byte stream in the data pages of "Sys Text".
//
// Stream: stop word count (4), per word its length (4) and characters,
// then 32 (4) and the 32-byte set of space characters, then 32 (4) and the
// set of include characters. An item that would not end inside the 4083-byte
// data area of a page starts at the beginning of the next page of the chain.

#include <algorithm>
#include <cstring>

#include "engine/base/Bytes.h"
#include "engine/public/EngineError.h"
#include "engine/storage/IndexFile.h"

namespace horvane::engine {
namespace {

void AddRange(std::array<std::uint8_t, 32>& set, int first, int last) {
  for (int c = first; c <= last; ++c) set[c / 8] |= static_cast<std::uint8_t>(1u << (c % 8));
}

}  // namespace

TTextIndexParams GetDefaultTextIndexParams() {
  TTextIndexParams params;
  params.StopWords = {"A",   "AN",   "AND",  "BE",    "FOR",  "HOW", "IN",   "IS",
                      "IT",  "OF",   "ON",   "OR",    "THAT", "THE", "THIS", "TO",
                      "WAS", "WHAT", "WHEN", "WHICH", "WHY",  "WILL"};
  AddRange(params.SpaceChars, 1, 32);
  AddRange(params.SpaceChars, 42, 47);
  AddRange(params.SpaceChars, 58, 62);
  AddRange(params.SpaceChars, 92, 92);
  AddRange(params.SpaceChars, 96, 96);
  AddRange(params.IncludeChars, 48, 57);
  AddRange(params.IncludeChars, 65, 90);
  AddRange(params.IncludeChars, 95, 95);
  AddRange(params.IncludeChars, 97, 122);
  AddRange(params.IncludeChars, 128, 254);
  return params;
}

void TIndexFile::WriteTextIndexParams(const TTextIndexParams& params) {
  const int slot = kSysTextSlot;
  TPage* page = nullptr;
  const std::int32_t root = GetDataRootPageNumber(slot);
  if (root == 0) {
    page = GetNextFreePage(slot);
    page->SetType(ptData);
    SetDataRootPageNumber(slot, page->PageNumber());
  } else {
    page = GetPage(slot, root);
    if (page->Type() != ptData) {
      PutPage(page);
      Raise(kIndexPagesCorrupt);
    }
  }
  std::memset(page->Data(), 0, kPageDataSize);
  page->SetModified(true);
  int position = 0;
  std::int32_t pagesTaken = 1;

  // Moves to the next page of the chain (or a new one) when `size` bytes
  // would not end within the data area.
  const auto room = [&](int size) {
    if (position + size < kPageDataSize + 1) return;
    TPage* next = nullptr;
    if (page->RightPageNumber() != 0 && ++pagesTaken <= GetPhysicalPagesUsed()) {
      next = GetPage(slot, page->RightPageNumber());
      if (next->Type() != ptData) {
        PutPage(next);
        PutPage(page);
        Raise(kIndexPagesCorrupt);
      }
    } else {
      next = GetNextFreePage(slot);
      next->SetType(ptData);
      page->SetRightPageNumber(next->PageNumber());
    }
    PutPage(page);
    page = next;
    std::memset(page->Data(), 0, kPageDataSize);
    page->SetModified(true);
    position = 0;
  };
  const auto put = [&](const void* bytes, int size) {
    room(size);
    std::memcpy(page->Data() + position, bytes, static_cast<std::size_t>(size));
    position += size;
  };
  const auto putInt = [&](std::int32_t value) {
    std::uint8_t raw[4];
    StoreI32(raw, value);
    put(raw, 4);
  };

  putInt(static_cast<std::int32_t>(params.StopWords.size()));
  for (const std::string& word : params.StopWords) {
    const int length = static_cast<int>(std::min<std::size_t>(word.size(), kPageDataSize));
    putInt(length);
    if (length > 0) put(word.data(), length);
  }
  putInt(32);
  put(params.SpaceChars.data(), 32);
  putInt(32);
  put(params.IncludeChars.data(), 32);
  PutPage(page);
}

TTextIndexParams TIndexFile::ReadTextIndexParams() {
  const int slot = kSysTextSlot;
  const std::int32_t root = GetDataRootPageNumber(slot);
  if (root == 0) return GetDefaultTextIndexParams();
  TPage* page = GetPage(slot, root);
  int position = 0;
  std::int32_t pagesSeen = 1;
  const auto fail = [&]() {
    PutPage(page);
    Raise(kIndexPagesCorrupt);
  };
  if (page->Type() != ptData) fail();
  const auto get = [&](void* bytes, int size) {
    if (size < 0 || size > kPageDataSize) fail();
    if (position + size >= kPageDataSize + 1) {
      // A chain longer than the file means a cycle.
      if (page->RightPageNumber() == 0 || ++pagesSeen > GetPhysicalPagesUsed()) fail();
      TPage* next = GetPage(slot, page->RightPageNumber());
      PutPage(page);
      page = next;
      if (page->Type() != ptData) fail();
      position = 0;
    }
    std::memcpy(bytes, page->Data() + position, static_cast<std::size_t>(size));
    position += size;
  };
  const auto getInt = [&]() {
    std::uint8_t raw[4];
    get(raw, 4);
    return LoadI32(raw);
  };

  TTextIndexParams params;
  const std::int32_t count = getInt();
  if (count < 0) fail();
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t length = getInt();
    if (length < 0 || length > kPageDataSize) fail();
    std::string word(static_cast<std::size_t>(length), '\0');
    if (length > 0) get(word.data(), length);
    params.StopWords.push_back(std::move(word));
  }
  if (getInt() != 32) fail();
  get(params.SpaceChars.data(), 32);
  if (getInt() != 32) fail();
  get(params.IncludeChars.data(), 32);
  PutPage(page);
  return params;
}

}  // namespace horvane::engine
