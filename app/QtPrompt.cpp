// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/QtPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "app/QtText.h"
#include "app/TitleWidth.h"

namespace horvane::app {
namespace {

QMessageBox::Icon IconOf(TMsgIcon icon) {
  switch (icon) {
    case TMsgIcon::Stop:
      return QMessageBox::Critical;
    case TMsgIcon::Information:
      return QMessageBox::Information;
    case TMsgIcon::Warning:
      return QMessageBox::Warning;
    case TMsgIcon::Question:
      return QMessageBox::Question;
    case TMsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QStringList NameFiltersOf(const std::string& filter) {
  // Pairs of label and pattern; Qt reads the patterns from the label.
  const QStringList parts = FromUtf8(filter).split(u'|');
  QStringList names;
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    if (!parts[i].isEmpty()) names << parts[i];
  }
  return names;
}

QWidget* TQtPrompt::Parent() const {
  if (parent_) return parent_;
  return QApplication::activeWindow();
}

TMsgResult TQtPrompt::ShowMessageBox(const TMessageBox& box) {
  QMessageBox message(IconOf(box.icon), FromUtf8(box.caption), FromUtf8(box.text),
                      QMessageBox::NoButton, Parent());
  if (box.buttons != TMsgButtons::Ok) {
    QPushButton* yes = message.addButton(QMessageBox::Yes);
    QPushButton* no = message.addButton(QMessageBox::No);
    // Escape and the close button give the box's safest answer: Cancel
    // where the box offers it, else No.
    QPushButton* cancel =
        box.buttons == TMsgButtons::YesNoCancel ? message.addButton(QMessageBox::Cancel) : nullptr;
    QPushButton* escape = cancel ? cancel : no;
    message.setEscapeButton(escape);
    KeepTitleWhole(message);
    switch (box.defaultButton) {
      case TMsgResult::Yes:
        message.setDefaultButton(yes);
        break;
      case TMsgResult::Cancel:
        message.setDefaultButton(escape);
        break;
      default:
        message.setDefaultButton(no);
        break;
    }
    message.exec();
    const QAbstractButton* clicked = message.clickedButton();
    if (clicked == yes) return TMsgResult::Yes;
    if (clicked == no) return TMsgResult::No;
    // Cancel, Escape, the close button, or the box closed by other means.
    return cancel ? TMsgResult::Cancel : TMsgResult::No;
  }
  message.addButton(QMessageBox::Ok);
  KeepTitleWhole(message);
  message.exec();
  return TMsgResult::Ok;
}

TFileDialogResult TQtPrompt::RunFileDialog(const TFileDialog& dialog, bool save) {
  // Qt's own dialog, the same on every desktop, so that what the operator
  // sees is what the tests drive.
  QFileDialog fileDialog(Parent(), FromUtf8(dialog.title), FromUtf8(dialog.initialFolder));
  fileDialog.setOption(QFileDialog::DontUseNativeDialog, true);
  fileDialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  fileDialog.setFileMode(save || !dialog.mustExist ? QFileDialog::AnyFile
                                                   : QFileDialog::ExistingFile);
  fileDialog.setOption(QFileDialog::DontConfirmOverwrite, !dialog.confirmOverwrite);
  fileDialog.setNameFilters(NameFiltersOf(dialog.filter));
  fileDialog.setDefaultSuffix(FromUtf8(dialog.defaultExtension));
  if (!dialog.proposedName.empty()) fileDialog.selectFile(FromUtf8(dialog.proposedName));
  // The operator types a name (or a whole path) and presses Enter.
  if (auto* name = fileDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setFocus();
  if (fileDialog.exec() == QDialog::Accepted && !fileDialog.selectedFiles().isEmpty()) {
    return {true, ToUtf8(fileDialog.selectedFiles().constFirst())};
  }
  return {false, dialog.proposedName};
}

TFileDialogResult TQtPrompt::AskSaveFile(const TFileDialog& dialog) {
  return RunFileDialog(dialog, true);
}

TFileDialogResult TQtPrompt::AskOpenFile(const TFileDialog& dialog) {
  return RunFileDialog(dialog, false);
}

void TQtPrompt::Beep() {
  QApplication::beep();
}

}  // namespace horvane::app
