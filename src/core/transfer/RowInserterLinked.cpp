// The inserter's work with articles kept in several tables: each article's
// rows go in one transaction, the main rows' IDs handed to the linked rows.
#include "transfer/RowInserter.h"

#include "mysql/MySqlConnection.h"
#include "mysql/ServerError.h"
#include "mysql/Statements.h"
#include "transfer/ServerQueries.h"
#include "util/AsciiCase.h"

#include <algorithm>

namespace varnel {
namespace {

// Connections lost under the same rows before they are given up: a row that
// brings the server down every time must not go on for ever.
constexpr int kMaxLosses = 3;

std::string insertHead(const std::string &table, const InsertRow &row)
{
    return "insert into " + table + " (" + row.columns + ") values ";
}

} // namespace

std::optional<std::string> RowInserter::linkedRefusal(const InsertRow &row) const
{
    const std::size_t packet = m_sizing.limits().maxStatementBytes;
    if (packet == 0)
        return std::nullopt;
    // The command byte, and the ID each 主表ID value becomes (its
    // placeholder is one space).
    auto size = [](const std::string &table, const InsertRow &r) {
        return 1 + insertHead(table, r).size() + r.tupleBytes() + r.takesId.size() * 20;
    };
    if (size(qualifiedTable(), row) > packet)
        return packetLimitReason(packet);
    for (const InsertRow &linked : row.linked) {
        if (size(linked.table, linked) > packet)
            return packetLimitReason(packet);
    }
    return std::nullopt;
}

bool RowInserter::insertTuples(const std::string &table, const std::vector<const InsertRow *> &rows,
    const std::function<bool(std::size_t first, std::size_t count)> &each)
{
    const std::size_t packet = m_sizing.limits().maxStatementBytes ? m_sizing.limits().maxStatementBytes : SIZE_MAX;
    for (std::size_t at = 0; at < rows.size();) {
        std::string statement = insertHead(table, *rows[at]);
        std::size_t size = statement.size(), end = at;
        for (; end < rows.size(); ++end) {
            const std::size_t tuple = rows[end]->tupleBytes() + 1;
            if (end > at && size + tuple > packet)
                break;
            size += tuple;
        }
        statement.reserve(size);
        for (std::size_t k = at; k < end; ++k) {
            if (k > at)
                statement += ',';
            rows[k]->appendTuple(statement);
        }
        if (!m_db.insertStatement(statement) || (each && !each(at, end - at)))
            return false;
        at = end;
    }
    return true;
}

namespace {

// A row that gives the auto-increment column a value of its own: the server
// then reports that value, not the first of the statement's.
bool givesId(const InsertRow &row, const std::string &idColumn)
{
    const std::string quoted = quoteIdentifier(idColumn);
    return std::any_of(row.names.begin(), row.names.end(),
        [&](const std::string &name) { return equalsIgnoringAsciiCase(name, quoted); });
}

} // namespace

bool RowInserter::insertMainRows(const std::vector<InsertRow *> &rows, std::vector<std::uint64_t> &ids)
{
    const std::string table = qualifiedTable();
    const bool needIds = !m_links.idColumn.empty();
    auto takeId = [&](std::size_t first, std::size_t count) {
        const std::uint64_t id = m_db.insertId();
        if (needIds && id == 0) {
            m_refusal = "主表没有给出自增ID";
            return false;
        }
        for (std::size_t k = 0; k < count; ++k)
            ids[first + k] = id + k;
        return true;
    };
    const bool consecutive = m_links.consecutiveIds
        && std::none_of(
            rows.begin(), rows.end(), [&](const InsertRow *row) { return givesId(*row, m_links.idColumn); });
    if (consecutive)
        return insertTuples(table, std::vector<const InsertRow *>(rows.begin(), rows.end()), takeId);
    // One by one, each taking the ID the server gave it.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string statement = "insert into " + table;
        statement.reserve(statement.size() + rows[i]->assignmentBytes() + 16);
        if (rows[i]->values.empty())
            statement += " () values ()";
        else
            statement += " set ";
        rows[i]->appendAssignments(statement);
        if (!m_db.insertStatement(statement) || !takeId(i, 1))
            return false;
    }
    return true;
}

bool RowInserter::insertLinkedRows(const std::vector<InsertRow *> &rows, const std::vector<std::uint64_t> &ids)
{
    // The rows of a batch have one shape: the same linked tables in the same
    // order.
    for (std::size_t j = 0; j < rows.front()->linked.size(); ++j) {
        std::vector<const InsertRow *> group;
        group.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            InsertRow &linked = rows[i]->linked[j];
            for (std::size_t value : linked.takesId)
                linked.setValue(value, std::to_string(ids[i]));
            group.push_back(&linked);
        }
        if (!insertTuples(rows.front()->linked[j].table, group, {}))
            return false;
    }
    return true;
}

RowInserter::Transaction RowInserter::tryStoreArticles(const std::vector<InsertRow *> &rows)
{
    m_refusal.clear();
    auto failed = [this] { return m_db.connectionLost() ? Transaction::LostBefore : Transaction::Refused; };
    if (!m_db.beginTransaction())
        return failed();
    std::vector<std::uint64_t> ids(rows.size());
    if (!insertMainRows(rows, ids) || !insertLinkedRows(rows, ids))
        return failed();
    if (!m_db.commitTransaction())
        return m_db.connectionLost() ? Transaction::LostInCommit : Transaction::Refused;
    return Transaction::Committed;
}

