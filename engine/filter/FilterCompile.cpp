// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/filter/FilterCompile.h"

#include "engine/filter/ExpressionParser.h"
#include "engine/public/EngineError.h"

namespace horvane::engine {

// Only EFilterDetail is caught. Failures in the empty-text check, parsing, verification,
// normalisation or building become one engine error carrying the table name and the detail text.
// Any other exception type passes through unchanged.
std::unique_ptr<TFilter> CompileFilter(const std::string& text, const TFilterTable& table,
                                       bool caseInsensitive, bool noPartialCompare) {
  auto filter = std::make_unique<TFilter>();
  filter->Text = text;
  try {
    // Empty text is refused before a parser is created, with the filter context named in the
    // detail.
    if (text.empty()) RaiseFilterDetail(std::string(kFilterContext) + " is invalid");
    TExpressionParser parser;
    parser.SetExpression(text);
    filter->Expression = parser.ParseExpression1(pmAllowExtPredicates);
    VerifyFilter(filter->Expression, table);
    // The tree is normalised in place after verification, so the program is built from the
    // normalised form.
    NormalizeFilter(*filter->Expression);
    TFilterBuildOptions options;
    options.CaseInsensitive = caseInsensitive;
    options.NoPartialCompare = noPartialCompare;
    filter->Program.Build(*filter->Expression, table, options);
  } catch (const EFilterDetail& detail) {
    RaiseEngineError(kFilterError, {table.TableName, detail.what()});
  }
  return filter;
}

}  // namespace horvane::engine
