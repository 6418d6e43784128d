// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/GridPanel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ErrorDisplay.h"
#include "app/FontMapping.h"
#include "app/GridFit.h"
#include "app/GridFooter.h"
#include "app/GridLayout.h"
#include "app/HintText.h"
#include "app/PanelParts.h"
#include "app/ToolGlyphs.h"
#include "app/TrxGridModel.h"
#include "settings/UserSettings.h"

namespace horvane::app {

TGridPanel::TGridPanel(QWidget* parent, QMenu* lineMenu) : QFrame(parent) {
  MakeRaisedPanel(this, "GridPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);

  // The widgets are built here without data. The model, the row height, the fitting and the stored
  // layout come only in Attach.
  grid_ = new QTableView(this);
  grid_->setObjectName("TrxGrid");
  grid_->setAccessibleName(QStringLiteral("Time Card"));
  grid_->setFont(DesignedFont("Courier New", 9));
  // Reached by the mouse; Tab passes it by.
  grid_->setFocusPolicy(Qt::ClickFocus);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The horizontal scroll bar is off because the columns are fitted to the grid's width
  // (GridFit.h).
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setWordWrap(true);
  grid_->setCornerButtonEnabled(false);
  // Titles keep their own face, white on black, whatever the field font.
  QHeaderView* header = grid_->horizontalHeader();
  header->setFont(DesignedFont("MS Sans Serif", 8));
  header->setDefaultAlignment(Qt::AlignCenter);
  header->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: black; color: white; "
                     "border: 1px solid #808080; padding: 1px; }"));
  // The row indicator: a narrow strip left of each row, its corner holding
  // the reset button.
  QHeaderView* indicator = grid_->verticalHeader();
  indicator->setFont(DesignedFont("MS Sans Serif", 8));
  indicator->setSectionResizeMode(QHeaderView::Fixed);
  // The fixed 18 pixels also sets the width of the reset button, which PlaceResetButton lays over
  // the indicator's corner.
  indicator->setFixedWidth(18);
  layout->addWidget(grid_);
  footer_ = new TGridFooter(grid_, this);
  layout->addWidget(footer_);
  layout->setSpacing(0);

  // As a child of the grid, the button can sit over the corner where the disabled corner button
  // would be.
  resetButton_ = new QToolButton(grid_);
  resetButton_->setObjectName("TrxGridIButton");
  resetButton_->setIcon(GlyphIcon(TGlyph::Reset));
  resetButton_->setAutoRaise(true);
  resetButton_->setFocusPolicy(Qt::NoFocus);
  resetButton_->setAccessibleName(QStringLiteral("Reset Grid Column Width"));
  SetHint(resetButton_, "Reset Grid Column Width", "Reset grid columns to default widths.");
  resetButton_->setIconSize(QSize(14, 14));

  // Reparenting keeps the menu's window flags, so it stays a pop-up while its lifetime is tied to
  // the grid.
  lineMenu->setParent(grid_, lineMenu->windowFlags());
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area, `at` is in viewport coordinates, so it is mapped from the viewport and not
  // from the grid.
  connect(grid_, &QWidget::customContextMenuRequested, this, [this, lineMenu](const QPoint& at) {
    lineMenu->popup(grid_->viewport()->mapToGlobal(at));
  });
  connect(grid_, &QAbstractItemView::doubleClicked, this, &TGridPanel::DoubleClicked);
  connect(resetButton_, &QToolButton::clicked, this,
          Handler(this, &TGridPanel::ResetColumnWidthsClick));
  // The panel watches the grid's own events: font changes and Escape (see eventFilter).
  grid_->installEventFilter(this);
}

TGridPanel::~TGridPanel() = default;

