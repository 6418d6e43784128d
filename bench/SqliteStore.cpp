// SPDX-FileCopyrightText: The Horvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The SQLite side: an in-memory database with the time table's schema.
//
// Every statement is prepared once and reused; appends run inside one
// transaction, which is SQLite at its fastest for bulk inserts. Documents
// are the serialized database image, written to and read from a file, and
// opening one runs SQLite's full integrity check on it, as Horvane checks
// every document it loads. The statements whose figures are meant against
// an index are confirmed to use it, so that a figure can never quietly
// compare with a full scan or a sort.

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/FileBytes.h"
#include "bench/TimeLineStore.h"

namespace horvane::bench {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE TimeTrx("
    "  RecordNumber INTEGER PRIMARY KEY,"
    "  EmployeeID TEXT,"
    "  StartTime TEXT,"
    "  StopTime TEXT,"
    "  Elapsed INTEGER);"
    "CREATE INDEX Employee ON TimeTrx(EmployeeID COLLATE NOCASE);";

constexpr const char* kSumEmployee =
    "SELECT SUM(Elapsed) FROM TimeTrx WHERE EmployeeID = ? COLLATE NOCASE";
constexpr const char* kByEmployee =
    "SELECT RecordNumber, EmployeeID, Elapsed FROM TimeTrx ORDER BY EmployeeID COLLATE NOCASE";
constexpr const char* kByNumber = "SELECT Elapsed FROM TimeTrx WHERE RecordNumber = ?";

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("SQLite prepare: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() const { return statement_; }
  // Steps once; true while a row is there.
  bool Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
    return false;
  }
  void Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

class SqliteStore final : public TimeLineStore {
 public:
  SqliteStore() {
    Reset();
    RequirePlans();
  }
  ~SqliteStore() override { Close(); }

  void Reset() override {
    Close();
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      throw std::runtime_error("SQLite: cannot open an in-memory database");
    }
    Exec(kSchema);
    Prepare();
  }

  void Append(std::span<const TimeLine> lines) override {
    Exec("BEGIN");
    sqlite3_stmt* s = insert_->get();
    for (const TimeLine& line : lines) {
      sqlite3_bind_text(s, 1, line.employee, -1, SQLITE_STATIC);
      sqlite3_bind_text(s, 2, line.start, -1, SQLITE_STATIC);
      sqlite3_bind_text(s, 3, line.stop, -1, SQLITE_STATIC);
      sqlite3_bind_int(s, 4, line.elapsedMs);
      insert_->Step();
      sqlite3_reset(s);
    }
    Exec("COMMIT");
  }

  std::int64_t SumElapsedMs(std::string_view employee) override {
    sqlite3_bind_text(sumEmployee_->get(), 1, employee.data(), static_cast<int>(employee.size()),
                      SQLITE_STATIC);
    return SingleInteger(*sumEmployee_);
  }

  std::int64_t SumAllElapsedMs() override { return SingleInteger(*sumAll_); }

  Walk StepEmployeeOrder() override {
    Walk walk;
    std::string previous;
    sqlite3_stmt* s = byEmployee_->get();
    while (byEmployee_->Step()) {
      const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      const std::string_view employee(id != nullptr ? id : "");
      const int order = sqlite3_strnicmp(previous.c_str(), employee.data(),
                                         static_cast<int>(employee.size()) + 1);
      if (order > 0) ++walk.outOfOrder;
      if (order != 0 || walk.lines == 0) ++walk.employees;
      previous.assign(employee);
      walk.elapsedMs += sqlite3_column_int(s, 2);
      ++walk.lines;
    }
    byEmployee_->Reset();
    return walk;
  }

  void PrepareSeeks(std::span<const std::int32_t> recordNumbers) override {
    seeks_.assign(recordNumbers.begin(), recordNumbers.end());
  }

  std::int32_t Seek(std::size_t i) override {
    sqlite3_bind_int(byNumber_->get(), 1, seeks_[i]);
    return static_cast<std::int32_t>(SingleInteger(*byNumber_));
  }

  void Save(const std::string& path) override {
    sqlite3_int64 size = 0;
    unsigned char* image = sqlite3_serialize(db_, "main", &size, 0);
    if (image == nullptr) throw std::runtime_error("SQLite: serialize failed");
    try {
      WriteFileBytes(path, image, static_cast<std::size_t>(size));
    } catch (...) {
      sqlite3_free(image);
      throw;
    }
    sqlite3_free(image);
  }

  void Open(const std::string& path) override {
    const std::size_t size = FileSize(path);
    auto* image = static_cast<unsigned char*>(sqlite3_malloc64(size));
    if (image == nullptr) throw std::bad_alloc();
    try {
      ReadFileBytes(path, image, size);
    } catch (...) {
      sqlite3_free(image);
      throw;
    }
    // The statements belong to the schema being replaced.
    Finalize();
    const int rc = sqlite3_deserialize(
        db_, "main", image, static_cast<sqlite3_int64>(size), static_cast<sqlite3_int64>(size),
        SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    if (rc != SQLITE_OK) throw std::runtime_error("SQLite: deserialize failed");
    // Checked once it is in place; to refuse a damaged file before it
    // replaced the lines, a program would deserialize into a second
    // connection first, which costs the same.
    RequireSound();
    Prepare();
  }

  std::size_t MemoryBytes() override {
    // SQLite's own allocations are the whole in-memory database: pages,
    // page cache, schema and statements.
    return static_cast<std::size_t>(sqlite3_memory_used());
  }

 private:
  void Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string message = error != nullptr ? error : "unknown error";
      sqlite3_free(error);
      throw std::runtime_error("SQLite: " + message);
    }
  }

