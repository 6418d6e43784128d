// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/public/Collation.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <numeric>
#include <utility>
#include <vector>

namespace horvane::engine {
namespace {

constexpr std::array<std::uint8_t, 256> BuildUpperTable() {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<std::uint8_t>(c);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<std::uint8_t>(c - 0x20);
  for (int c = 0xE0; c <= 0xFE; ++c) {
    if (c != 0xF7) table[c] = static_cast<std::uint8_t>(c - 0x20);
  }
  table[0x9A] = 0x8A;  // s caron
  table[0x9C] = 0x8C;  // oe ligature
  table[0x9E] = 0x8E;  // z caron
  table[0xFF] = 0x9F;  // y diaeresis
  return table;
}

// The letter an accented Windows-1252 letter is written on, keeping its case.
// Used only for the fallback order of non-zero language IDs.
constexpr std::array<std::uint8_t, 256> BuildBaseTable() {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<std::uint8_t>(c);
  struct TRun {
    int first;
    int last;
    char base;
  };
  constexpr TRun runs[] = {
      {0xC0, 0xC5, 'A'}, {0xC7, 0xC7, 'C'}, {0xC8, 0xCB, 'E'}, {0xCC, 0xCF, 'I'}, {0xD1, 0xD1, 'N'},
      {0xD2, 0xD6, 'O'}, {0xD8, 0xD8, 'O'}, {0xD9, 0xDC, 'U'}, {0xDD, 0xDD, 'Y'}, {0xE0, 0xE5, 'a'},
      {0xE7, 0xE7, 'c'}, {0xE8, 0xEB, 'e'}, {0xEC, 0xEF, 'i'}, {0xF1, 0xF1, 'n'}, {0xF2, 0xF6, 'o'},
      {0xF8, 0xF8, 'o'}, {0xF9, 0xFC, 'u'}, {0xFD, 0xFD, 'y'}, {0xFF, 0xFF, 'y'}, {0x8A, 0x8A, 'S'},
      {0x9A, 0x9A, 's'}, {0x8E, 0x8E, 'Z'}, {0x9E, 0x9E, 'z'}, {0x9F, 0x9F, 'Y'},
  };
  for (const TRun& run : runs) {
    for (int c = run.first; c <= run.last; ++c) table[c] = static_cast<std::uint8_t>(run.base);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kUpper = BuildUpperTable();
constexpr std::array<std::uint8_t, 256> kBase = BuildBaseTable();

int Sign(int difference) {
  return (difference > 0) - (difference < 0);
}

std::uint8_t ByteAt(std::span<const std::uint8_t> text, std::size_t i) {
  return i < text.size() ? text[i] : 0;
}

// The fallback weight of a character for non-zero language IDs.
std::uint8_t LocaleWeight(std::uint8_t c, bool caseInsensitive) {
  return kBase[caseInsensitive ? kUpper[c] : c];
}

// Process-wide cache of character maps, one per (language, sort) pair.
class TLanguageCharMapsList {
 public:
  TCharMap Find(std::uint16_t languageId, std::uint16_t sortId) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, map] : maps_) {
      if (key.first == languageId && key.second == sortId) return map;
    }
    maps_.emplace_back(std::make_pair(languageId, sortId), Build(languageId, sortId));
    return maps_.back().second;
  }

 private:
  static TCharMap Build(std::uint16_t languageId, std::uint16_t sortId) {
    TCharMap map{};
    std::iota(map.begin(), map.end(), std::uint8_t{0});
    if (languageId != 0) {
      std::stable_sort(map.begin(), map.end(), [&](std::uint8_t a, std::uint8_t b) {
        return OSCompareCharNoAccent(languageId, sortId, a, b) < 0;
      });
    }
    return map;
  }

  std::mutex mutex_;
  std::vector<std::pair<std::pair<std::uint16_t, std::uint16_t>, TCharMap>> maps_;
};

TLanguageCharMapsList& CharMapsList() {
  static TLanguageCharMapsList list;
  return list;
}

}  // namespace

bool LanguageAvailable(std::uint16_t languageId, std::uint16_t /*sortId*/) {
  return languageId == 0;
}

std::uint8_t UpperChar1252(std::uint8_t c) {
  return kUpper[c];
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (kUpper[static_cast<std::uint8_t>(a[i])] != kUpper[static_cast<std::uint8_t>(b[i])]) {
      return false;
    }
  }
  return true;
}

std::string NameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(kUpper[static_cast<std::uint8_t>(c)]);
  return key;
}

void OSUpperString(std::uint16_t /*languageId*/, std::uint16_t /*sortId*/,
                   std::span<std::uint8_t> text) {
  // The fallback for other languages upper-cases by the same table, which is
  // what their accent-ignoring order expects.
  for (std::uint8_t& c : text) {
    if (c == 0) break;
    c = kUpper[c];
  }
}

