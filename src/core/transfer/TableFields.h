#pragma once

#include "util/EventPump.h"
#include "util/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace varnel {

class Form;
class MessageHost;
class MySqlConnection;

// What reading a table's fields did: whether the mapping was replaced, and
// the control to focus after a message ("" for none).
struct TableFieldsResult {
    bool replaced = false;
    std::string focus;
};

// The main window's 读入当前表的字段设置: replaces the field mapping by one row
// per column of the table named on the window (its auto-increment column
// left out), each to be given a data source. When the database cannot be
// selected, nothing is read: a same-named table of whatever database was
// current must never replace the mapping.
TableFieldsResult readTableFieldsIntoMapping(Form &form, MySqlConnection &db, MessageHost &host);

// A column of a table, as DESCRIBE tells it.
struct TableColumn {
    std::string name;
    std::string type; // as the server writes it: "varchar(20)", "bigint(20) unsigned"
    bool autoIncrement = false;
};

// The columns of a table of `database`, selected right before; the server's
// reason when it cannot be read.
Result<std::vector<TableColumn>> readTableColumns(
    MySqlConnection &db, std::string_view database, std::string_view table);

// A table a mapping row may link to, with its columns, or why they could not
// be read.
struct LinkableTable {
    std::string name;
    std::vector<TableColumn> columns;
    std::string failure;
};

// The tables of `tables` (as the database's list gives them) other than the
// main one, each with its columns; `each` is called after each table.
std::vector<LinkableTable> readLinkableTables(MySqlConnection &db, std::string_view database,
    std::string_view mainTable, const std::vector<std::string> &tables, const EventPump &each = {});

} // namespace varnel
