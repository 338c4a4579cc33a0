#include "design/FormTable.h"
#include "form/MemoryForm.h"
#include "mapping/LinkedRows.h"
#include "mapping/LinkedTarget.h"
#include "mapping/RuleEditor.h"
#include "support/RecordingHost.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

std::vector<std::string> targets(const Form &form)
{
    std::vector<std::string> out;
    for (int r = 0; r < form.rowCount(); ++r)
        out.push_back(form.cell(r, 0));
    return out;
}

std::vector<std::vector<std::string>> rows(const Form &form)
{
    std::vector<std::vector<std::string>> out;
    for (int r = 0; r < form.rowCount(); ++r)
        out.push_back({form.cell(r, 0), form.cell(r, 1), form.cell(r, 2)});
    return out;
}

struct LinkedMapping : ::testing::Test {
    MemoryForm form{mainFormSpec()};
    test::RecordingHost host;

    void SetUp() override
    {
        form.control("编辑框表名")->setText("wp_posts");
        form.clearRows();
        for (const char *name : {"post_title", "post_content"}) {
            const int r = form.appendRow();
            form.setCell(r, 0, name);
            form.setCell(r, 1, "文件主名");
            form.setCell(r, 2, "无");
        }
    }
    void select(DataSource source) { form.control("组合框数据来源")->setCurrentIndex(static_cast<int>(source)); }
    RuleEditResult addTyped(const char *name)
    {
        form.control("编辑框字段名")->setText(name);
        return addOrModifyRule(form, -1, false, host);
    }
};

// What the dialog writes reads back as the same table and column, whatever
// the names hold.
TEST(LinkedTargetText, ReadsBackAsTheSameColumn)
{
    const auto isTable = [](std::string_view) { return true; };
    const std::pair<const char *, const char *> names[] = {
        {"wp_term_relationships", "object_id"}, {"a.b", "c"}, {"t", "x.y"}, {"q`t", "c`d"}, {"表", "字段"}};
    for (const auto &[table, column] : names) {
        const std::string text = linkedTargetText(table, column);
        const TargetColumn back = resolveTarget(text, "main", isTable);
        EXPECT_EQ(back.table, table) << text;
        EXPECT_EQ(back.column, column) << text;
    }
    EXPECT_EQ(linkedTargetText("wp_term_relationships", "object_id"), "wp_term_relationships.object_id");
    EXPECT_EQ(linkedTargetText("t", "x.y"), "t.`x.y`");
}

TEST(LinkedColumns, PointBackAtTheMainRowByName)
{
    for (const char *column : {"id", "ID", "aid", "object_id", "post_id", "posts_id", "wp_post_id", "wp_posts_id"})
        EXPECT_TRUE(pointsToMainRow(column, false, "wp_posts")) << column;
    // Other ids are a category's, a user's: the chosen source fills them.
    for (const char *column : {"term_taxonomy_id", "typeid", "uid", "valid", "post", "p_id", "_id"})
        EXPECT_FALSE(pointsToMainRow(column, false, "wp_posts")) << column;
    EXPECT_FALSE(pointsToMainRow("id", true, "wp_posts")); // numbered by its own table
    EXPECT_TRUE(pointsToMainRow("article_id", false, "articles"));
    EXPECT_TRUE(pointsToMainRow("arctiny_id", false, "dede_arctiny"));
    EXPECT_TRUE(pointsToMainRow("s_id", false, "s"));
    EXPECT_FALSE(pointsToMainRow("_id", false, "s")); // a name of one "s" is not a plural
    EXPECT_FALSE(pointsToMainRow("_id", false, ""));
}

TEST(LinkedColumns, GroupLinesOnlyWhereATableBegins)
{
    EXPECT_EQ(rowGroups({"a", "b"}, "m"), (std::vector<RowGroup>{{"", false}, {"", false}}));
    EXPECT_EQ(rowGroups({"a", "t.x", "t.y", "u.z", "m.b", "c"}, "m"),
        (std::vector<RowGroup>{{"", true}, {"t", true}, {"t", false}, {"u", true}, {"", true}, {"", false}}));
    // Backticks keep a main-table column whole.
    EXPECT_EQ(rowGroups({"`a.b`", "t.x"}, "m"), (std::vector<RowGroup>{{"", true}, {"t", true}}));
    EXPECT_TRUE(rowGroups({}, "m").empty());
}

