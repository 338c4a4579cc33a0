#include "transfer/LinkedTables.h"

#include "mapping/LinkedTarget.h"
#include "mysql/MySqlConnection.h"
#include "mysql/Quoting.h"
#include "transfer/ServerQueries.h"
#include "transfer/TableEngine.h"

#include <algorithm>

namespace varnel {

bool LinkedTables::has(std::string_view table) const
{
    return std::find(tables.begin(), tables.end(), table) != tables.end();
}

bool namesLinkedTable(MySqlConnection &db, std::string_view target, std::string_view mainTable)
{
    const auto table = linkedTablePart(target);
    return table && *table != mainTable && db.tableExists(*table);
}

std::optional<std::string> autoIncrementColumn(MySqlConnection &db, const std::string &table)
{
    return queryValue(db,
        "select COLUMN_NAME from information_schema.COLUMNS where TABLE_SCHEMA=database() and TABLE_NAME='"
            + escapeString(table) + "' and EXTRA like '%auto_increment%'");
}

namespace {

} // namespace

bool serverGivesConsecutiveIds(MySqlConnection &db)
{
    const auto mode = queryValue(db, "select @@innodb_autoinc_lock_mode");
    const auto increment = queryValue(db, "select @@session.auto_increment_increment");
    return mode && increment && canonicalInteger(*mode).value_or(2) <= 1 && canonicalInteger(*increment) == 1;
}

std::optional<std::string> mainIdRefusal(const std::vector<FieldRule> &rules, std::string_view mainTable,
    const std::function<bool(std::string_view)> &isTable)
{
    for (const FieldRule &rule : rules) {
        if (dataSourceOfLabel(rule.source) == DataSource::MainId
            && !resolveTarget(rule.target, mainTable, isTable).linked())
            return "主表ID 只能填入关联表的字段：" + rule.target;
    }
    return std::nullopt;
}

Result<LinkedTables> planLinkedTables(
    MySqlConnection &db, const std::string &mainTable, const std::vector<FieldRule> &rules, std::string_view key)
{
    LinkedTables plan;
    std::vector<TargetColumn> targets;
    for (const FieldRule &rule : rules) {
        TargetColumn target = resolveTarget(
            rule.target, mainTable, [&](std::string_view table) { return plan.has(table) || db.tableExists(table); });
        if (target.linked() && !plan.has(target.table))
            plan.tables.push_back(target.table);
        targets.push_back(std::move(target));
    }
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (dataSourceOfLabel(rules[i].source) == DataSource::MainId && !targets[i].linked())
            return failure("主表ID 只能填入关联表的字段：" + rules[i].target);
    }
    if (!plan.any())
        return plan;
    bool idUsed = false;
    const std::optional<std::string> idColumn = autoIncrementColumn(db, mainTable);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        idUsed = idUsed || dataSourceOfLabel(rules[i].source) == DataSource::MainId;
        if (!key.empty() && rules[i].target == key && targets[i].linked())
            return failure("唯一键必须是主表的字段：" + std::string(key));
    }
    if (idUsed && !idColumn)
        return failure("主表 " + mainTable + " 没有自增字段，无法给出主表ID");
    std::vector<std::string> all = plan.tables;
    all.insert(all.begin(), mainTable);
    for (const std::string &table : all) {
        const std::optional<std::string> engine = tableEngine(db, table);
        if (!takesBatches(engine)) {
            return failure("导入到多个表要用支持事务的表（InnoDB），以便每篇文章全部存入或全部不存：表 " + table
                + " 的存储引擎是 " + engine.value_or("未知"));
        }
    }
    plan.idColumn = idColumn.value_or("");
    plan.consecutiveIds = serverGivesConsecutiveIds(db);
    return plan;
}

Result<std::string> linkedSelect(MySqlConnection &db, const std::string &database, const std::string &mainTable,
    const std::vector<FieldRule> &rules, const std::vector<std::string> &wanted)
{
    const auto isTable = [&db](std::string_view table) { return db.tableExists(table); };
    std::string columns;
    std::optional<std::string> idColumn;
    for (const std::string &name : wanted) {
        const TargetColumn target = resolveTarget(name, mainTable, isTable);
        if (!target.linked())
            continue;
        // The column of that table that holds the main row's ID.
        std::optional<std::string> link;
        for (const FieldRule &rule : rules) {
            if (dataSourceOfLabel(rule.source) != DataSource::MainId)
                continue;
            const TargetColumn other = resolveTarget(rule.target, mainTable, isTable);
            if (other.table == target.table) {
                link = other.column;
                break;
            }
        }
        if (!link)
            return failure("关联表 " + target.table + " 没有填入主表ID的字段，导出时找不到文章在其中的行");
        if (!idColumn && !(idColumn = autoIncrementColumn(db, mainTable)))
            return failure("主表 " + mainTable + " 没有自增字段，导出时找不到文章在关联表中的行");
        columns += ", (select l." + quoteIdentifier(target.column) + " from " + quoteIdentifier(database) + "."
            + quoteIdentifier(target.table) + " l where l." + quoteIdentifier(*link) + " = m."
            + quoteIdentifier(*idColumn) + " limit 1) as " + quoteIdentifier(name);
    }
    if (columns.empty())
        return std::string();
    return "select m.*" + columns + " from " + Identifier::typedTableName(mainTable).sql() + " m";
}

} // namespace varnel