RowInserter::Transaction RowInserter::storeArticles(const std::vector<InsertRow *> &rows)
{
    for (int attempt = 0;; ++attempt) {
        if (!going() || !ready()) {
            if (!going())
                return Transaction::NotSent;
            m_refusal = errorText();
            m_refusalNumber = m_db.lastErrorNumber();
            return Transaction::Refused;
        }
        const Transaction outcome = tryStoreArticles(rows);
        if (outcome != Transaction::Refused)
            return outcome;
        if (m_refusal.empty())
            m_refusal = errorText();
        m_refusalNumber = m_db.lastErrorNumber();
        // Nothing of it stays: what the server did not roll back itself
        // (a statement refused inside the transaction) goes now.
        m_db.rollbackTransaction();
        if (m_db.connectionLost())
            return Transaction::LostBefore;
        if (!m_retry->again(m_refusalNumber, attempt, m_wait))
            return m_wait.wasStopped() ? Transaction::NotSent : Transaction::Refused;
    }
}

void RowInserter::againAfterLoss(const std::vector<InsertRow *> &rows)
{
    const std::string reason = errorText();
    restore();
    std::vector<InsertRow> again;
    for (InsertRow *row : rows) {
        if (!going())
            notSent(*row);
        else if (++row->losses >= kMaxLosses)
            failRow(*row, reason);
        else {
            row->keyLookedUp = false;
            again.push_back(std::move(*row));
        }
    }
    if (!again.empty())
        putBack(std::move(again));
}

void RowInserter::settleTransaction(Transaction outcome, const std::vector<InsertRow *> &rows)
{
    switch (outcome) {
    case Transaction::Committed:
        for (const InsertRow *row : rows)
            storedRow(*row);
        return;
    case Transaction::LostInCommit:
        lost(rows);
        return;
    case Transaction::LostBefore:
        againAfterLoss(rows);
        return;
    case Transaction::NotSent:
        for (InsertRow *row : rows)
            notSent(*row);
        return;
    case Transaction::Refused:
        break;
    }
    if (rows.size() > 1) {
        // Each article alone: only the refused ones stay out. No transaction
        // is open between them, so a stop is looked for.
        for (InsertRow *row : rows) {
            if (m_wait.stopRequested())
                notSent(*row);
            else
                storeLinkedOne(*row);
        }
        return;
    }
    const std::string reason = m_refusal;
    refused(*rows.front(), reason, m_refusalNumber);
}

void RowInserter::storeLinkedBatch(std::vector<InsertRow> &rows)
{
    std::vector<InsertRow *> all;
    all.reserve(rows.size());
    for (InsertRow &row : rows)
        all.push_back(&row);
    settleTransaction(storeArticles(all), all);
}

void RowInserter::storeLinkedOne(InsertRow &row)
{
    settleTransaction(storeArticles({&row}), {&row});
}

bool RowInserter::replaceLinked(InsertRow &row, std::size_t place)
{
    number(row);
    const std::string table = qualifiedTable();
    const std::string where = " where " + m_key->rowsOfKey(place);
    m_refusal.clear();
    std::string update = "update " + table + " set ";
    row.appendAssignments(update);
    update += where;
    bool done = m_db.beginTransaction() && m_db.insertStatement(update);
    if (done && m_db.matchedRows() == 0) {
        m_db.rollbackTransaction();
        return false; // its rows went meanwhile: stored anew
    }
    if (done && m_db.matchedRows() > 1) {
        m_refusal = "主表中有多行是这个唯一键，无法确定要更新哪一篇的关联表";
        done = false;
    }
    std::optional<std::string> id;
    if (done && !m_links.idColumn.empty())
        id = queryValue(m_db, "select " + quoteIdentifier(m_links.idColumn) + " from " + table + where + " limit 1");
    // Each linked row is changed where it is (the site's own columns the
    // mapping does not name stay), or put in when the article had none.
    for (InsertRow &linked : row.linked) {
        if (!done)
            break;
        if (!id || linked.takesId.empty()) {
            m_refusal = "关联表的行找不回来（没有填入主表ID的字段），无法更新这篇文章";
            done = false;
            break;
        }
        for (std::size_t value : linked.takesId)
            linked.setValue(value, *id);
        std::string change = "update " + linked.table + " set ";
        linked.appendAssignments(change);
        change += " where " + linked.names[linked.takesId.front()] + "='" + escapeString(*id) + "'";
        done = m_db.insertStatement(change);
        if (done && m_db.matchedRows() == 0) {
            std::string insert = "insert into " + linked.table + " set ";
            linked.appendAssignments(insert);
            done = m_db.insertStatement(insert);
        }
    }
    if (done && m_db.commitTransaction()) {
        storedRow(row);
        return true;
    }
    const bool inCommit = done;
    if (m_refusal.empty())
        m_refusal = errorText();
    if (m_db.connectionLost()) {
        restore();
        // Under the COMMIT the new values may have gone in; before it they
        // did not, and the article keeps its old rows.
        if (inCommit)
            m_unknown.push_back({row.path, m_refusal, std::string(keyOf(row))});
        else
            failRow(row, m_refusal);
        return true;
    }
    m_db.rollbackTransaction();
    failRow(row, m_refusal);
    return true;
}

} // namespace varnel
