// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/PayBoxes.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/FontMapping.h"
#include "app/PanelParts.h"

namespace horvane::app {

// The labels and boxes are the panel's children; each call of `add` fills one row of the grid from
// `row` down, label in column 0, box in column 1, so five rows are used.
TPayBoxes::TPayBoxes(QWidget* panel, QGridLayout* layout, int row) : QObject(panel) {
  setObjectName("PayBoxes");
  const auto add = [&](const char* labelName, const QString& text, const char* boxName) {
    QLabel* label = MakeLabel(labelName, text, panel);
    auto* box = new QLineEdit(panel);
    box->setObjectName(boxName);
    // The accessible name is the caption without its colon: "Batch Gross:" gives "Batch Gross".
    box->setAccessibleName(QString(text).remove(u':'));
    box->setReadOnly(true);
    // Read-only and without focus, the boxes are skipped by Tab and only show what the window
    // works out.
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignRight);
    box->setFont(DesignedFont("Courier New", 9));
    SetBase(box, Qt::yellow);
    layout->addWidget(label, row, 0);
    layout->addWidget(box, row, 1);
    ++row;
    widgets_.push_back(label);
    widgets_.push_back(box);
    return box;
  };
  regular_ = add("PayRegularLabel", QStringLiteral("Regular:"), "PayRegularEdit");
  overtime_ = add("PayOvertimeLabel", QStringLiteral("Overtime:"), "PayOvertimeEdit");
  breaks_ = add("PayBreaksLabel", QStringLiteral("Breaks:"), "PayBreaksEdit");
  gross_ = add("PayGrossLabel", QStringLiteral("Gross:"), "PayGrossEdit");
  batchGross_ = add("BatchGrossLabel", QStringLiteral("Batch Gross:"), "BatchGrossEdit");
  // Hidden, they take no room: a window without rates looks as it always
  // did.
  SetVisible(false);
}

// Every box is set, empty texts included, so a Gross left empty for an employee without a rate
// clears the previous one.
void TPayBoxes::Show(const TPayTexts& texts) {
  regular_->setText(texts.Regular);
  overtime_->setText(texts.Overtime);
  breaks_->setText(texts.Breaks);
  gross_->setText(texts.Gross);
  batchGross_->setText(texts.BatchGross);
  SetVisible(true);
}

void TPayBoxes::Hide() {
  SetVisible(false);
}

// `widgets_` holds each label and box, ten in all, so one call shows or hides the whole group.
void TPayBoxes::SetVisible(bool on) {
  for (QWidget* widget : widgets_) widget->setVisible(on);
}

}  // namespace horvane::app
