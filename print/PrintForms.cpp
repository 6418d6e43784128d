// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "print/PrintForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>

#include "engine/public/TextCodec.h"
#include "print/PrintRun.h"
#include "print/ReportLines.h"

namespace horvane::app {
namespace {

// Stored text is Windows-1252, and the widgets show it converted to UTF-8. Every item text and the
// validator's rewritten input go through here.
QString Shown(const std::string& stored) {
  return QString::fromUtf8(engine::Windows1252ToUtf8(stored));
}

// Upper case as the documents keep IDs; a character they cannot store is
// refused as it is typed.
class TUpperCaseValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  // When the conversion answers true the input is Invalid, so the edit refuses the change and
  // keeps its previous text. Otherwise the input is rewritten in place to the upper-cased stored
  // ID, shown back as UTF-8, and is Acceptable. The cursor position argument is left untouched.
  State validate(QString& input, int&) const override {
    std::string stored;
    if (engine::Utf8ToWindows1252(input.toStdString(), stored)) return Invalid;
    input = Shown(UpperCaseId(stored));
    return Acceptable;
  }
};

// The list's clear key (Ctrl+Delete) empties it.
class TClearKeyFilter final : public QObject {
 public:
  using QObject::QObject;
  // The filter is installed on the combo's line edit, so the watched object's parent is the combo
  // itself. Only Delete with exactly the Control modifier matches, so Ctrl+Shift+Delete passes on.
  // Returning true consumes the key, so the line edit does not also delete a character. Every
  // other event goes to the default handling.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
        if (auto* combo = qobject_cast<QComboBox*>(watched->parent())) {
          combo->setCurrentIndex(-1);
          combo->clearEditText();
          return true;
        }
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

// A fixed pixel size keeps the edits the same size in pixels at any screen resolution. The style
// hint lets Qt pick another monospaced face when Courier New is absent.
QFont FixedFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(12);
  return font;
}

}  // namespace

TPrintSelectionForm::TPrintSelectionForm(QWidget* parent) : QDialog(parent) {
  setObjectName("PrintSelectionForm");
  setWindowTitle(QStringLiteral("Report Options"));
  setModal(true);

  EmployeeIDCombo = new QComboBox(this);
  EmployeeIDCombo->setObjectName("EmployeeIDCombo");
  EmployeeIDCombo->setEditable(true);
  // With NoInsert, typed text never becomes a new list entry, and SelectedEmployee treats text
  // matching no entry as every employee.
  EmployeeIDCombo->setInsertPolicy(QComboBox::NoInsert);
  EmployeeIDCombo->setMaxVisibleItems(8);
  EmployeeIDCombo->setFont(FixedFont());
  EmployeeIDCombo->setValidator(new TUpperCaseValidator(EmployeeIDCombo));
  // Inline completion ignores case while the validator upper-cases what is typed, so a lower-case
  // prefix still completes to a stored ID.
  EmployeeIDCombo->completer()->setCompletionMode(QCompleter::InlineCompletion);
  EmployeeIDCombo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  // The filter is parented to the line edit, so it is deleted with it.
  EmployeeIDCombo->lineEdit()->installEventFilter(new TClearKeyFilter(EmployeeIDCombo->lineEdit()));
  EmployeeIDCombo->setToolTip(QStringLiteral("Employee ID"));
  EmployeeIDCombo->setStatusTip(QStringLiteral("Enter the employee name or ID."));
  EmployeeIDCombo->setAccessibleName(QStringLiteral("Employee:"));
  EmployeeIDCombo->setMinimumContentsLength(25);

  ReportTitle = new QLineEdit(QStringLiteral("Horvane"), this);
  ReportTitle->setObjectName("ReportTitle");
  ReportTitle->setFont(FixedFont());
  ReportTitle->setAccessibleName(QStringLiteral("Report Title:"));

  SeparatePageCheckbox =
      new QCheckBox(QStringLiteral("Print Each Employee on Separate Page"), this);
  SeparatePageCheckbox->setObjectName("SeparatePageCheckbox");
  NoShadingCheckbox = new QCheckBox(QStringLiteral("Do Not Shade Lines for Readability"), this);
  NoShadingCheckbox->setObjectName("NoShadingCheckbox");

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OKButton = buttons->button(QDialogButtonBox::Ok);
  OKButton->setObjectName("OKButton");
  CancelButton = buttons->button(QDialogButtonBox::Cancel);
  CancelButton->setObjectName("CancelButton");
  // OK runs the report before accepting. Cancel rejects directly and leaves the report's settings
  // untouched.
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* form = new QFormLayout;
  auto* employeeLabel = new QLabel(QStringLiteral("Employee:"), this);
  employeeLabel->setBuddy(EmployeeIDCombo);
  auto* titleLabel = new QLabel(QStringLiteral("Report Title:"), this);
  titleLabel->setBuddy(ReportTitle);
  form->addRow(employeeLabel, EmployeeIDCombo);
  form->addRow(titleLabel, ReportTitle);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(SeparatePageCheckbox);
  layout->addWidget(NoShadingCheckbox);
  layout->addWidget(buttons);
}

