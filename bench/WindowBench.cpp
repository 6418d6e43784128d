// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window measured as the operator meets it: the windows made as
// the entry point makes them, on Qt's offscreen platform, with a home of
// their own under the run's scratch folder, the 24-hour clock, and a prompt
// that answers every question with its default and keeps what it was asked
// (any message during a measurement is an error of that measurement).
//
// Two documents of N lines each. In the first no line has an employee,
// which is what the grid shows after a document is opened: it opens as a
// grid of N rows (the open and the scrolling). In the second every line
// belongs to one employee, whose card the operator chooses before keying
// lines in: a card of N lines (the posting). "Painted" means the window's pending events were
// handled and the grid's viewport was repainted synchronously, so every measurement ends with the
// rows on screen drawn from the tables.

#include "bench/WindowBench.h"

#include <sys/stat.h>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/CardHistory.h"
#include "app/ErrorDisplay.h"
#include "app/HorvaneApplication.h"
#include "app/Instances.h"
#include "app/MainForm.h"
#include "app/SplashForm.h"
#include "bench/FileBytes.h"
#include "bench/TimeLineStore.h"
#include "bench/Workload.h"
#include "data/CardEntry.h"
#include "data/DM.h"
#include "data/DocumentFile.h"
#include "data/DocumentState.h"
#include "data/Prompt.h"
#include "data/SettingsLines.h"

namespace horvane::bench {

namespace {

using app::MainForm;

// The main window's widget named `name`.
template <class T>
T* Named(const char* name) {
  return MainForm->findChild<T*>(QString::fromLatin1(name));
}

constexpr double kMsPerDay = 86400000.0;

// The settings of every document and of the window's home: the 24-hour
// clock, so that "0800" and "1630" are times as typed.
const std::vector<std::string>& SettingsLines() {
  static const std::vector<std::string> lines{"[Settings]", "Clock24=1"};
  return lines;
}

// The one employee of the card document.
constexpr const char* kCardEmployee = "CARD";

// The line every post types: 8.5 hours.
constexpr const char* kPostStart = "0800";
constexpr const char* kPostStop = "1630";
constexpr std::int64_t kPostElapsedMs = 510 * 60000;

std::int64_t Milliseconds(double dayFraction) {
  return std::llround(dayFraction * kMsPerDay);
}

// Millisecond sums from day fractions carry rounding crumbs; a part in a
// billion is far below one line's worth.
bool SameSum(std::int64_t measured, std::int64_t expected) {
  const double slack = std::max(1.0, 1e-9 * std::fabs(static_cast<double>(expected)));
  return std::fabs(static_cast<double>(measured - expected)) <= slack;
}

// Answers every box with its default button and cancels every dialog, as
// the silent prompt would, and keeps the first text it was shown.
class TRecordingPrompt final : public TPrompt {
 public:
  TMsgResult ShowMessageBox(const TMessageBox& box) override {
    if (message_.empty()) message_ = box.text.empty() ? "(an empty message)" : box.text;
    return box.defaultButton;
  }
  TFileDialogResult AskSaveFile(const TFileDialog& dialog) override {
    return Asked("a save dialog", dialog);
  }
  TFileDialogResult AskOpenFile(const TFileDialog& dialog) override {
    return Asked("an open dialog", dialog);
  }
  void Beep() override {
    if (message_.empty()) message_ = "a beep";
  }

  // Throws with what the window said since the last call, if anything.
  void ThrowIfAsked(const char* during) {
    if (message_.empty()) return;
    const std::string said = message_;
    message_.clear();
    throw std::runtime_error(std::string("the window said \"") + said + "\" during " + during);
  }

 private:
  TFileDialogResult Asked(const char* what, const TFileDialog& dialog) {
    if (message_.empty()) message_ = what;
    return {false, dialog.proposedName};
  }

