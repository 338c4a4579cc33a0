#include "mapping/LinkedTarget.h"

#include <gtest/gtest.h>

#include <set>

namespace varnel {
namespace {

// Which table and column a mapping target names, with tables `info` and
// `a` existing besides the main table `arc`.
TEST(LinkedTarget, ADotNamesALinkedTableOnlyWhereThatTableExistsAndBackticksKeepIt)
{
    const std::set<std::string, std::less<>> tables = {"info", "a"};
    const auto isTable = [&](std::string_view t) { return tables.count(t) > 0; };
    struct Case {
        const char *target, *table, *column;
    };
    const Case cases[] = {
        {"info.title", "info", "title"},
        {"标题", "", "标题"},
        {"nosuch.title", "", "nosuch.title"}, // no such table: a column with a dot
        {"arc.name", "", "name"}, // the main table's own column
        {"`a.b`", "", "a.b"},
        {"`info`.`a.b`", "info", "a.b"},
        {"`in``fo`", "", "in`fo"},
        {"a.b.c", "", "a.b.c"},
        {"info.", "", "info."},
        {".title", "", ".title"},
        {"`unclosed.x", "", "`unclosed.x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        const TargetColumn target = resolveTarget(c.target, "arc", isTable);
        EXPECT_EQ(target.table, c.table);
        EXPECT_EQ(target.column, c.column);
    }
    EXPECT_EQ(linkedTablePart("info.title"), "info");
    EXPECT_EQ(linkedTablePart("标题"), std::nullopt);
    EXPECT_EQ(linkedTablePart("`a.b`"), std::nullopt);
}

} // namespace
} // namespace varnel
