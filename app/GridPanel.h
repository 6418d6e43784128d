// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// TGridPanel: the time card grid with its reset-widths button, its pop-up
// menu and the footer that shows the card total, on the right of the main
// window.
//
// The grid shows the data module's time table once Attach has given it one
// (the window is made before the data module). The panel answers which
// lines are selected, as record positions of the table, keeps the column
// layout in the per-user settings, and tells the window of selection
// changes, double clicks and Escape. The grid is reached for focus moves
// only.
#pragma once

#include <QFrame>
#include <cstdint>
#include <vector>

class QMenu;
class QTableView;
class QToolButton;

namespace horvane {
class TDM;
}

namespace horvane::app {

class TGridFit;
class TGridFooter;
class TTrxGridModel;

class TGridPanel final : public QFrame {
  Q_OBJECT

 public:
  // `lineMenu` is the grid's pop-up menu.
  TGridPanel(QWidget* parent, QMenu* lineMenu);
  ~TGridPanel() override;

  QTableView* Grid() const { return grid_; }

  // The grid shows the time table of `dm`; the column layout is read.
  void Attach(TDM& dm);
  bool Attached() const { return model_ != nullptr; }
  // The lines again, after the table changed under the grid.
  void Reload();
  // Drawn again (the elapsed column follows the result units).
  void Redraw();
  void ShowCardTotal(const QString& text);

  int SelectedLineCount() const;
  // The table positions of the selected lines, in the grid's order.
  std::vector<std::int32_t> SelectedRecNos() const;
  void ClearSelection();
  // Selects the rows of the lines with these "Record Number" values that
  // the grid shows (none: the selection is cleared).
  void ChooseLines(const std::vector<std::int32_t>& recordNumbers);

  // The column layout in the per-user settings, read and written.
  void ReadLayout();
  void WriteLayout();

 signals:
  // `selecting`: rows were added to the selection.
  void SelectionChanged(bool selecting);
  void DoubleClicked();
  void EscapePressed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceResetButton();
  void ResetColumnWidthsClick();

  QTableView* grid_ = nullptr;
  QToolButton* resetButton_ = nullptr;
  TGridFooter* footer_ = nullptr;
  TTrxGridModel* model_ = nullptr;
  TGridFit* fit_ = nullptr;
};

}  // namespace horvane::app