TEST(LinkedColumns, ANewRowGoesAfterItsTable)
{
    const std::vector<std::string> now = {"a", "t.x", "b", "t.y", "u.z"};
    EXPECT_EQ(newRowPlace(now, "t", "m"), 4);
    EXPECT_EQ(newRowPlace(now, "u", "m"), 5);
    EXPECT_EQ(newRowPlace(now, "v", "m"), 5);
    EXPECT_EQ(newRowPlace(now, "", "m"), 3);
    EXPECT_EQ(newRowPlace({"t.x"}, "", "m"), 0);
    EXPECT_EQ(newRowPlace({}, "", "m"), 0);
}

TEST_F(LinkedMapping, InsertedRowsMoveTheOthersDown)
{
    EXPECT_EQ(insertRow(form, 1), 1);
    EXPECT_EQ(rows(form),
        (std::vector<std::vector<std::string>>{
            {"post_title", "文件主名", "无"}, {"", "", ""}, {"post_content", "文件主名", "无"}}));
    EXPECT_EQ(insertRow(form, 99), 3);
    EXPECT_EQ(insertRow(form, -5), 0);
    EXPECT_EQ(form.rowCount(), 5);
}

TEST_F(LinkedMapping, PickedColumnsBecomeRowsAfterTheirTable)
{
    select(DataSource::FixedText);
    form.control("编辑框固定的文本")->setText("7");
    const LinkedRowsAdded first = addLinkedRows(
        form, {{"wp_term_relationships", "object_id", false}, {"wp_term_relationships", "term_taxonomy_id", false}});
    EXPECT_EQ(first.firstRow, 2);
    EXPECT_EQ(first.added, 2);
    // A main row typed afterwards stays with the main table's rows, a row of
    // a linked table with its table.
    EXPECT_EQ(addTyped("post_status").currentRow, 2);
    EXPECT_EQ(addTyped("wp_term_relationships.term_order").currentRow, 5);
    const LinkedRowsAdded second = addLinkedRows(form,
        {{"wp_postmeta", "meta_id", true}, {"wp_postmeta", "post_id", false}, {"wp_term_relationships", "object_id"}});
    EXPECT_EQ(second.firstRow, 6);
    EXPECT_EQ(second.added, 2);
    EXPECT_EQ(second.present, (std::vector<std::string>{"wp_term_relationships.object_id"}));
    EXPECT_EQ(rows(form),
        (std::vector<std::vector<std::string>>{
            {"post_title", "文件主名", "无"},
            {"post_content", "文件主名", "无"},
            {"post_status", "固定文本", "7"},
            {"wp_term_relationships.object_id", "主表ID", "无"},
            {"wp_term_relationships.term_taxonomy_id", "固定文本", "7"},
            {"wp_term_relationships.term_order", "固定文本", "7"},
            {"wp_postmeta.meta_id", "固定文本", "7"},
            {"wp_postmeta.post_id", "主表ID", "无"},
        }));
}

// A row added above the first one added moves it: firstRow still names it.
TEST_F(LinkedMapping, TheFirstRowAddedIsFollowed)
{
    form.clearRows();
    select(DataSource::FileContent);
    const LinkedRowsAdded added = addLinkedRows(form, {{"t", "body"}, {"wp_posts", "post_title"}, {"t", "aid"}});
    EXPECT_EQ(targets(form), (std::vector<std::string>{"wp_posts.post_title", "t.body", "t.aid"}));
    EXPECT_EQ(added.firstRow, 1);
    EXPECT_EQ(form.cell(2, 1), "主表ID");
    EXPECT_EQ(form.cell(1, 1), "文件内容");
}

// With no linked rows 添加 appends, as it always did.
TEST_F(LinkedMapping, WithoutLinkedRowsAddingAppends)
{
    EXPECT_EQ(addTyped("a").currentRow, 2);
    EXPECT_EQ(addTyped("b").currentRow, 3);
    EXPECT_EQ(targets(form), (std::vector<std::string>{"post_title", "post_content", "a", "b"}));
}

} // namespace
} // namespace varnel
