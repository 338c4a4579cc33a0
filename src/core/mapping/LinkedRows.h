#pragma once

#include "mapping/FieldRule.h"

#include <string>
#include <string_view>
#include <vector>

namespace varnel {

class Form;

// How the mapping editor treats rows whose target names a linked table
// (表名.字段名): the text such a target is written as, the source a picked
// column starts with, how the list groups rows by table and where a new row
// goes. The rows as stored are never reordered: only a new row is placed.

// The target of a column of a linked table, 表名.字段名; a name that holds a
// dot or a backtick is put in backticks, so resolveTarget reads it back.
std::string linkedTargetText(std::string_view table, std::string_view column);

// The table a row goes to as the list shows it: the table part of a target
// in the linked form that is not the main table, "" for the main table.
// Read from the text alone (no server is asked), as the list is drawn
// without one.
std::string rowTable(std::string_view target, std::string_view mainTable);

// A column that points back at the main table's row: id, aid, object_id, or
// the main table's name (with or without its prefix up to the first "_",
// with or without a plural "s") followed by _id, in any case. The table's
// own auto-increment column never does: the table numbers it itself.
bool pointsToMainRow(std::string_view column, bool autoIncrement, std::string_view mainTable);

// One row of the list as it is shown: the table it goes to ("" the main
// table) and whether a group line with the table's name goes above it.
struct RowGroup {
    std::string table;
    bool startsGroup = false;

    friend bool operator==(const RowGroup &, const RowGroup &) = default;
};
// With no linked row at all there are no group lines: the list looks as it
// always did. Otherwise a line goes above the first row and above every row
// whose table differs from the row before.
std::vector<RowGroup> rowGroups(const std::vector<std::string> &targets, std::string_view mainTable);

// Where a new row of `table` ("" the main table) goes so that each table's
// rows stay together: after the last row of its table; with none, a linked
// table's at the end and the main table's at the top.
int newRowPlace(const std::vector<std::string> &targets, std::string_view table, std::string_view mainTable);

// Inserts an empty row at `at` (rows from there move down) and returns it.
int insertRow(Form &form, int at);

// A column picked from a linked table.
struct LinkedPick {
    std::string table;
    std::string column;
    bool autoIncrement = false;
};

// What adding picked columns did: the first row added (-1: none), how many
// were added, and the targets left out because the mapping has them.
struct LinkedRowsAdded {
    int firstRow = -1;
    int added = 0;
    std::vector<std::string> present;
};

// The source a picked column gets: 主表ID for a column that points back at
// the main row, otherwise the source chosen in the source box.
DataSource linkedColumnSource(const LinkedPick &pick, std::string_view mainTable, DataSource chosen);

// Adds a row per picked column to the main form's mapping, each placed by
// newRowPlace. The main table is the one the form names; a row that is not
// 主表ID takes the source of the source box with the options its page holds.
LinkedRowsAdded addLinkedRows(Form &form, const std::vector<LinkedPick> &picks);

} // namespace varnel
