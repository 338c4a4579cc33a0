#pragma once

// Which tables besides the main one an import fills, and how the main rows'
// IDs are known for them.

#include "mapping/FieldRule.h"
#include "util/Result.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

class MySqlConnection;

struct LinkedTables {
    std::vector<std::string> tables; // the linked tables of the mapping, as named
    std::string idColumn; // the main table's auto-increment column; empty: none
    // The server gives one multi-row INSERT consecutive IDs (the InnoDB
    // auto-increment lock mode at most 1, an increment of 1): the IDs of a
    // batch follow from the first, unless a row gives the column a value of
    // its own. Otherwise the main rows go one by one, each with its own ID.
    bool consecutiveIds = false;

    bool any() const { return !tables.empty(); }
    bool has(std::string_view table) const;
};

// The linked tables the rules name, read on the run's database (current);
// none when every target is the main table's. The main table and each
// linked one must take transactions (an article is stored whole or not at
// all), 主表ID must go to linked tables, and the key to the main table.
Result<LinkedTables> planLinkedTables(
    MySqlConnection &db, const std::string &mainTable, const std::vector<FieldRule> &rules, std::string_view key);

// Whether the server gives one multi-row INSERT of this session consecutive
// IDs (read again on every new connection).
bool serverGivesConsecutiveIds(MySqlConnection &db);

// A 主表ID rule whose target is no linked table's column, as the message
// that refuses the run; told before a table is made.
std::optional<std::string> mainIdRefusal(const std::vector<FieldRule> &rules, std::string_view mainTable,
    const std::function<bool(std::string_view)> &isTable);

// Whether a target names a column of a linked table that exists in the
// current database (the form 表名.字段名).
bool namesLinkedTable(MySqlConnection &db, std::string_view target, std::string_view mainTable);

// The main table's auto-increment column (of the current database), or
// nothing.
std::optional<std::string> autoIncrementColumn(MySqlConnection &db, const std::string &table);

// The "select … from …" an export reads the main table's rows with, when
// some of the columns it reads (`wanted`: mapping targets of the content,
// the name, the conditions) are in linked tables: the main table's columns,
// then each linked column under its target's text, the value of its table's
// row whose 主表ID column holds the row's ID (the first, should there be
// several). Empty when every wanted column is the main table's.
Result<std::string> linkedSelect(MySqlConnection &db, const std::string &database, const std::string &mainTable,
    const std::vector<FieldRule> &rules, const std::vector<std::string> &wanted);

} // namespace varnel