void TGridPanel::Attach(TDM& dm) {
  // A second Attach does nothing, so the model and the fit object are made only once.
  if (model_) return;
  model_ = new TTrxGridModel(dm, this);
  grid_->setModel(model_);
  // selectionModel() exists only after setModel, so this connection must follow it. `selecting` is
  // true only when rows were added; a change that only removes rows sends false.
  connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection&) {
            emit SelectionChanged(!selected.isEmpty());
          });
  // Rows as tall as the field font needs.
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
  // TGridFit is made after setModel because it needs the model. ReadLayout runs after it, so its
  // TakeShares is reached; ReadLayout skips that step while fit_ is null.
  fit_ = new TGridFit(grid_);
  PlaceResetButton();
  // When the title row changes height (for example, after a font change), the corner moves and the
  // button follows.
  connect(grid_->horizontalHeader(), &QHeaderView::geometriesChanged, this,
          [this] { PlaceResetButton(); });
  // The layout is read when the grid first shows lines.
  ReadLayout();
}

void TGridPanel::Reload() {
  if (model_) model_->Reload();
}

void TGridPanel::Redraw() {
  grid_->viewport()->update();
}

void TGridPanel::ShowCardTotal(const QString& text) {
  footer_->SetCellText(TTrxGridModel::kElapsedColumn, text);
}

void TGridPanel::PlaceResetButton() {
  // Over the corner where the title row meets the row indicator.
  const QRect corner(grid_->frameWidth(), grid_->frameWidth(), grid_->verticalHeader()->width(),
                     grid_->horizontalHeader()->height());
  resetButton_->setGeometry(corner);
  resetButton_->raise();
}

int TGridPanel::SelectedLineCount() const {
  const QItemSelectionModel* selection = grid_->selectionModel();
  // Before Attach there is no selection model, and the count is 0.
  return selection ? static_cast<int>(selection->selectedRows().size()) : 0;
}

std::vector<std::int32_t> TGridPanel::SelectedRecNos() const {
  std::vector<std::int32_t> recNos;
  if (!model_) return recNos;
  for (const QModelIndex& row : grid_->selectionModel()->selectedRows()) {
    recNos.push_back(model_->RecNoOfRow(row.row()));
  }
  return recNos;
}

void TGridPanel::ClearSelection() {
  if (QItemSelectionModel* selection = grid_->selectionModel()) selection->clearSelection();
}

void TGridPanel::ChooseLines(const std::vector<std::int32_t>& recordNumbers) {
  QItemSelectionModel* selectionModel = grid_->selectionModel();
  if (!model_ || !selectionModel) return;
  QItemSelection chosen;
  for (const std::int32_t number : recordNumbers) {
    // A record number the grid does not show gives -1 and is skipped. If nothing is found,
    // ClearAndSelect with an empty selection just clears it.
    const int row = model_->RowOfRecordNumber(number);
    if (row >= 0) {
      // The range runs from column 0 to the last column, so each chosen row is selected whole, as
      // SelectRows does for the mouse.
      chosen.select(model_->index(row, 0), model_->index(row, TTrxGridModel::kColumnCount - 1));
    }
  }
  selectionModel->select(chosen, QItemSelectionModel::ClearAndSelect);
  if (!chosen.isEmpty()) grid_->scrollTo(chosen.first().topLeft());
}

bool TGridPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::FontChange) {
    // Rows as tall as the field font needs.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
  }
  if (watched == grid_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    emit EscapePressed();
    return true;
  }
  return QFrame::eventFilter(watched, event);
}

void TGridPanel::ResetColumnWidthsClick() {
  const std::vector<int> widths =
      ResetColumnWidths(grid_->width(), grid_->fontMetrics().horizontalAdvance(u'0'));
  ApplyColumnLayout(grid_, DefaultColumnLayout(widths));
  fit_->TakeShares();
  WriteLayout();
}

void TGridPanel::ReadLayout() {
  std::string text;
  // Any result other than Read leaves the text empty, and ParseColumnLayout turns that into the
  // designed layout.
  if (ReadUserSetting(kGridLayoutKey, kGridLayoutValue, text) != TUserSettingRead::Read) {
    text.clear();
  }
  ApplyColumnLayout(grid_, ParseColumnLayout(text));
  // The layout read gives the columns' order and proportions; they fill
  // the grid as wide as it is now.
  if (fit_) fit_->TakeShares();
}

void TGridPanel::WriteLayout() {
  // The layout is stored as it stands on screen, in characters of the field font, in visual order.
  WriteUserSetting(kGridLayoutKey, kGridLayoutValue, ColumnLayoutText(CurrentColumnLayout(grid_)));
}

}  // namespace horvane::app
