#include "mapping/LinkedRows.h"

#include "form/Control.h"
#include "form/MainControls.h"
#include "mapping/LinkedTarget.h"
#include "mapping/RuleEditor.h"
#include "util/AsciiCase.h"

#include <algorithm>

namespace varnel {
namespace {

std::string namePart(std::string_view name)
{
    if (name.find_first_of(".`") == std::string_view::npos)
        return std::string(name);
    std::string quoted = "`";
    for (const char c : name) {
        quoted += c;
        if (c == '`')
            quoted += '`';
    }
    return quoted + "`";
}

// The names that say "the row of this table": the table itself, without
// its prefix, and either without a plural s.
std::vector<std::string> mainRowNames(std::string_view mainTable)
{
    std::vector<std::string> stems = {asciiLowered(mainTable)};
    if (const auto under = stems[0].find('_'); under != std::string::npos && under + 1 < stems[0].size())
        stems.push_back(stems[0].substr(under + 1));
    std::vector<std::string> names = {"id", "aid", "object_id"};
    for (const std::string &stem : stems) {
        if (stem.empty())
            continue;
        names.push_back(stem + "_id");
        if (stem.size() > 1 && stem.back() == 's')
            names.push_back(stem.substr(0, stem.size() - 1) + "_id");
    }
    return names;
}

std::vector<std::string> targetsOf(const Form &form)
{
    std::vector<std::string> targets;
    for (int r = 0; r < form.rowCount(); ++r)
        targets.push_back(form.cell(r, 0));
    return targets;
}

} // namespace

std::string linkedTargetText(std::string_view table, std::string_view column)
{
    return namePart(table) + "." + namePart(column);
}

std::string rowTable(std::string_view target, std::string_view mainTable)
{
    const std::optional<std::string> table = linkedTablePart(target);
    return table && *table != mainTable ? *table : std::string();
}

bool pointsToMainRow(std::string_view column, bool autoIncrement, std::string_view mainTable)
{
    if (autoIncrement)
        return false;
    const std::vector<std::string> names = mainRowNames(mainTable);
    return std::find(names.begin(), names.end(), asciiLowered(column)) != names.end();
}

std::vector<RowGroup> rowGroups(const std::vector<std::string> &targets, std::string_view mainTable)
{
    std::vector<RowGroup> groups;
    bool anyLinked = false;
    for (const std::string &target : targets) {
        groups.push_back({rowTable(target, mainTable), false});
        anyLinked = anyLinked || !groups.back().table.empty();
    }
    if (!anyLinked)
        return groups;
    for (std::size_t r = 0; r < groups.size(); ++r)
        groups[r].startsGroup = r == 0 || groups[r].table != groups[r - 1].table;
    return groups;
}

int newRowPlace(const std::vector<std::string> &targets, std::string_view table, std::string_view mainTable)
{
    for (std::size_t r = targets.size(); r-- > 0;) {
        if (rowTable(targets[r], mainTable) == table)
            return static_cast<int>(r) + 1;
    }
    return table.empty() ? 0 : static_cast<int>(targets.size());
}

int insertRow(Form &form, int at)
{
    const int last = form.appendRow();
    at = std::clamp(at, 0, last);
    for (int r = last; r > at; --r) {
        for (int c = 0; c < form.columnCount(); ++c)
            form.setCell(r, c, form.cell(r - 1, c));
    }
    for (int c = 0; c < form.columnCount(); ++c)
        form.setCell(at, c, "");
    return at;
}

DataSource linkedColumnSource(const LinkedPick &pick, std::string_view mainTable, DataSource chosen)
{
    return pointsToMainRow(pick.column, pick.autoIncrement, mainTable) ? DataSource::MainId : chosen;
}

LinkedRowsAdded addLinkedRows(Form &form, const std::vector<LinkedPick> &picks)
{
    const std::string mainTable = controlText(form, ctl::kTable);
    const int index = controlIndex(form, ctl::kSourceBox);
    const bool known = index >= 0 && index < kDataSourceCount;
    const DataSource chosen = known ? static_cast<DataSource>(index) : DataSource::FixedText;
    const std::string chosenOptions = optionsText(form, known ? index : static_cast<int>(chosen));
    LinkedRowsAdded done;
    for (const LinkedPick &pick : picks) {
        const std::string target = linkedTargetText(pick.table, pick.column);
        std::vector<std::string> targets = targetsOf(form);
        if (std::find(targets.begin(), targets.end(), target) != targets.end()) {
            done.present.push_back(target);
            continue;
        }
        const DataSource source = linkedColumnSource(pick, mainTable, chosen);
        const int row = insertRow(form, newRowPlace(targets, rowTable(target, mainTable), mainTable));
        form.setCell(row, 0, target);
        form.setCell(row, 1, labelOf(source));
        form.setCell(row, 2, source == chosen ? chosenOptions : std::string(kNoOptions));
        // A row put at or above the first one added moves it down.
        if (done.firstRow < 0)
            done.firstRow = row;
        else if (row <= done.firstRow)
            ++done.firstRow;
        ++done.added;
    }
    return done;
}

} // namespace varnel
