// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/PayBoxes.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/FontMapping.h"
#include "app/PanelParts.h"

namespace horvane::app {
namespace {

QLineEdit* MakeBox(const char* name, const QString& label, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setAccessibleName(label);
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);
  box->setAlignment(Qt::AlignRight);
  box->setFont(DesignedFont("Courier New", 9));
  SetBase(box, Qt::yellow);
  return box;
}

}  // namespace

TPayBoxes::TPayBoxes(QWidget* parent) : QWidget(parent) {
  setObjectName("PayBoxes");
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(6);
  layout->setVerticalSpacing(8);
  int row = 0;
  const auto add = [&](const char* labelName, const QString& text, const char* boxName) {
    QLabel* label = MakeLabel(labelName, text, this);
    QLineEdit* box = MakeBox(boxName, QString(text).remove(u':'), this);
    layout->addWidget(label, row, 0);
    layout->addWidget(box, row, 1);
    ++row;
    return box;
  };
  regular_ = add("PayRegularLabel", QStringLiteral("Regular:"), "PayRegularEdit");
  overtime_ = add("PayOvertimeLabel", QStringLiteral("Overtime:"), "PayOvertimeEdit");
  breaks_ = add("PayBreaksLabel", QStringLiteral("Breaks:"), "PayBreaksEdit");
  gross_ = add("PayGrossLabel", QStringLiteral("Gross:"), "PayGrossEdit");
  batchGross_ = add("BatchGrossLabel", QStringLiteral("Batch Gross:"), "BatchGrossEdit");
}

void TPayBoxes::Show(const TPayTexts& texts) {
  regular_->setText(texts.Regular);
  overtime_->setText(texts.Overtime);
  breaks_->setText(texts.Breaks);
  gross_->setText(texts.Gross);
  batchGross_->setText(texts.BatchGross);
}

}  // namespace horvane::app
