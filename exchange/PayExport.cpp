// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/PayExport.h"

#include "exchange/Csv.h"
#include "exchange/DocumentExport.h"

namespace horvane::exchange {

// The four times are always written. The money members appear only when RateCents holds a value,
// so a rate of zero cents still writes them.
void WriteCardPayMembers(const TCardPay& card, TJsonWriter& json) {
  json.Key("paid_ms").Int(card.PaidMs);
  json.Key("regular_ms").Int(card.RegularMs);
  json.Key("overtime_ms").Int(card.OvertimeMs);
  json.Key("break_ms").Int(card.BreakMs);
  if (!card.RateCents) return;
  json.Key("rate_cents").Int(*card.RateCents);
  json.Key("regular_cents").Int(card.RegularCents);
  json.Key("overtime_cents").Int(card.OvertimeCents);
  json.Key("gross_cents").Int(card.GrossCents);
}

// Each card's object starts with its employee, then its members; the batch's gross follows the
// array.
void WriteBatchPayJson(const TBatchPay& batch, TJsonWriter& json) {
  json.BeginObject();
  json.Key("employees").BeginArray();
  for (const TCardPay& card : batch.Cards) {
    json.BeginObject();
    json.Key("employee").String(Shown(card.Employee));
    WriteCardPayMembers(card, json);
    json.EndObject();
  }
  json.EndArray();
  json.Key("gross_cents").Int(batch.GrossCents);
  json.EndObject();
}

// The whole CSV is built in memory and returned as one string.
std::string BatchPayCsv(const TBatchPay& batch) {
  std::string text = CsvRecord({"Employee", "Paid Hours", "Regular Hours", "Overtime Hours",
                                "Break Hours", "Rate", "Regular Pay", "Overtime Pay", "Gross Pay"});
  // A card without a rate gets empty money cells, not zero amounts.
  const auto money = [](const TCardPay& card, std::int64_t cents) {
    return card.RateCents ? FormatMoneyCents(cents) : std::string();
  };
  for (const TCardPay& card : batch.Cards) {
    text += CsvRecord({Shown(card.Employee), HoursText(card.PaidMs), HoursText(card.RegularMs),
                       HoursText(card.OvertimeMs), HoursText(card.BreakMs),
                       money(card, card.RateCents.value_or(0)), money(card, card.RegularCents),
                       money(card, card.OvertimeCents), money(card, card.GrossCents)});
  }
  // The Batch row leaves Rate, Regular Pay and Overtime Pay empty and fills only Gross Pay.
  text += CsvRecord({"Batch", HoursText(batch.PaidMs), HoursText(batch.RegularMs),
                     HoursText(batch.OvertimeMs), HoursText(batch.BreakMs), "", "", "",
                     FormatMoneyCents(batch.GrossCents)});
  return text;
}

}  // namespace horvane::exchange
