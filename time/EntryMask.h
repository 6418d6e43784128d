// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The picture masks of the start and stop edits, and a matcher for them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace horvane {

// Picture syntax: "#" is one digit; square brackets enclose an optional part;
// braces enclose alternatives separated by commas, of which exactly one is
// taken; any other character is a literal that must appear as it stands
// (case matters: the suffix is stored as upper-case "AM" or "PM").
inline constexpr std::string_view kMinutes24Mask = "#[#][:]##";
inline constexpr std::string_view kMinutes12Mask = "{####,#:##,##:##,###}[{AM,PM}]";
inline constexpr std::string_view kHundredths24Mask = "#[#][.]##";
inline constexpr std::string_view kHundredths12Mask = "{####,#.##,##.##,###}[{AM,PM}]";

// The mask of the time edits for the entry units (true: minutes) and clock.
std::string_view EntryMaskFor(bool entryUnits, bool clock24);

enum class MaskMatch {
  kNone,      // no way to extend the text into a match
  kPrefix,    // not a match yet, but more typing can complete it
  kComplete,  // a whole match (it may still be extendable, as 0830 by "AM")
};

// A parsed picture mask. It only guides typing: a text that does not
// complete the mask still reaches the time check, which has the last word.
class PictureMask {
 public:
  // Throws std::invalid_argument for an unbalanced "[", "]", "{" or "}".
  explicit PictureMask(std::string_view picture);

  MaskMatch Match(std::string_view text) const;

 private:
  struct Node;
  using Sequence = std::vector<Node>;
  struct Node {
    enum class Kind { kDigit, kLiteral, kOptional, kChoice };
    Kind kind = Kind::kLiteral;
    char literal = 0;
    // kOptional: one sequence; kChoice: one per alternative.
    std::vector<Sequence> parts;
  };
  // Positions in the text, one flag per offset 0..size.
  using Positions = std::vector<char>;

  static Sequence ParseSequence(std::string_view picture, std::size_t& at, std::string_view stops);
  static Positions Advance(const Sequence& sequence, std::string_view text, Positions from,
                           bool& consumedAll);

  Sequence root_;
};

}  // namespace horvane