void TPrintSelectionForm::SetContext(TPrintForm* report, TDM* dm, const TDocumentState* state,
                                     const TCurrentSettings* settings, const TPayData* pay) {
  report_ = report;
  pay_ = pay;
  dm_ = dm;
  state_ = state;
  settings_ = settings;
}

// The dialog is centred on the screen's available area after the base class shows it. FormShow
// then refills it, so each showing starts from the current document's employee list.
void TPrintSelectionForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  FormShow();
}

void TPrintSelectionForm::FormShow() {
  // The list and the title keep their designed face whatever font walks
  // of the main window may have reached them.
  for (QWidget* edit :
       {static_cast<QWidget*>(EmployeeIDCombo), static_cast<QWidget*>(EmployeeIDCombo->lineEdit()),
        static_cast<QWidget*>(ReportTitle)}) {
    // A default QPalette also drops any colours that reached these edits the same way.
    edit->setFont(FixedFont());
    edit->setPalette(QPalette());
  }
  std::vector<std::string> entries;
  // Without a document state, the list holds only the all-employees entry.
  if (state_ != nullptr) entries = state_->EmployeeList();
  entries.emplace_back(print::kAllEmployees);
  // Sorted as stored text: the blank puts " ALL EMPLOYEES" first.
  std::sort(entries.begin(), entries.end());
  EmployeeIDCombo->clear();
  for (const std::string& entry : entries) {
    // The shown text is UTF-8, and the stored bytes ride along as item data, which
    // SelectedEmployee reads back.
    EmployeeIDCombo->addItem(Shown(entry), QByteArray::fromStdString(entry));
  }
  // Index 0 is the first sorted entry: the all-employees one, unless something sorts ahead of its
  // leading blank.
  EmployeeIDCombo->setCurrentIndex(0);
  // Calculator mode locks the list and the page-per-employee box, and OKButtonClick then ignores
  // the list.
  const bool calculator = settings_ != nullptr && settings_->CalculatorMode;
  EmployeeIDCombo->setEnabled(!calculator);
  SeparatePageCheckbox->setEnabled(!calculator);
  // Putting focus on OK lets Enter run the report at once.
  OKButton->setFocus();
}

std::optional<std::string> TPrintSelectionForm::SelectedEmployee() const {
  // Only an exact, case-sensitive match of the edit text counts. findText gives -1 for text that
  // matches no entry, and both -1 and index 0 mean every employee.
  const int index = EmployeeIDCombo->findText(EmployeeIDCombo->currentText(),
                                              Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index <= 0) return std::nullopt;
  // The item data, not the shown text, holds the stored ID. The next check catches the
  // all-employees entry when another entry sorted ahead of it.
  const std::string id = EmployeeIDCombo->itemData(index).toByteArray().toStdString();
  if (id == print::kAllEmployees) return std::nullopt;
  return id;
}

void TPrintSelectionForm::OKButtonClick() {
  // Without the context from SetContext nothing runs, but the dialog is still accepted.
  if (report_ != nullptr && dm_ != nullptr && settings_ != nullptr) {
    // In calculator mode the list is out of use and every line prints.
    const std::optional<std::string> employee =
        EmployeeIDCombo->isEnabled() ? SelectedEmployee() : std::nullopt;
    // Report lives in the long-lived TPrintForm, so these options, and whatever else Report holds,
    // carry into the next run.
    print::TTimeCardReport& report = report_->Report;
    report.Title = ReportTitle->text().toStdString();
    report.SeparatePages = SeparatePageCheckbox->isChecked();
    report.NoShading = NoShadingCheckbox->isChecked();
    // The pay date text is refreshed only when a document state is given; otherwise the previous
    // run's text stays.
    if (state_ != nullptr) report.PayDateText = print::PayDateText(state_->PayDate);
    // Run returns only after the preview is closed or printing is over, so this dialog stays open
    // behind it until then.
    report_->Run(*dm_, employee, *settings_, this, state_, pay_);
  }
  // accept ends the exec in RunPrintReport.
  accept();
}

}  // namespace horvane::app
