#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varnel {

// Where a mapping row's value goes. A target written 表名.字段名 names a
// column of another table of the run's database (a linked table), but only
// when that table exists; otherwise the dot is part of the column's name.
// Backticks keep a dot in any case: `a.b` is the column a.b of the main
// table, and `t`.`a.b` the column a.b of the linked table t. A doubled
// backtick inside backticks is one backtick. 主表名.字段名 is the main
// table's column.
struct TargetColumn {
    std::string table; // empty: the main table
    std::string column;

    bool linked() const { return !table.empty(); }
};

// The table part of a target in the linked form, or nothing when the target
// cannot name a linked table (no dot outside backticks).
std::optional<std::string> linkedTablePart(std::string_view target);

// The column a target names. `isTable` tells whether a table of that name
// exists in the run's database; it is asked only for a target in the linked
// form whose table is not `mainTable`.
TargetColumn resolveTarget(
    std::string_view target, std::string_view mainTable, const std::function<bool(std::string_view)> &isTable);

} // namespace varnel
