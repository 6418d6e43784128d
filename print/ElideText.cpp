// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/ElideText.h"

#include <vector>

namespace horvane::print {
namespace {

constexpr const char* kEllipsis = "\u2026";

// Where each character of a UTF-8 text begins, and its end.
std::vector<std::size_t> CharacterStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  starts.push_back(text.size());
  return starts;
}

std::string Elided(const std::string& text, std::size_t bytes) {
  std::string head = text.substr(0, bytes);
  while (!head.empty() && head.back() == ' ') head.pop_back();
  return head + kEllipsis;
}

}  // namespace

std::string ElideToWidth(const std::string& text, double room, const TTextMeasure& width) {
  if (width(text) <= room) return text;
  const std::vector<std::size_t> starts = CharacterStarts(text);
  // The most characters that fit with the ellipsis, found by halving: a
  // longer head is never narrower.
  std::size_t fits = 0;
  std::size_t tooMany = starts.size() - 1;
  while (tooMany - fits > 1) {
    const std::size_t middle = fits + (tooMany - fits) / 2;
    if (width(Elided(text, starts[middle])) <= room) {
      fits = middle;
    } else {
      tooMany = middle;
    }
  }
  return Elided(text, starts[fits]);
}

}  // namespace horvane::print
