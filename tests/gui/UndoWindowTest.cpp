// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Undo and Redo in the window, by the operator's keys: every change to the
// cards undone and done again, checked against the data module and against
// what horvane-cli reads from a document saved after the undo; the
// unsaved mark; Ctrl+Z in a time edit with typing; Open's fresh history.
#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <functional>
#include <vector>

#include "GuiFixture.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "data/CardEntry.h"

using horvane::TMsgResult;
using horvane::TTimeLine;
using horvane::app::MainForm;
using horvane::testing::Action;
using horvane::testing::ChooseEmployee;
using horvane::testing::EnterLine;
using horvane::testing::Find;
using horvane::testing::Focused;
using horvane::testing::kClock24;
using horvane::testing::TGuiFixture;

namespace {

// What an undo must put back, read from the data module and the window.
struct TCards {
  std::vector<TTimeLine> Lines;
  std::int64_t SumMs = 0;
  QString CardTotal;
  QString BatchTotal;
  int Rows = 0;
  bool operator==(const TCards&) const = default;
};

TCards Take() {
  TCards cards;
  MainForm->Dm().VisitLines(horvane::TLineScope::All(), [&cards](const TTimeLine& line) {
    cards.Lines.push_back(line);
    return true;
  });
  cards.SumMs = MainForm->Dm().SumAllElapsedMs();
  cards.CardTotal = Find<QLineEdit>("CardTotalEdit")->text();
  cards.BatchTotal = Find<QLineEdit>("BatchTotalEdit")->text();
  cards.Rows = Find<QTableView>("TrxGrid")->model()->rowCount();
  return cards;
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
  QTest::keyClick(Focused(), key, modifiers);
}

void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTableView* grid = Find<QTableView>("TrxGrid");
  const QRect cell = grid->visualRect(grid->model()->index(row, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

QJsonObject CliJson(const QStringList& arguments) {
  QProcess cli;
  cli.start(QStringLiteral(HORVANE_CLI), arguments);
  if (!cli.waitForFinished(60000) || cli.exitCode() != 0) return {};
  return QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
}

}  // namespace

class UndoWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void everyChangeIsUndoneAndRedone() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    QLineEdit* start = Find<QLineEdit>("StartTimeEdit");
    QLineEdit* stop = Find<QLineEdit>("StopTimeEdit");
    QAction* undo = Action("UndoMenu");
    QAction* redo = Action("RedoMenu");
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    ChooseEmployee("ann");
    EnterLine("0800", "0900");
    EnterLine("0900", "1000");
    EnterLine("1000", "1130");

    // Each change as the operator makes it; Ctrl+Z must bring back the
    // cards before it, Ctrl+Shift+Z (and Ctrl+Y) those after it.
    struct TChange {
      const char* undoText;
      std::function<void()> make;
      // What the operator does before the change, which is not part of it.
      std::function<void()> prepare = [] {};
    };
    const std::vector<TChange> changes = {
        {"&Undo Post Line", [&] { EnterLine("1200", "1245"); }},
        {"&Undo Edit Line",
         [&] {
           const QTableView* grid = Find<QTableView>("TrxGrid");
           const QRect cell = grid->visualRect(grid->model()->index(1, 1));
           QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
           QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
           QTRY_COMPARE(start->text(), QStringLiteral("09:00"));
           QTest::keyClicks(start, QStringLiteral("0930"));
           QTest::keyClick(start, Qt::Key_Return);
           QTest::keyClicks(stop, QStringLiteral("1100"));
           QTest::keyClick(stop, Qt::Key_Return);
         }},
        {"&Undo Delete 3 Lines",
         [&] {
           ClickRow(0);
           ClickRow(2, Qt::ShiftModifier);
           fixture.prompt.boxAnswers = {TMsgResult::Yes};
           Press(Qt::Key_D);
         }},
        {"&Undo Clear",
         [&] {
           fixture.prompt.boxAnswers = {TMsgResult::Yes, TMsgResult::Yes};
           Find<QPushButton>("ClearButton")->click();
         }},
        {"&Undo New",
         [&] {
           // The changes are not to be saved; the list is kept.
           fixture.prompt.boxAnswers = {TMsgResult::No, TMsgResult::Yes};
           Press(Qt::Key_N);
         },
         [&] { EnterLine("1300", "1400"); }},
    };
    for (const TChange& change : changes) {
      change.prepare();
      const TCards before = Take();
      change.make();
      const TCards after = Take();
      QVERIFY2(before != after, change.undoText);
      QCOMPARE(undo->text(), QString::fromLatin1(change.undoText));
      start->setFocus();
      Press(Qt::Key_Z);
      QVERIFY2(Take() == before, change.undoText);
      QVERIFY(MainForm->Dm().Modified);
      QCOMPARE(redo->text(), QString::fromLatin1(change.undoText).replace("Undo", "Redo"));
      Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
      QVERIFY2(Take() == after, change.undoText);
      Press(Qt::Key_Z);
      Press(Qt::Key_Y);
      QVERIFY2(Take() == after, change.undoText);
    }

    // Back before New, the line before it, Clear and the delete, then saved: horvane-cli reads what
    // the data module holds.
    start->setFocus();
    for (int i = 0; i < 4; ++i) Press(Qt::Key_Z);
    QCOMPARE(Action("RedoMenu")->text(), QStringLiteral("&Redo Delete 3 Lines"));
    const TCards restored = Take();
    QCOMPARE(restored.Lines.size(), std::size_t{4});
    const QString path = fixture.Root() + QStringLiteral("/undone.hvn");
    fixture.prompt.dialogAnswers = {{true, path.toStdString()}};
    Press(Qt::Key_S);
    QVERIFY(!MainForm->Dm().Modified);
    const QJsonObject info = CliJson({"info", path, "--json"});
    QCOMPARE(info["line_count"].toInt(), 4);
    QCOMPARE(info["batch_total"].toString(), restored.BatchTotal);
    QCOMPARE(restored.SumMs, std::int64_t{(60 + 90 + 90 + 45) * 60'000});

    // Undoing past the save marks the window modified; coming back to
    // the saved state clears the mark, and going on past it sets it again.
    start->setFocus();
    Press(Qt::Key_Z);
    QVERIFY(MainForm->Dm().Modified);
    QVERIFY(MainForm->isWindowModified());
    Press(Qt::Key_Y);
    QVERIFY(!MainForm->Dm().Modified);
    QVERIFY(!MainForm->isWindowModified());
    Press(Qt::Key_Y);
    QVERIFY(MainForm->Dm().Modified);
    QVERIFY(MainForm->isWindowModified());
    fixture.Stop();
  }

  // New lets go of the cards' file; undoing it gives the file back while
  // nothing was saved since, with the saved state the file holds.
  void undoingNewGivesTheCardsBackTheirFile() {
    struct TCase {
      const char* name;
      bool unsavedLine;  // a line posted after the save, not saved at New
      bool savedAfterNew;
      bool fileBack;
      bool modifiedAfterUndo;
    };
    const TCase cases[] = {
        {"saved", false, false, true, false},
        {"changes not saved", true, false, true, true},
        {"saved elsewhere after New", false, true, false, true},
    };
    for (const TCase& c : cases) {
      TGuiFixture fixture;
      fixture.WriteSettingsFile(kClock24);
      fixture.Start();
      const horvane::TDocumentState& state = MainForm->Session().State;
      ChooseEmployee("di");
      EnterLine("0800", "0900");
      const QString path = fixture.Root() + QStringLiteral("/week.hvn");
      fixture.prompt.dialogAnswers = {{true, path.toStdString()}};
      Press(Qt::Key_S);
      if (c.unsavedLine) EnterLine("0900", "1000");
      const TCards before = Take();
      // Not saved (when asked); the employee list kept.
      if (c.unsavedLine) {
        fixture.prompt.boxAnswers = {TMsgResult::No, TMsgResult::Yes};
      } else {
        fixture.prompt.boxAnswers = {TMsgResult::Yes};
      }
      Press(Qt::Key_N);
      QVERIFY2(state.DocumentPath.empty(), c.name);
      const QString elsewhere = fixture.Root() + QStringLiteral("/next.hvn");
      if (c.savedAfterNew) {
        fixture.prompt.dialogAnswers = {{true, elsewhere.toStdString()}};
        Press(Qt::Key_S);
      }
      // Ctrl+Z where New leaves the focus: the date box, which has no
      // typing of its own to undo.
      if (!c.savedAfterNew) QCOMPARE(Focused()->objectName(), QStringLiteral("PayDateEdit"));
      Press(Qt::Key_Z);
      QVERIFY2(Take() == before, c.name);
      QCOMPARE(QString::fromStdString(state.DocumentPath), c.fileBack ? path : elsewhere);
      QCOMPARE(MainForm->Dm().Modified, c.modifiedAfterUndo);
      QCOMPARE(MainForm->isWindowModified(), c.modifiedAfterUndo);
      QVERIFY2(MainForm->windowTitle().contains(QString::fromStdString(state.DocumentName)),
               c.name);
      // Done again, New leaves a period without a file (or with the one
      // it was saved in) and nothing to save.
      Press(Qt::Key_Y);
      QCOMPARE(QString::fromStdString(state.DocumentPath), c.fileBack ? QString() : elsewhere);
      QVERIFY2(!MainForm->Dm().Modified, c.name);
      QVERIFY2(!MainForm->isWindowModified(), c.name);
      Press(Qt::Key_Z);
      QCOMPARE(QString::fromStdString(state.DocumentPath), c.fileBack ? path : elsewhere);
      QCOMPARE(MainForm->Dm().Modified, c.modifiedAfterUndo);
      fixture.prompt.boxAnswers = {TMsgResult::No};
      fixture.Stop();
    }
  }

  // The lines a delete or an edit took away come back chosen, so that
  // the operator sees them; nothing is chosen after a redone delete.
  void undoChoosesTheLinesItGaveBack() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("ed");
    EnterLine("0800", "0900");
    EnterLine("0900", "1000");
    EnterLine("1000", "1100");
    auto* grid = Find<QTableView>("TrxGrid");
    const auto chosenRows = [grid] {
      std::vector<int> rows;
      for (const QModelIndex& row : grid->selectionModel()->selectedRows()) {
        rows.push_back(row.row());
      }
      std::sort(rows.begin(), rows.end());
      return rows;
    };
    ClickRow(1);
    ClickRow(2, Qt::ShiftModifier);
    fixture.prompt.boxAnswers = {TMsgResult::Yes};
    Press(Qt::Key_D);
    QCOMPARE(grid->model()->rowCount(), 1);
    Find<QLineEdit>("StartTimeEdit")->setFocus();
    Press(Qt::Key_Z);
    QCOMPARE(chosenRows(), (std::vector<int>{1, 2}));
    QCOMPARE(MainForm->SelectedLineCount(), 2);
    Find<QLineEdit>("StartTimeEdit")->setFocus();
    Press(Qt::Key_Y);
    QVERIFY(chosenRows().empty());
    fixture.Stop();
  }

  void ctrlZInATimeEditUndoesTheTypingFirst() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("bo");
    EnterLine("0800", "0900");
    QLineEdit* start = Find<QLineEdit>("StartTimeEdit");
    QCOMPARE(Focused(), static_cast<QWidget*>(start));
    QTest::keyClicks(start, QStringLiteral("10"));
    QCOMPARE(start->text(), QStringLiteral("10"));
    Press(Qt::Key_Z);
    // The typing went; the posted line stays.
    QVERIFY(start->text().isEmpty());
    QCOMPARE(Take().Lines.size(), std::size_t{1});
    // The edit has nothing more to undo: the next Ctrl+Z takes the line.
    Press(Qt::Key_Z);
    QCOMPARE(Take().Lines.size(), std::size_t{0});
    QCOMPARE(Action("RedoMenu")->text(), QStringLiteral("&Redo Post Line"));
    fixture.Stop();
  }

