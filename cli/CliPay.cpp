// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// pay: the payroll summary of a document.
#include <iomanip>

#include "cli/CliCommands.h"
#include "cli/CliSession.h"
#include "cli/CliText.h"
#include "data/PayBlob.h"
#include "data/PaySummary.h"
#include "exchange/DocumentExport.h"
#include "exchange/PayExport.h"

namespace horvane::cli {
namespace {

// Uses fixed columns: the employee left-aligned in 27, four durations right-aligned in 11 each,
// and four money columns in 14 each. A card without a rate ends after Breaks, with no blank money
// columns, and a batch with no cards prints only the headings and the gross.
void WriteText(const TBatchPay& batch, const TCurrentSettings& settings, std::ostream& out) {
  out << std::left << std::setw(27) << "Employee" << std::right;
  for (const char* column : {"Paid", "Regular", "Overtime", "Breaks"}) {
    out << std::setw(11) << column;
  }
  for (const char* column : {"Rate", "Regular Pay", "Overtime Pay", "Gross Pay"}) {
    out << std::setw(14) << column;
  }
  out << '\n';
  for (const TCardPay& card : batch.Cards) {
    out << PaddedColumn(exchange::Shown(card.Employee), 27);
    for (const std::int64_t ms : {card.PaidMs, card.RegularMs, card.OvertimeMs, card.BreakMs}) {
      // Each duration is shown in the document's own units, taken from its settings.
      out << std::setw(11) << DurationText(ms, settings);
    }
    if (card.RateCents) {
      for (const std::int64_t cents :
           {*card.RateCents, card.RegularCents, card.OvertimeCents, card.GrossCents}) {
        out << std::setw(14) << FormatMoneyCents(cents);
      }
    }
    out << '\n';
  }
  out << "Batch gross pay: " << FormatMoneyCents(batch.GrossCents) << '\n';
}

}  // namespace

// Loads the document, refuses it when its pay data had unreadable bytes, computes the summary
// once, and then writes it in the chosen format. Dispatch passes only "text", "csv" or "json"; any
// other value would print text.
int RunPay(const std::string& file, const std::string& format, std::ostream& out,
           std::ostream& err) {
  TCliSession session(err);
  // A failed load's own exit code is passed through, since the load has already reported the
  // problem to `err`.
  if (const int loaded = LoadForReading(session, file, err); loaded != kExitOk) return loaded;
  // The load has said so already; figures without the document's rates
  // would look like a payroll and be none.
  if (session.Pay.UnreadableBytes()) return kExitRefused;
  // The summary follows the document's employee list, card by card.
  const TBatchPay batch = ComputePaySummary(session.Dm, session.State.EmployeeList(), session.Pay);
  if (format == "json") {
    exchange::TJsonWriter json;
    exchange::WriteBatchPayJson(batch, json);
    out << json.Text() << '\n';
  } else if (format == "csv") {
    out << exchange::BatchPayCsv(batch);
  } else {
    WriteText(batch, session.Settings, out);
  }
  return kExitOk;
}

}  // namespace horvane::cli
