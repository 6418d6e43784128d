/*
 * Constructors that name the report options dialog and the report object, and make the dialog a
 * titled modal window.
 */
#include "app/PrintForms.h"

namespace horvane::app {

TPrintSelectionForm::TPrintSelectionForm(QWidget* parent) : QDialog(parent) {
  setObjectName("PrintSelectionForm");
  setWindowTitle(QStringLiteral("Report Options"));
  setModal(true);
}

TPrintForm::TPrintForm(QObject* parent) : QObject(parent) {
  setObjectName("PrintForm");
}

}  // namespace horvane::app
