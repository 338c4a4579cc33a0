#include "transfer/TableFields.h"

#include "form/Control.h"
#include "form/MainControls.h"
#include "mysql/ColumnTypes.h"
#include "mysql/MySqlConnection.h"
#include "mysql/Quoting.h"
#include "mysql/Statements.h"
#include "transfer/ServerQueries.h"
#include "util/AsciiCase.h"
#include "util/MessageHost.h"

#include <array>
#include <optional>
#include <vector>

namespace varnel {
namespace {

constexpr std::string_view kOpenTableFailed = "打开表失败，请检查表是否存在或是否可读！";

// The columns of a table of the current database; nothing when the server
// refused.
std::optional<std::vector<TableColumn>> describeColumns(MySqlConnection &db, std::string_view table)
{
    std::unique_ptr<ResultSet> result;
    if (db.execute(sql::describeTable(Identifier(table))))
        result = db.storeResult();
    if (!result)
        return std::nullopt;
    std::vector<TableColumn> columns;
    for (std::uint64_t r = 0; r < result->rowCount(); ++r) {
        result->seekRow(r);
        TableColumn column;
        std::string extra;
        result->readField("Field", column.name);
        result->readField("Type", column.type);
        result->readField("Extra", extra);
        column.autoIncrement = asciiLowered(extra).find("auto_increment") != std::string::npos;
        columns.push_back(std::move(column));
    }
    return columns;
}

} // namespace

TableFieldsResult readTableFieldsIntoMapping(Form &form, MySqlConnection &db, MessageHost &host)
{
    const std::string database = controlText(form, ctl::kDatabase);
    const std::string table = controlText(form, ctl::kTable);
    if (database.empty()) {
        host.showMessage("请输入库名！");
        return {false, std::string(ctl::kDatabase)};
    }
    if (table.empty()) {
        host.showMessage("请输入表名！");
        return {false, std::string(ctl::kTable)};
    }
    if (!db.selectDatabase(database)) {
        host.showMessage(kOpenTableFailed);
        return {false, std::string(ctl::kDatabase)};
    }
    const std::optional<std::vector<TableColumn>> columns = describeColumns(db, table);
    if (!columns) {
        host.showMessage(kOpenTableFailed);
        return {false, std::string(ctl::kTable)};
    }

    std::vector<std::array<std::string, 3>> rows;
    for (const TableColumn &column : *columns) {
        if (column.autoIncrement)
            continue;
        const std::string type = column.type.substr(0, column.type.find('('));
        rows.push_back({column.name, "请设置", typeLabelOfCode(typeCodeOfSqlName(type))});
    }
    form.clearRows();
    for (const auto &cells : rows) {
        const int row = form.appendRow();
        for (int c = 0; c < 3; ++c)
            form.setCell(row, c, cells[static_cast<std::size_t>(c)]);
    }
    if (rows.empty())
        host.showMessage("该数据库中的表[" + table + "]字段数量为0");
    return {true, {}};
}

Result<std::vector<TableColumn>> readTableColumns(
    MySqlConnection &db, std::string_view database, std::string_view table)
{
    if (database.empty() || !db.ensureDatabase(database))
        return failure("无法打开库 " + std::string(database) + "：" + serverReason(db));
    std::optional<std::vector<TableColumn>> columns = describeColumns(db, table);
    if (!columns)
        return failure("无法读取表 " + std::string(table) + " 的字段：" + serverReason(db));
    return std::move(*columns);
}

std::vector<LinkableTable> readLinkableTables(MySqlConnection &db, std::string_view database,
    std::string_view mainTable, const std::vector<std::string> &tables, const EventPump &each)
{
    std::vector<LinkableTable> linkable;
    for (const std::string &name : tables) {
        if (name == mainTable)
            continue;
        LinkableTable table{name, {}, {}};
        if (Result<std::vector<TableColumn>> columns = readTableColumns(db, database, name))
            table.columns = std::move(*columns);
        else
            table.failure = columns.error().message;
        linkable.push_back(std::move(table));
        pump(each);
    }
    return linkable;
}

} // namespace varnel