  void RequireSound() {
    Statement check(db_, "PRAGMA integrity_check");
    std::string answer;
    while (check.Step()) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
      if (!answer.empty()) answer += "; ";
      answer += text != nullptr ? text : "";
    }
    if (answer != "ok") throw std::runtime_error("SQLite: the document is damaged: " + answer);
  }

  // Throws unless SQLite's plan for `sql` contains `wanted` and sorts
  // nothing itself.
  void RequirePlan(const std::string& sql, const std::string& wanted) {
    Statement explain(db_, ("EXPLAIN QUERY PLAN " + sql).c_str());
    std::string plan;
    while (explain.Step()) {
      const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(explain.get(), 3));
      plan += detail != nullptr ? detail : "";
      plan += "; ";
    }
    if (plan.find(wanted) == std::string::npos || plan.find("TEMP B-TREE") != std::string::npos) {
      throw std::runtime_error("SQLite plans \"" + sql + "\" as \"" + plan + "\", not " + wanted);
    }
  }

  void RequirePlans() {
    RequirePlan(kSumEmployee, "USING INDEX Employee (EmployeeID=?)");
    RequirePlan(kByEmployee, "USING INDEX Employee");
    RequirePlan(kByNumber, "USING INTEGER PRIMARY KEY (rowid=?)");
  }

  std::int64_t SingleInteger(Statement& statement) {
    std::int64_t value = 0;
    if (statement.Step()) value = sqlite3_column_int64(statement.get(), 0);
    statement.Reset();
    return value;
  }

  void Prepare() {
    insert_ = std::make_unique<Statement>(
        db_, "INSERT INTO TimeTrx(EmployeeID, StartTime, StopTime, Elapsed) VALUES(?, ?, ?, ?)");
    sumEmployee_ = std::make_unique<Statement>(db_, kSumEmployee);
    sumAll_ = std::make_unique<Statement>(db_, "SELECT SUM(Elapsed) FROM TimeTrx");
    byEmployee_ = std::make_unique<Statement>(db_, kByEmployee);
    byNumber_ = std::make_unique<Statement>(db_, kByNumber);
  }

  void Finalize() {
    insert_.reset();
    sumEmployee_.reset();
    sumAll_.reset();
    byEmployee_.reset();
    byNumber_.reset();
  }

  void Close() {
    Finalize();
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
  }

  sqlite3* db_ = nullptr;
  std::unique_ptr<Statement> insert_;
  std::unique_ptr<Statement> sumEmployee_;
  std::unique_ptr<Statement> sumAll_;
  std::unique_ptr<Statement> byEmployee_;
  std::unique_ptr<Statement> byNumber_;
  std::vector<std::int32_t> seeks_;
};

}  // namespace

std::unique_ptr<TimeLineStore> MakeSqliteStore() {
  return std::make_unique<SqliteStore>();
}

}  // namespace horvane::bench