  std::string message_;
};

// The application object, its home and its prompt, made once.
struct TApplication {
  std::unique_ptr<app::THorvaneApplication> application;
  TRecordingPrompt prompt;
  TPrompt* previousPrompt = nullptr;
};

std::unique_ptr<TApplication>& Application() {
  static std::unique_ptr<TApplication> application;
  return application;
}

TRecordingPrompt& Prompt() {
  return Application()->prompt;
}

void StartApplication() {
  auto& application = Application();
  if (application) return;
  // No display is needed or wanted; an explicit platform wins.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The window reads and writes its settings and grid layout in the
  // user's folders: these are the run's own, never the user's.
  const std::string home = ScratchFolder() + "/home";
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", (home + "/Documents").c_str(), 1);
  QDir().mkpath(QString::fromStdString(home));
  // Qt wants a private runtime folder and says so on every run without one.
  const std::string runtime = home + "/.runtime";
  QDir().mkpath(QString::fromStdString(runtime));
  chmod(runtime.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

  application = std::make_unique<TApplication>();
  static int argc = 1;
  static char name[] = "horvane-bench";
  static char* argv[] = {name, nullptr};
  application->application = std::make_unique<app::THorvaneApplication>(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Horvane"));
  application->previousPrompt = InstallPrompt(&application->prompt);
  app::TSplashForm::MarkShown();
  TSettingsFileLines("Current").WriteLines(SettingsLines());
}

// Handles what is pending (layout, paint requests, the focus moves of the
// offscreen platform) and repaints the grid's viewport there and then.
void PaintGrid() {
  QApplication::processEvents();
  Named<QTableView>("TrxGrid")->viewport()->repaint();
}

// What the window shows now.
struct TShown {
  bool up = false;
  std::size_t lines = 0;  // the document opened last; 0 for none
  bool card = false;      // the card document, its card chosen
  bool pristine = false;  // nothing posted since
};

TShown& Shown() {
  static TShown shown;
  return shown;
}

void StopWindow() {
  TShown& shown = Shown();
  if (!shown.up) return;
  shown = {};
  // Closing without questions: the measurements' lines are not kept.
  MainForm->Dm().Modified = false;
  MainForm->close();
  app::DestroyInstances();
  QApplication::processEvents();
}

// A fresh main window, shown and active, with empty tables.
void StartWindow() {
  StopWindow();
  StartApplication();
  app::CreateInstances();
  Shown().up = true;
  MainForm->Arguments = QStringList{QStringLiteral("horvane")};
  MainForm->show();
  MainForm->activateWindow();
  QElapsedTimer waited;
  waited.start();
  while (QApplication::activeWindow() != MainForm && waited.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(1);
  }
  if (QApplication::activeWindow() != MainForm) {
    throw std::runtime_error("the main window did not become active");
  }
  PaintGrid();
  Prompt().ThrowIfAsked("start-up");
}

// A document of the first `lines` lines of the workload, every line
// without an employee or (`card`) of kCardEmployee, posted as the entry
// path posts them and saved by the program's own SaveDocument. Made once
// per size; needs the window closed.
const std::string& DocumentOf(std::size_t lines, bool card = false) {
  static std::map<std::pair<std::size_t, bool>, std::string> made;
  const auto found = made.find({lines, card});
  if (found != made.end()) return found->second;
  StopWindow();
  const std::string path =
      ScratchFolder() + (card ? "/card-" : "/lines-") + std::to_string(lines) + ".hvn";
  TDM dm;
  TDocumentState state;
  TMemorySettingsLines settings(SettingsLines());
  TCurrentSettings inForce;
  TDocumentContext context{dm, state, settings, inForce};
  const std::string employee = card ? kCardEmployee : "";
  dm.CurrentEmployee = [&employee] { return employee; };
  if (card) state.AddEmployee(employee);
  dm.OpenTimeTables();
  TimeSettings clock24;
  clock24.Clock24 = true;
  for (const TimeLine& line : Workload(lines)) {
    PostTimeLine(dm, state, std::string(line.Start()), std::string(line.Stop()), clock24, false);
  }
  const bool saved = SaveDocument(context, path);
  dm.CloseTimeTables();
  if (!saved) throw std::runtime_error("SaveDocument failed: " + path);
  return made[{lines, card}] = path;
}

QAbstractItemModel& GridModel() {
  return *Named<QTableView>("TrxGrid")->model();
}

QString Cell(int row, int column) {
  return GridModel().data(GridModel().index(row, column)).toString();
}

// Opens a document of `lines` lines the way the command line opens it;
// of the card document, the operator then chooses the card: its ID typed
// into the combo, the focus on to the start edit.
void OpenInWindow(std::size_t lines, bool card) {
  const std::string& path = DocumentOf(lines, card);
  if (!Shown().up) StartWindow();
  if (!app::RunHandler([&] { MainForm->OpenCommandLineDocument(path); })) {
    Prompt().ThrowIfAsked("the open");
    throw std::runtime_error("the open stopped");
  }
  Shown().lines = lines;
  Shown().card = card;
  Shown().pristine = true;
  if (card) {
    Named<QComboBox>("EmployeeIDCombo")->setFocus(Qt::TabFocusReason);
    Named<QComboBox>("EmployeeIDCombo")->setEditText(QString::fromLatin1(kCardEmployee));
    Named<QLineEdit>("StartTimeEdit")->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    if (QApplication::focusWidget() != Named<QLineEdit>("StartTimeEdit")) {
      Prompt().ThrowIfAsked("choosing the card");
      throw std::runtime_error("the start edit did not take the focus");
    }
  }
}

// The window showing the document (or the card) of `lines` lines as just
// opened, its grid painted.
void ShowDocument(std::size_t lines, bool card = false) {
  DocumentOf(lines, card);
  const TShown& shown = Shown();
  if (!shown.up || shown.lines != lines || shown.card != card || !shown.pristine) {
    OpenInWindow(lines, card);
  }
  PaintGrid();
  Prompt().ThrowIfAsked("the open");
  if (GridModel().rowCount() != static_cast<int>(lines)) {
    throw std::runtime_error("the grid does not show every line of the document");
  }
}

// LoadDocument alone, into a data module of its own with its tables open,
// as the window's data module has them before the first open.
void MeasureLoad(benchmark::State& state, std::size_t lines) {
  const std::string& path = DocumentOf(lines);
  StopWindow();
  TDM dm;
  TDocumentState documentState;
  TMemorySettingsLines settings;
  TCurrentSettings inForce;
  TDocumentContext context{dm, documentState, settings, inForce};
  dm.CurrentEmployee = [] { return std::string(); };
  dm.OpenTimeTables();
  const std::size_t before = ProcessMemoryBytes();
  bool loaded = true;
  for (auto _ : state) loaded = LoadDocument(context, path) && loaded;
  const std::size_t after = ProcessMemoryBytes();
  state.counters[kMemoryCounter] = static_cast<double>(after - std::min(after, before));
  const bool whole = loaded && dm.TimeTrx.RecordCount() == static_cast<std::int32_t>(lines) &&
                     SameSum(Milliseconds(dm.SumAllElapsed()), ElapsedMsOfAll(Workload(lines)));
  dm.CloseTimeTables();
  if (!whole) state.SkipWithError("the document did not load whole");
}

void MeasureOpen(benchmark::State& state, std::size_t lines) {
  const std::string& path = DocumentOf(lines);
  StartWindow();
  const std::size_t before = ProcessMemoryBytes();
  bool opened = true;
  for (auto _ : state) {
    opened = app::RunHandler([&] { MainForm->OpenCommandLineDocument(path); }) && opened;
    PaintGrid();
  }
  const std::size_t after = ProcessMemoryBytes();
  state.counters[kMemoryCounter] = static_cast<double>(after - std::min(after, before));
  Shown().lines = lines;
  Shown().card = false;
  Shown().pristine = true;
  Prompt().ThrowIfAsked("the open");
  QTableView& grid = *Named<QTableView>("TrxGrid");
  if (!opened || MainForm->Dm().Modified || GridModel().rowCount() != static_cast<int>(lines) ||
      !SameSum(Milliseconds(MainForm->Session().State.BatchTotal), ElapsedMsOfAll(Workload(lines)))) {
    state.SkipWithError("the window did not open the document whole");
  } else if (grid.rowAt(0) != 0 || Cell(0, 0) != QStringLiteral("1")) {
    state.SkipWithError("the grid does not show the first line on top");
  }
}

void MeasureScroll(benchmark::State& state, std::size_t lines) {
  ShowDocument(lines);
  QTableView& grid = *Named<QTableView>("TrxGrid");
  QScrollBar& bar = *grid.verticalScrollBar();
  if (bar.maximum() <= bar.pageStep()) {
    state.SkipWithError("the grid has no page to scroll");
    return;
  }
  // From the middle, where neither end of the tables favours the rows.
  bar.setValue(bar.maximum() / 2);
  PaintGrid();
  int direction = 1;
  for (auto _ : state) {
    int next = bar.value() + direction * bar.pageStep();
    if (next > bar.maximum() || next < bar.minimum()) {
      direction = -direction;
      next = bar.value() + direction * bar.pageStep();
    }
    bar.setValue(next);
    PaintGrid();
  }
  Prompt().ThrowIfAsked("the scrolling");
  const int top = grid.rowAt(0);
  const int bottom = grid.rowAt(grid.viewport()->height() - 1);
  state.counters["rows_per_page"] = bottom - top + 1;
  // Row r is line r + 1 of a document as opened.
  if (top <= 0 || bottom <= top || Cell(top, 0) != QString::number(top + 1) ||
      Cell(bottom, 0) != QString::number(bottom + 1)) {
    state.SkipWithError("the grid shows the wrong lines after scrolling");
  }
  bar.setValue(0);
}

// Sends one key press and release to `widget`, as the keyboard does.
void Key(QWidget* widget, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

void Type(QWidget* widget, const char* digits) {
  for (const char* c = digits; *c != '\0'; ++c)
    Key(widget, Qt::Key_0 + (*c - '0'), QString(QChar(*c)));
}

void MeasurePost(benchmark::State& state, std::size_t lines) {
  ShowDocument(lines, true);
  QLineEdit* start = Named<QLineEdit>("StartTimeEdit");
  QLineEdit* stop = Named<QLineEdit>("StopTimeEdit");
  const double cardBefore = MainForm->Session().State.CardTotal;
  const double batchBefore = MainForm->Session().State.BatchTotal;
  Shown().pristine = false;
  const double begin = ThreadCpuSeconds();
  for (auto _ : state) {
    Type(start, kPostStart);
    Key(start, Qt::Key_Return, QStringLiteral("\r"));
    Type(stop, kPostStop);
    Key(stop, Qt::Key_Return, QStringLiteral("\r"));
    PaintGrid();
  }
  // The window's own thread, as the recovery document's hold is counted.
  state.counters[kWindowThreadCounter] =
      (ThreadCpuSeconds() - begin) /
      static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
  Prompt().ThrowIfAsked("the posting");
  const auto posted = static_cast<std::int64_t>(state.iterations());
  const int rows = GridModel().rowCount();
  const std::int64_t added = Milliseconds(MainForm->Session().State.BatchTotal - batchBefore);
  const std::int64_t addedToCard = Milliseconds(MainForm->Session().State.CardTotal - cardBefore);
  if (rows != static_cast<int>(lines + posted) || !MainForm->Dm().Modified ||
      !SameSum(added, posted * kPostElapsedMs) || !SameSum(addedToCard, posted * kPostElapsedMs) ||
      !SameSum(Milliseconds(MainForm->Session().State.CardTotal),
               ElapsedMsOfAll(Workload(lines)) + posted * kPostElapsedMs)) {
    state.SkipWithError("the posted lines are not all in the grid and the totals");
  } else if (Cell(rows - 1, 1) != QStringLiteral("08:00") ||
             Cell(rows - 1, 2) != QStringLiteral("16:30") ||
             Cell(rows - 1, 3) != QStringLiteral("8:30")) {
    state.SkipWithError("the last posted line does not read as typed");
  } else if (QApplication::focusWidget() != start || !start->text().isEmpty()) {
    state.SkipWithError("the focus did not come back to an empty start edit");
  }
}

// The undo history after kUndoablePosts posts on the card of `lines`
// lines, typed in as MeasurePost types them.
constexpr int kUndoablePosts = 10'000;

void MeasureUndoHistory(benchmark::State& state, std::size_t lines) {
  ShowDocument(lines, true);
  QLineEdit* start = Named<QLineEdit>("StartTimeEdit");
  QLineEdit* stop = Named<QLineEdit>("StopTimeEdit");
  Shown().pristine = false;
  const std::size_t historyBefore = MainForm->History().Bytes();
  const std::size_t processBefore = ProcessMemoryBytes();
  for (auto _ : state) {
    for (int i = 0; i < kUndoablePosts; ++i) {
      Type(start, kPostStart);
      Key(start, Qt::Key_Return, QStringLiteral("\r"));
      Type(stop, kPostStop);
      Key(stop, Qt::Key_Return, QStringLiteral("\r"));
    }
  }
  PaintGrid();
  const std::size_t history = MainForm->History().Bytes();
  const std::size_t process = ProcessMemoryBytes();
  // Everything the posts added to the process, the 10,000 lines in the
  // table included: the stricter figure. The history's own count of what
  // it holds goes beside it.
  state.counters[kMemoryCounter] = static_cast<double>(process - std::min(process, processBefore));
  state.counters["history_bytes"] = static_cast<double>(history - std::min(history, historyBefore));
  Prompt().ThrowIfAsked("the posting");
  const auto posted = static_cast<std::int64_t>(state.iterations()) * kUndoablePosts;
  if (GridModel().rowCount() != static_cast<int>(lines + static_cast<std::size_t>(posted)) ||
      !MainForm->History().CanUndo() ||
      MainForm->History().UndoStep() != QStringLiteral("Post Line")) {
    state.SkipWithError("the posts are not all in the grid and the undo history");
  }
}

}  // namespace

bool WindowAvailable() {
  return true;
}

void MeasureWindow(benchmark::State& state, const BenchmarkPlan& plan) {
  if (plan.measurement == kWindowOpen && plan.side == kLoad) {
    MeasureLoad(state, plan.lines);
  } else if (plan.measurement == kWindowOpen && plan.side == kWindow) {
    MeasureOpen(state, plan.lines);
  } else if (plan.measurement == kWindowScroll && plan.side == kWindow) {
    MeasureScroll(state, plan.lines);
  } else if (plan.measurement == kWindowPost && plan.side == kWindow) {
    MeasurePost(state, plan.lines);
  } else if (plan.measurement == kWindowUndo && plan.side == kWindow) {
    MeasureUndoHistory(state, plan.lines);
  } else {
    throw std::invalid_argument("no window measurement " + BenchmarkName(plan));
  }
}

void CloseWindow() {
  if (Application()) StopWindow();
}

void EndWindowBenchmarks() {
  auto& application = Application();
  if (!application) return;
  StopWindow();
  InstallPrompt(application->previousPrompt);
  application.reset();
}

}  // namespace horvane::bench
