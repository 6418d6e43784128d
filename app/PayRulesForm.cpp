// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/PayRulesForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "app/DialogButtons.h"
#include "app/ErrorDisplay.h"
#include "app/FontMapping.h"
#include "app/HintText.h"
#include "app/QtText.h"
#include "data/Prompt.h"
#include "shell/HelpRouter.h"
#include "shell/HelpTopics.h"

namespace horvane::app {
namespace {

// A line edit for one value: at most 12 characters and 80 pixels wide, with the given object and
// accessible names.
QLineEdit* MakeEdit(const char* name, const QString& accessibleName, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setAccessibleName(accessibleName);
  edit->setMaxLength(12);
  edit->setMaximumWidth(80);
  return edit;
}

// The accessible name is the label without its '&' mnemonic marker: "A shift &longer than" is read
// as "A shift longer than".
QCheckBox* MakeCheck(const char* name, const QString& text, QWidget* parent) {
  auto* check = new QCheckBox(text, parent);
  check->setObjectName(name);
  check->setAccessibleName(check->text().remove(u'&'));
  return check;
}

// The hours text the operator is offered when weekly overtime is turned on.
constexpr std::int32_t kProposedPeriodMinutes = 40 * 60;

}  // namespace

// The clock form takes hours of up to five digits and minutes 00 to 59, so "7:30" is 7 * 60 + 30 =
// 450. Empty, negative or other text answers nothing.
std::optional<std::int32_t> ParseRuleHours(const QString& typed) {
  const QString text = typed.trimmed();
  // Hours alone or with minutes; the bounds are the rules' own to check.
  static const QRegularExpression clock(QStringLiteral("^(\\d{1,5}):([0-5]\\d)$"));
  static const QRegularExpression decimal(QStringLiteral("^(\\d{1,5})(?:\\.(\\d{1,2}))?$"));
  if (const QRegularExpressionMatch match = clock.match(text); match.hasMatch()) {
    return match.captured(1).toInt() * 60 + match.captured(2).toInt();
  }
  if (const QRegularExpressionMatch match = decimal.match(text); match.hasMatch()) {
    // Hundredths of an hour make whole minutes only in steps of 0.05.
    const QString fraction = match.captured(2).leftJustified(2, u'0');
    // One fractional digit is padded to hundredths. "7.5" gives 50, and 50 * 60 = 3000 is a whole
    // 30 minutes, so 450; "7.33" gives 1980, which leaves 80, and is refused.
    const int hundredths = fraction.toInt();
    if (hundredths * 60 % 100 != 0) return std::nullopt;
    return match.captured(1).toInt() * 60 + hundredths * 60 / 100;
  }
  return std::nullopt;
}

// 480 gives "8", 450 gives "7:30" and 425 gives "7:05", with the minutes padded to two digits,
// which ParseRuleHours reads back as 425.
QString RuleHoursText(std::int32_t minutes) {
  if (minutes % 60 == 0) return QString::number(minutes / 60);
  return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

TPayRulesForm::TPayRulesForm(QWidget* parent) : QDialog(parent) {
  setObjectName("PayRulesForm");
  setWindowTitle(QStringLiteral("Pay Rules"));
  setModal(true);

  auto* layout = new QVBoxLayout(this);

  auto* note = new QLabel(
      QStringLiteral("Lines carry no dates, so these are the rules of a one-week pay period: "
                     "each line is one shift, and each employee's card is the week."),
      this);
  note->setObjectName("PayPeriodNote");
  note->setWordWrap(true);
  layout->addWidget(note);

  auto* breaks = new QGroupBox(QStringLiteral("  Unpaid Break  "), this);
  breaks->setObjectName("BreakGroup");
  auto* breakLayout = new QGridLayout(breaks);
  breakCheck_ = MakeCheck("BreakRuleCheck", QStringLiteral("A shift &longer than"), breaks);
  breakAfterEdit_ = MakeEdit("BreakAfterEdit", QStringLiteral("Break after hours"), breaks);
  breakMinutesEdit_ = MakeEdit("BreakMinutesEdit", QStringLiteral("Unpaid minutes"), breaks);
  SetHint(breakAfterEdit_, "Shift Length|Hours, such as 6, 5.5 or 5:30.");
  SetHint(breakMinutesEdit_, "Unpaid Minutes|Minutes of the shift that are not paid.");
  // The break check and its hours box share row 0, and the minutes box sits under the hours box in
  // row 1, so the two lines read as one sentence.
  breakLayout->addWidget(breakCheck_, 0, 0);
  breakLayout->addWidget(breakAfterEdit_, 0, 1);
  breakLayout->addWidget(new QLabel(QStringLiteral("hours has"), breaks), 0, 2);
  breakLayout->addWidget(breakMinutesEdit_, 1, 1);
  breakLayout->addWidget(new QLabel(QStringLiteral("unpaid minutes"), breaks), 1, 2);
  layout->addWidget(breaks);

  auto* overtime = new QGroupBox(QStringLiteral("  Overtime  "), this);
  overtime->setObjectName("OvertimeGroup");
  auto* overtimeLayout = new QGridLayout(overtime);
  dailyCheck_ = MakeCheck("DailyOvertimeCheck", QStringLiteral("&Daily: a shift's paid time above"),
                          overtime);
  dailyEdit_ = MakeEdit("DailyOvertimeEdit", QStringLiteral("Daily overtime hours"), overtime);
  SetHint(dailyEdit_, "Daily Overtime|Hours, such as 8, 7.5 or 7:30.");
  periodCheck_ = MakeCheck("PeriodOvertimeCheck",
                           QStringLiteral("&Weekly: a card's regular time above"), overtime);
  periodEdit_ = MakeEdit("PeriodOvertimeEdit", QStringLiteral("Weekly overtime hours"), overtime);
  SetHint(periodEdit_, "Weekly Overtime|Hours, such as 40.");
  multiplierEdit_ = MakeEdit("MultiplierEdit", QStringLiteral("Overtime multiplier"), overtime);
  SetHint(multiplierEdit_,
          "Overtime Multiplier|Overtime is paid at the rate times this, "
          "such as 1.5 or 2.");
  auto* multiplierLabel = new QLabel(QStringLiteral("Overtime pay &multiplier:"), overtime);
  // The buddy makes the label's Alt+M mnemonic put the focus in the multiplier box, which has no
  // check box of its own.
  multiplierLabel->setBuddy(multiplierEdit_);
  overtimeLayout->addWidget(dailyCheck_, 0, 0);
  overtimeLayout->addWidget(dailyEdit_, 0, 1);
  overtimeLayout->addWidget(new QLabel(QStringLiteral("hours"), overtime), 0, 2);
  overtimeLayout->addWidget(periodCheck_, 1, 0);
  overtimeLayout->addWidget(periodEdit_, 1, 1);
  overtimeLayout->addWidget(new QLabel(QStringLiteral("hours"), overtime), 1, 2);
  overtimeLayout->addWidget(multiplierLabel, 2, 0);
  overtimeLayout->addWidget(multiplierEdit_, 2, 1);
  layout->addWidget(overtime);

  const TDialogButtons buttons = MakeDialogButtons(this);
  okButton_ = buttons.Ok;
  cancelButton_ = buttons.Cancel;
  QPushButton* helpButton = buttons.Help;
  layout->addWidget(buttons.Box);

  // Each toggle re-enables the boxes, so that the boxes of a rule that is off cannot be typed
  // into.
  connect(breakCheck_, &QCheckBox::toggled, this, [this] { EnableEdits(); });
  connect(dailyCheck_, &QCheckBox::toggled, this, [this] { EnableEdits(); });
  connect(periodCheck_, &QCheckBox::toggled, this, [this](bool on) {
    // Turned on with nothing usable in the box, the usual working week is
    // proposed.
    if (on && !ParseRuleHours(periodEdit_->text())) {
      // The 40 hours of kProposedPeriodMinutes show as "40"; a usable value already in the box is
      // kept.
      periodEdit_->setText(RuleHoursText(kProposedPeriodMinutes));
    }
    EnableEdits();
  });
  connect(okButton_, &QPushButton::clicked, this, Handler(this, &TPayRulesForm::OKButtonClick));
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton, &QPushButton::clicked, this,
          [] { RunHandler([] { shell::ShowHelpTopic(shell::kHelpPay); }); });

  setMinimumWidth(420);
}

// Every box is filled, including those of a rule that is off, so that turning the rule on shows
// the values it came with.
void TPayRulesForm::ShowValues(const TPayRules& rules) {
  breakCheck_->setChecked(rules.BreakRule);
  breakAfterEdit_->setText(RuleHoursText(rules.BreakAfterMinutes));
  breakMinutesEdit_->setText(QString::number(rules.BreakUnpaidMinutes));
  dailyCheck_->setChecked(rules.DailyOvertime);
  dailyEdit_->setText(RuleHoursText(rules.DailyOvertimeMinutes));
  // The weekly box gets its text before its check is set, so the toggled handler sees the given
  // hours and proposes nothing over them.
  periodEdit_->setText(RuleHoursText(rules.PeriodOvertimeMinutes));
  periodCheck_->setChecked(rules.PeriodOvertime);
  multiplierEdit_->setText(FromUtf8(FormatMultiplier(rules.MultiplierThousandths)));
  // Called directly because setChecked emits toggled only when the state changes, and the boxes
  // must match the checks either way.
  EnableEdits();
}

// The multiplier box is left enabled here; only the three rule boxes follow their checks.
void TPayRulesForm::EnableEdits() {
  breakAfterEdit_->setEnabled(breakCheck_->isChecked());
  breakMinutesEdit_->setEnabled(breakCheck_->isChecked());
  dailyEdit_->setEnabled(dailyCheck_->isChecked());
  periodEdit_->setEnabled(periodCheck_->isChecked());
}

TPayRulesForm::TAnswer TPayRulesForm::Edit(const TPayRules& rules) {
  // answer_ is seeded with the given rules because DialogValues starts from it, which keeps the
  // stored values of rules left off.
  answer_ = rules;
  ShowValues(rules);
  breakCheck_->setFocus();
  if (exec() == QDialog::Accepted) return {answer_, true};
  return {rules, false};
}

std::optional<TPayRules> TPayRulesForm::DialogValues() {
  // A rule that is off keeps the values it came with: its boxes cannot be
  // typed into, and turning a rule off never asks for a fix. Each value is
  // checked as it is read, so that a refusal names the box at fault.
  TPayRules rules = answer_;
  rules.BreakRule = breakCheck_->isChecked();
  rules.DailyOvertime = dailyCheck_->isChecked();
  rules.PeriodOvertime = periodCheck_->isChecked();
  // Says what is wrong, then puts the focus on the box with its text selected, so the next
  // keystrokes replace it. Answering true lets a caller return the call as its refusal.
  const auto refused = [](QLineEdit* edit, const std::string& message) {
    ShowSystemMessage(message);
    edit->setFocus();
    edit->selectAll();
    return true;
  };
  // Checks the whole rules as read so far and pins any problem on the box just read.
  const auto outside = [&](QLineEdit* edit) {
    const std::string problem = PayRulesProblem(rules);
    return !problem.empty() && refused(edit, problem);
  };
  // Stores the parsed minutes into the given field before the range check, so PayRulesProblem sees
  // the new value.
  const auto hours = [&](QLineEdit* edit, std::int32_t& minutes, const char* what) {
    const std::optional<std::int32_t> read = ParseRuleHours(edit->text());
    if (!read) {
      return refused(edit,
                     std::string(what) + " must be a number of hours, such as 8, 7.5 or 7:30.");
    }
    minutes = *read;
    return outside(edit);
  };
  if (rules.BreakRule) {
    if (hours(breakAfterEdit_, rules.BreakAfterMinutes,
              "The shift length after which a break is unpaid")) {
      return std::nullopt;
    }
    bool read = false;
    // Text such as "" or "30.5" fails to convert; a negative number converts and is left to
    // PayRulesProblem.
    rules.BreakUnpaidMinutes = breakMinutesEdit_->text().trimmed().toInt(&read);
    if (!read) {
      refused(breakMinutesEdit_, "The unpaid break must be a whole number of minutes.");
      return std::nullopt;
    }
    if (outside(breakMinutesEdit_)) return std::nullopt;
  }
  // A rule that is off is not read at all, so its box may hold any text.
  if (rules.DailyOvertime &&
      hours(dailyEdit_, rules.DailyOvertimeMinutes, "The daily overtime threshold")) {
    return std::nullopt;
  }
  if (rules.PeriodOvertime &&
      hours(periodEdit_, rules.PeriodOvertimeMinutes, "The weekly overtime threshold")) {
    return std::nullopt;
  }
  std::string problem;
  // The multiplier has no check of its own and is read on every OK.
  const std::optional<std::int32_t> multiplier =
      ParseMultiplier(ToUtf8(multiplierEdit_->text().trimmed()), &problem);
  if (!multiplier) {
    refused(multiplierEdit_, problem);
    return std::nullopt;
  }
  rules.MultiplierThousandths = *multiplier;
  if (outside(multiplierEdit_)) return std::nullopt;
  return rules;
}

void TPayRulesForm::OKButtonClick() {
  // On failure, answer_ is left as it was and the dialog stays open with everything that was
  // typed.
  const std::optional<TPayRules> rules = DialogValues();
  if (!rules) return;
  answer_ = *rules;
  accept();
}

void TPayRulesForm::keyPressEvent(QKeyEvent* event) {
  // Only a bare Escape is taken here; all other keys, Enter included, go to QDialog's own
  // handling.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace horvane::app
