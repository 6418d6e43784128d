// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Model-based randomized test of whole documents, checked after every step:
// cards of several employees (IDs with quotes, blanks, typed in mixed case)
// gain, change and lose lines through the data module as the main window
// drives it, the pay date and the settings change, New empties the work.
// After every step the document is saved and `horvane-cli check` must find
// it sound; every few steps it is loaded into a fresh data module, which
// must bring back exactly the model's lines, list, date, settings and
// totals, and the work goes on from there.
//
// A failure names the seed and the step; the steps before it replay
// exactly from the seed.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "data/DM.h"
#include "data/DocumentFile.h"
#include "data/DocumentState.h"
#include "data/EmployeeId.h"
#include "data/Prompt.h"
#include "data/SettingsLines.h"
#include "data/TableCheck.h"
#include "data/TextLines.h"
#include "time/Elapsed.h"
#include "time/TimeOfDayMs.h"
#include "time/TimeUtils.h"

namespace horvane::cli {
namespace {

namespace fs = std::filesystem;
using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr double kMsPerDay = 86400000.0;

// Every message box is a failure here: saves and loads must succeed.
class TRecordingPrompt final : public TPrompt {
 public:
  TRecordingPrompt() : previous_(InstallPrompt(this)) {}
  ~TRecordingPrompt() override { InstallPrompt(previous_); }
  TRecordingPrompt(const TRecordingPrompt&) = delete;
  TRecordingPrompt& operator=(const TRecordingPrompt&) = delete;

  TMsgResult ShowMessageBox(const TMessageBox& box) override {
    shown.push_back(box.text);
    return box.defaultButton;
  }
  TFileDialogResult AskSaveFile(const TFileDialog& dialog) override {
    return {false, dialog.proposedName};
  }
  TFileDialogResult AskOpenFile(const TFileDialog& dialog) override {
    return {false, dialog.proposedName};
  }
  void Beep() override {}

  std::vector<std::string> shown;

 private:
  TPrompt* previous_;
};

// The data module and what the main window holds for one document.
struct TWork {
  TDM Dm;
  TDocumentState State;
  TMemorySettingsLines Settings;
  TCurrentSettings InForce;
  TDocumentContext Context{Dm, State, Settings, InForce};
};

struct TModelLine {
  std::string Employee;
  std::string Start;
  std::string Stop;
  std::int32_t ElapsedMs = 0;

  bool operator==(const TModelLine&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TModelLine& line) {
  return os << "{'" << line.Employee << "', " << line.Start << ", " << line.Stop << ", "
            << line.ElapsedMs << " ms}";
}

// IDs as typed into the combo: quotes anywhere, inner and leading blanks,
// mixed case, a final "*", the longest the field takes.
const char* const kTypedIds[] = {"ann",      "Ann", "BOB",    "o'brien",
                                 "'QUOTED'", "x'",  "  lead", "mc donald",
                                 "A*",       "a",   "zed-2",  "ABCDEFGHIJKLMNOPQRSTUVWXY"};

class DocumentModelStepTest : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    seed_ = GetParam();
    random_.seed(seed_);
    const char* base = std::getenv("HORVANE_TEST_TMP");
    const fs::path parent = base && *base ? fs::path(base) : fs::temp_directory_path();
    fs::create_directories(parent);
    std::string pattern = (parent / "docsteps-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    const fs::path home = root_ / "home";
    fs::create_directories(home);
    SetVariable("HOME", home.string());
    SetVariable("XDG_CONFIG_HOME", (home / ".config").string());
    SetVariable("XDG_DATA_HOME", (home / ".local" / "share").string());
    SetVariable("XDG_DOCUMENTS_DIR", (home / "Documents").string());
    path_ = (root_ / "pay period.hvn").string();
    StartWork();
    work_->Dm.OpenTimeTables();
  }