namespace {

// The comparison of language ID 0 over the bytes both spans hold: each
// byte is looked up only where the two differ, since equal bytes fold
// equal. Answers the order, or 0 with `done` false when the caller must go
// on from `common` (the shorter span ended first).
template <bool kFold>
int CompareHeldBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t common,
                     bool toTerminator, bool& done) {
  // Eight bytes at a time while they are equal: equal words holding a
  // terminator end the comparison, since all before it was equal too. The
  // word that differs is settled byte by byte below.
  constexpr std::uint64_t kLow = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  const auto holdsZero = [](std::uint64_t word) { return ((word - kLow) & ~word & kHigh) != 0; };
  const auto equalWords = [&](std::size_t at) {
    std::uint64_t wordA = 0;
    std::uint64_t wordB = 0;
    std::memcpy(&wordA, a + at, 8);
    std::memcpy(&wordB, b + at, 8);
    if (wordA != wordB) return false;
    if (toTerminator && holdsZero(wordA)) done = true;
    return true;
  };
  std::size_t i = 0;
  for (; i + 8 <= common; i += 8) {
    if (!equalWords(i)) break;
    if (done) return 0;
  }
  // Fewer than eight bytes left: the word that ends with them, whose bytes
  // before `i` are known equal and free of the terminator.
  if (i < common && common - i < 8 && common >= 8 && equalWords(common - 8)) {
    if (done) return 0;
    i = common;
  }
  for (; i < common; ++i) {
    std::uint8_t ca = a[i];
    std::uint8_t cb = b[i];
    if (ca != cb) {
      if constexpr (kFold) {
        ca = kUpper[ca];
        cb = kUpper[cb];
        // Only zero folds to zero, so a folded match is never the end.
        if (ca == cb) continue;
      }
      done = true;
      return ca < cb ? -1 : 1;
    }
    if (toTerminator && ca == 0) {
      done = true;
      return 0;
    }
  }
  return 0;
}

}  // namespace

int OSCompareStrings(std::uint16_t languageId, std::uint16_t /*sortId*/,
                     std::span<const std::uint8_t> a, bool caseInsensitive, std::size_t count,
                     std::span<const std::uint8_t> b) {
  const bool toTerminator = count == 0;
  const std::size_t limit = toTerminator ? std::max(a.size(), b.size()) + 1 : count;
  std::size_t i = 0;
  if (languageId == 0) {
    // Names and IDs compared in a walk or a filter: the bytes both sides
    // hold, without the checks per byte of the general loop below.
    const std::size_t common = std::min({a.size(), b.size(), limit});
    bool done = false;
    const int order = caseInsensitive
                          ? CompareHeldBytes<true>(a.data(), b.data(), common, toTerminator, done)
                          : CompareHeldBytes<false>(a.data(), b.data(), common, toTerminator, done);
    if (done) return order;
    i = common;
  }
  for (; i < limit; ++i) {
    std::uint8_t ca = ByteAt(a, i);
    std::uint8_t cb = ByteAt(b, i);
    if (languageId != 0) {
      ca = LocaleWeight(ca, caseInsensitive);
      cb = LocaleWeight(cb, caseInsensitive);
    } else if (caseInsensitive) {
      ca = kUpper[ca];
      cb = kUpper[cb];
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    if (toTerminator && ca == 0) break;
  }
  return 0;
}

int OSCompareChar(std::uint16_t languageId, std::uint16_t /*sortId*/, std::uint8_t a,
                  std::uint8_t b, bool caseInsensitive) {
  if (languageId != 0) {
    return Sign(int{LocaleWeight(a, caseInsensitive)} - int{LocaleWeight(b, caseInsensitive)});
  }
  if (caseInsensitive) {
    a = kUpper[a];
    b = kUpper[b];
  }
  return Sign(int{a} - int{b});
}

int OSCompareCharNoAccent(std::uint16_t /*languageId*/, std::uint16_t /*sortId*/, std::uint8_t a,
                          std::uint8_t b) {
  return Sign(int{kBase[a]} - int{kBase[b]});
}

int CompareChar(std::uint16_t languageId, std::uint16_t sortId, std::uint8_t a, std::uint8_t b,
                bool caseInsensitive) {
  return OSCompareChar(languageId, sortId, a, b, caseInsensitive);
}

TCharMap GetLanguageCharMap(std::uint16_t languageId, std::uint16_t sortId) {
  return CharMapsList().Find(languageId, sortId);
}

std::size_t GetCharMapPos(const TCharMap& map, std::uint8_t c) {
  return static_cast<std::size_t>(std::find(map.begin(), map.end(), c) - map.begin());
}

std::uint8_t GetPriorChar(const TCharMap& map, std::uint8_t c) {
  std::size_t pos = GetCharMapPos(map, c);
  return pos == 0 || pos >= map.size() ? c : map[pos - 1];
}

std::uint8_t GetNextChar(const TCharMap& map, std::uint8_t c) {
  std::size_t pos = GetCharMapPos(map, c);
  return pos + 1 >= map.size() ? c : map[pos + 1];
}

bool EqualToFirstChar(const TCharMap& map, std::uint8_t c) {
  return map.front() == c;
}

bool EqualToLastChar(const TCharMap& map, std::uint8_t c) {
  return map.back() == c;
}

}  // namespace horvane::engine
