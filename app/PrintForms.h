// The report options dialog and the time card report. They exist from
// start-up like the other long-lived objects; the report is laid out and
// printed by the report engine.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPrinter>

namespace horvane::app {

// "Report Options".
class TPrintSelectionForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TPrintSelectionForm(QWidget* parent = nullptr);
};

// The time card report.
class TPrintForm final : public QObject {
  Q_OBJECT

 public:
  explicit TPrintForm(QObject* parent = nullptr);

  // The printer the report goes to, chosen with Printer Setup.
  QPrinter Printer;
};

}  // namespace horvane::app