  void TearDown() override {
    if (work_) work_->Dm.CloseTimeTables();
    work_.reset();
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  void SetVariable(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
  }

  // A fresh data module and window state; its tables are not open yet.
  void StartWork() {
    work_ = std::make_unique<TWork>();
    TWork& work = *work_;
    work.Dm.CurrentEmployee = [&work] { return work.State.CurrentEmployee; };
  }

  unsigned Below(std::size_t n) { return static_cast<unsigned>(random_() % n); }
  bool Chance(unsigned percent) { return random_() % 100 < percent; }

  // Start and stop texts as the edits leave them under a clock and units
  // picked at random, and the elapsed time the entry path works out for
  // them under a random rounding option.
  void RandomTimes(TModelLine& line) {
    TimeSettings settings;
    settings.Clock24 = Chance(50);
    settings.EntryUnits = Chance(80);
    settings.Rounding = static_cast<int>(Below(9));
    const auto text = [&] {
      char typed[16];
      const unsigned hour = settings.Clock24 ? Below(24) : 1 + Below(12);
      std::snprintf(typed, sizeof typed, "%u%s%02u%s", hour, settings.EntryUnits ? ":" : ".",
                    Below(settings.EntryUnits ? 60 : 100),
                    !settings.Clock24 && Chance(40) ? (Chance(50) ? "AM" : "PM") : "");
      std::string normal = typed;
      EXPECT_TRUE(TimeUtils(settings).NormalizeTimeText(normal)) << typed;
      return normal;
    };
    line.Start = text();
    line.Stop = text();
    const double elapsed = ElapsedForStorage(LineElapsed(line.Start, line.Stop, settings));
    line.ElapsedMs = DayFractionToMilliseconds(elapsed);
  }

  // The lines the grid shows: the current card, in record-number order.
  std::vector<std::int32_t> VisibleIds() const {
    std::vector<std::int32_t> ids;
    for (const auto& [id, line] : lines_) {
      if (line.Employee == shownEmployee_) ids.push_back(id);
    }
    return ids;
  }

  // --- steps, as the main window runs them -----------------------------------

  // Leaving the parameter panel with an ID typed into the combo.
  void ChooseEmployee() {
    TWork& work = *work_;
    // Calculator mode now and then: lines without an employee. The box
    // trims what is typed into it.
    const std::string typed =
        TrimEmployeeId(Chance(12) ? "" : kTypedIds[Below(std::size(kTypedIds))]);
    if (!typed.empty() && work.State.AddEmployee(typed)) employees_.insert(UpperCaseId(typed));
    work.State.CurrentEmployee = currentEmployee_ = UpperCaseId(typed);
    ShowCard(work.State.CurrentEmployee);
  }

  void ShowCard(const std::string& employee) {
    TWork& work = *work_;
    work.Dm.TimeTrx.SetFilter(EmployeeFilterText(employee));
    work.Dm.TimeTrx.SetFiltered(true);
    shownEmployee_ = employee;
  }

  void AddLine() {
    TWork& work = *work_;
    TModelLine line;
    line.Employee = work.State.CurrentEmployee;
    RandomTimes(line);
    work.Dm.TimeTrx.Append();
    work.Dm.TimeTrxStartTime->SetAsString(line.Start);
    work.Dm.TimeTrxStopTime->SetAsString(line.Stop);
    work.Dm.TimeTrxElapsed->SetAsDateTime(MillisecondsToDayFraction(line.ElapsedMs));
    work.Dm.TimeTrx.Post();
    lines_[++lastId_] = line;
    // After Next the grid shows the lines without an employee while new
    // lines still go to the last card chosen.
    if (line.Employee == shownEmployee_) {
      ASSERT_EQ(work.Dm.TimeTrxRecordNumber->AsInteger(), lastId_) << "stands on the new line";
      ASSERT_EQ(work.Dm.TimeTrxEmployeeID->AsString(), line.Employee);
    }
  }

  // Puts TimeTrx on a random line of the card; its ID, or 0 when none.
  std::int32_t PickLine() {
    TDM& dm = work_->Dm;
    const std::vector<std::int32_t> visible = VisibleIds();
    dm.TimeTrx.First();
    if (visible.empty()) {
      EXPECT_TRUE(dm.TimeTrx.IsEmpty());
      return 0;
    }
    const int k = static_cast<int>(Below(visible.size()));
    EXPECT_EQ(dm.TimeTrx.MoveBy(k), k);
    EXPECT_EQ(dm.TimeTrxRecordNumber->AsInteger(), visible[static_cast<std::size_t>(k)]);
    return dm.TimeTrxRecordNumber->AsInteger();
  }

  void EditLine() {
    TDM& dm = work_->Dm;
    const std::int32_t id = PickLine();
    if (id == 0) return;
    TModelLine& line = lines_[id];
    dm.TimeTrx.Edit();
    RandomTimes(line);
    dm.TimeTrxStartTime->SetAsString(line.Start);
    dm.TimeTrxStopTime->SetAsString(line.Stop);
    dm.TimeTrxElapsed->SetAsDateTime(MillisecondsToDayFraction(line.ElapsedMs));
    dm.TimeTrx.Post();
    ASSERT_EQ(dm.TimeTrxRecordNumber->AsInteger(), id);
  }

  void DeleteLine() {
    const std::int32_t id = PickLine();
    if (id == 0) return;
    work_->Dm.TimeTrx.Delete();
    lines_.erase(id);
  }

  // A long card keyed in at one go, or many lines of the card selected in
  // the grid and deleted together: the time table reaches several index
  // pages and comes back to one.
  void Burst() {
    if (lines_.size() < 250 && Chance(70)) {
      const unsigned count = 20 + Below(60);
      for (unsigned i = 0; i < count; ++i) ASSERT_NO_FATAL_FAILURE(AddLine());
      return;
    }
    TDM& dm = work_->Dm;
    dm.TimeTrx.DisableControls();
    const unsigned count = 10 + Below(80);
    for (unsigned i = 0; i < count && !VisibleIds().empty(); ++i) DeleteLine();
    dm.TimeTrx.EnableControls();
  }

  // New with "keep the employee list" answered either way.
  void NewDocument() {
    TWork& work = *work_;
    work.Dm.CloseTimeTables();
    work.Dm.OpenTimeTables();
    lines_.clear();
    lastId_ = 0;
    if (Chance(50)) {
      work.State.ClearEmployees();
      employees_.clear();
    }
    ShowCard(work.State.CurrentEmployee);
  }

  void ChangePayDate() {
    payDate_ = year_month_day{year{2000 + static_cast<int>(Below(40))}, month{1 + Below(12)},
                              day{1 + Below(28)}};
    work_->State.PayDate = payDate_;
  }

  void ChangeSettings() {
    std::vector<std::string> lines = {"[Settings]", "Rounding=" + std::to_string(Below(9)),
                                      "Clock24=" + std::to_string(Below(2))};
    if (Chance(30)) lines.push_back("; a note of the user's own");
    work_->Settings.WriteLines(lines);
    settings_ = SplitTextLines(JoinTextLines(lines));
  }

  void Step() {
    const unsigned op = Below(100);
    if (op < 12) {
      ChooseEmployee();
    } else if (op < 17) {
      Burst();
    } else if (op < 55) {
      AddLine();
    } else if (op < 72) {
      EditLine();
    } else if (op < 84) {
      DeleteLine();
    } else if (op < 90) {
      ChangePayDate();
    } else if (op < 96) {
      ChangeSettings();
    } else if (op < 97) {
      NewDocument();
    } else {
      // Next: a fresh card; the grid shows the lines without an employee.
      ShowCard("");
    }
  }

  // --- checks -----------------------------------------------------------------

  void SaveAndCheck() {
    TWork& work = *work_;
    for (const std::string& problem : CheckTableIntegrity(work.Dm.TimeTrx)) {
      ADD_FAILURE() << "time table: " << problem;
    }
    ASSERT_TRUE(SaveDocument(work.Context, path_));
    ASSERT_TRUE(prompt_.shown.empty()) << prompt_.shown.front();
    ASSERT_FALSE(work.Dm.Modified);
    // The tool runs in this process beside the open time table; it must
    // neither see nor disturb it.
    std::ostringstream out, err;
    ASSERT_EQ(RunCli({"check", path_}, out, err), 0) << out.str() << err.str();
    ASSERT_EQ(out.str(), path_ + ": no problems found\n");
  }

  double ModelSum(const std::optional<std::string>& employee) const {
    double sum = 0;
    for (const auto& [id, line] : lines_) {
      if (!employee || line.Employee == *employee) sum += line.ElapsedMs / kMsPerDay;
    }
    return sum;
  }

  // Opens the saved document in a fresh data module, compares everything
  // with the model and goes on working there.
  void ReloadAndCompare() {
    work_->Dm.CloseTimeTables();
    StartWork();
    TWork& work = *work_;
    work.Dm.OpenTimeTables();
    ASSERT_TRUE(LoadDocument(work.Context, path_));
    ASSERT_TRUE(prompt_.shown.empty()) << prompt_.shown.front();
    ASSERT_FALSE(work.Dm.Modified);

    std::map<std::int32_t, TModelLine> loaded;
    TDM& dm = work.Dm;
    dm.WorkTab.SetFiltered(false);
    for (dm.WorkTab.First(); !dm.WorkTab.Eof(); dm.WorkTab.Next()) {
      loaded[dm.WorkTabRecordNumber->AsInteger()] = {
          dm.WorkTabEmployeeID->AsString(), dm.WorkTabStartTime->AsString(),
          dm.WorkTabStopTime->AsString(),
          static_cast<std::int32_t>(std::llround(dm.WorkTabElapsed->AsDateTime() * kMsPerDay))};
    }
    ASSERT_EQ(loaded, lines_);
    ASSERT_EQ(work.State.EmployeeList(),
              std::vector<std::string>(employees_.begin(), employees_.end()));
    ASSERT_EQ(work.State.PayDate, payDate_);
    ASSERT_EQ(work.Settings.Lines().value_or(std::vector<std::string>{}), settings_);

    ASSERT_NEAR(dm.SumAllElapsed(), ModelSum(std::nullopt), 1e-9);
    std::set<std::string> ids = employees_;
    ids.insert("");
    for (const std::string& id : ids) {
      ASSERT_NEAR(dm.SumElapsed(EmployeeFilterText(id)), ModelSum(id), 1e-9) << "'" << id << "'";
    }

    // Back to the card that was being entered.
    work.State.CurrentEmployee = currentEmployee_;
    ShowCard(shownEmployee_);
  }

  void Run(int steps, int reloadEvery) {
    work_->State.PayDate = payDate_;
    ShowCard("");
    for (int step = 1; step <= steps; ++step) {
      try {
        ASSERT_NO_FATAL_FAILURE(Step()) << "seed " << seed_ << " step " << step;
        ASSERT_NO_FATAL_FAILURE(SaveAndCheck()) << "seed " << seed_ << " after step " << step;
        if (step % reloadEvery == 0) {
          ASSERT_NO_FATAL_FAILURE(ReloadAndCompare()) << "seed " << seed_ << " after step " << step;
        }
      } catch (const std::exception& error) {
        FAIL() << "seed " << seed_ << " step " << step << ": " << error.what();
      }
    }
  }

  unsigned seed_ = 0;
  std::mt19937 random_;
  fs::path root_;
  std::string path_;
  TRecordingPrompt prompt_;
  std::unique_ptr<TWork> work_;

  // The model.
  std::map<std::int32_t, TModelLine> lines_;
  std::int32_t lastId_ = 0;
  std::set<std::string> employees_;
  std::string currentEmployee_;  // the card new lines go to
  std::string shownEmployee_;    // the card the grid shows
  year_month_day payDate_{year{2026}, month{12}, day{12}};
  std::vector<std::string> settings_;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_P(DocumentModelStepTest, EverySavedStepPassesTheCheckAndLoadsBackAsTheModel) {
  Run(250, 5);
}

INSTANTIATE_TEST_SUITE_P(Seeds, DocumentModelStepTest, ::testing::Values(7u, 20261213u));

}  // namespace
}  // namespace horvane::cli