  void openStartsANewHistory() {
    TGuiFixture fixture;
    fixture.WriteSettingsFile(kClock24);
    fixture.Start();
    ChooseEmployee("cy");
    EnterLine("0800", "0900");
    const QString path = fixture.Root() + QStringLiteral("/cy.hvn");
    fixture.prompt.dialogAnswers = {{true, path.toStdString()}};
    Press(Qt::Key_S);
    EnterLine("0900", "1000");
    QVERIFY(Action("UndoMenu")->isEnabled());
    // Unsaved work: not saved; then the document opened again.
    fixture.prompt.boxAnswers = {TMsgResult::No};
    fixture.prompt.dialogAnswers = {{true, path.toStdString()}};
    Press(Qt::Key_O);
    QCOMPARE(Take().Lines.size(), std::size_t{1});
    QVERIFY(!Action("UndoMenu")->isEnabled());
    QVERIFY(!Action("RedoMenu")->isEnabled());
    QCOMPARE(Action("UndoMenu")->text(), QStringLiteral("&Undo"));
    Press(Qt::Key_Z);
    QCOMPARE(Take().Lines.size(), std::size_t{1});
    QVERIFY(!MainForm->Dm().Modified);
    fixture.Stop();
  }
};

HORVANE_GUI_TEST_MAIN(UndoWindowTest)
#include "UndoWindowTest.moc"
