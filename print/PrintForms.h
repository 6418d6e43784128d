// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The report options dialog and the time card report window. Both exist
// from start-up to the end of the program like the other long-lived
// objects, so what the user set for one report (title, check boxes, the
// printer) and the report's shading alternation carry over to the next.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPrinter>
#include <optional>
#include <string>

#include "data/DM.h"
#include "data/DocumentState.h"
#include "data/PayRules.h"
#include "print/TimeCardReport.h"
#include "settings/CurrentSettings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace horvane::app {

class TPrintForm;

// "Report Options": which employee (or all), a new page per employee,
// shading, and the title. OK runs the report over the lines chosen.
class TPrintSelectionForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TPrintSelectionForm(QWidget* parent = nullptr);

  QComboBox* EmployeeIDCombo = nullptr;
  QLineEdit* ReportTitle = nullptr;
  QCheckBox* SeparatePageCheckbox = nullptr;
  QCheckBox* NoShadingCheckbox = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* CancelButton = nullptr;

  // What the next showing works on; RunPrintReport sets it. `settings`
  // decide calculator mode here and everything settings decide in the
  // report; `pay`, when given, the report's pay lines and summary.
  void SetContext(TPrintForm* report, TDM* dm, const TDocumentState* state,
                  const TCurrentSettings* settings, const TPayData* pay = nullptr);

  void FormShow();
  void OKButtonClick();

  // The employee chosen: nothing for every employee (" ALL EMPLOYEES",
  // or typed text that matches no entry), else the stored ID.
  std::optional<std::string> SelectedEmployee() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TPrintForm* report_ = nullptr;
  TDM* dm_ = nullptr;
  const TDocumentState* state_ = nullptr;
  const TCurrentSettings* settings_ = nullptr;
  const TPayData* pay_ = nullptr;
};

// The time card report: the template, the printer chosen with Printer
// Setup, and the running of a report to the screen or the printer.
class TPrintForm final : public QObject {
  Q_OBJECT

 public:
  explicit TPrintForm(QObject* parent = nullptr);

  // The printer the report goes to, chosen with Printer Setup.
  QPrinter Printer;
  print::TTimeCardReport Report;

  // Asks where the report goes, a preview (the default) or the printer,
  // then lays it out over the lines of `employee` (stored text; nothing
  // for every line) under `settings`. Returns when the preview is closed or
  // the printing is over. `parent` owns the dialogs. `state` gives the Save
  // as PDF dialog its folder and proposed name, and with `pay` the
  // employee list the payroll summary runs over.
  void Run(TDM& dm, const std::optional<std::string>& employee, const TCurrentSettings& settings,
           QWidget* parent, const TDocumentState* state = nullptr, const TPayData* pay = nullptr);
};

}  // namespace horvane::app
