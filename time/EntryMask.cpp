// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "time/EntryMask.h"

#include <stdexcept>

namespace horvane {

std::string_view EntryMaskFor(bool entryUnits, bool clock24) {
  if (entryUnits) return clock24 ? kMinutes24Mask : kMinutes12Mask;
  return clock24 ? kHundredths24Mask : kHundredths12Mask;
}

PictureMask::PictureMask(std::string_view picture) {
  std::size_t at = 0;
  root_ = ParseSequence(picture, at, "");
  if (at != picture.size()) {
    throw std::invalid_argument("unbalanced '" + std::string(1, picture[at]) + "' in picture mask");
  }
}

// Reads nodes from `at` until one of `stops` (left unread) or the end.
PictureMask::Sequence PictureMask::ParseSequence(std::string_view picture, std::size_t& at,
                                                 std::string_view stops) {
  Sequence sequence;
  while (at < picture.size()) {
    const char c = picture[at];
    if (stops.find(c) != std::string_view::npos || c == ']' || c == '}') break;
    ++at;
    Node node;
    if (c == '#') {
      node.kind = Node::Kind::kDigit;
    } else if (c == '[') {
      node.kind = Node::Kind::kOptional;
      node.parts.push_back(ParseSequence(picture, at, "]"));
      if (at >= picture.size() || picture[at] != ']') {
        throw std::invalid_argument("'[' without ']' in picture mask");
      }
      ++at;
    } else if (c == '{') {
      node.kind = Node::Kind::kChoice;
      while (true) {
        node.parts.push_back(ParseSequence(picture, at, ",}"));
        if (at >= picture.size() || (picture[at] != ',' && picture[at] != '}')) {
          throw std::invalid_argument("'{' without '}' in picture mask");
        }
        if (picture[at++] == '}') break;
      }
    } else {
      node.literal = c;
    }
    sequence.push_back(std::move(node));
  }
  return sequence;
}

// Every position the text can reach after `sequence`, starting from any of
// `from`. `consumedAll` turns true once some way through the mask has used up
// the whole text: since every part of a mask can always be completed, the
// text is then at least a prefix of a match.
PictureMask::Positions PictureMask::Advance(const Sequence& sequence, std::string_view text,
                                            Positions from, bool& consumedAll) {
  const std::size_t end = text.size();
  for (const Node& node : sequence) {
    Positions to(end + 1, 0);
    switch (node.kind) {
      case Node::Kind::kDigit:
      case Node::Kind::kLiteral:
        for (std::size_t p = 0; p < end; ++p) {
          if (!from[p]) continue;
          const char c = text[p];
          const bool fits =
              node.kind == Node::Kind::kDigit ? c >= '0' && c <= '9' : c == node.literal;
          if (fits) to[p + 1] = 1;
        }
        break;
      case Node::Kind::kOptional:
        to = from;
        [[fallthrough]];
      case Node::Kind::kChoice:
        for (const Sequence& part : node.parts) {
          const Positions reached = Advance(part, text, from, consumedAll);
          for (std::size_t p = 0; p <= end; ++p) to[p] = to[p] || reached[p];
        }
        break;
    }
    if (to[end]) consumedAll = true;
    from = std::move(to);
  }
  return from;
}

MaskMatch PictureMask::Match(std::string_view text) const {
  Positions start(text.size() + 1, 0);
  start[0] = 1;
  bool consumedAll = text.empty();
  const Positions reached = Advance(root_, text, std::move(start), consumedAll);
  if (reached[text.size()]) return MaskMatch::kComplete;
  return consumedAll ? MaskMatch::kPrefix : MaskMatch::kNone;
}

}  // namespace horvane
