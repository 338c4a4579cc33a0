// Articles kept in several tables: a main table that hands out IDs and
// linked tables that point back at them, each article stored whole or not
// at all.
#include "form/Control.h"
#include "form/MainControls.h"
#include "mapping/FieldRule.h"
#include "support/TestSupport.h"
#include "support/TransferFixture.h"
#include "transfer/ArticleExporter.h"
#include "transfer/ArticleImporter.h"
#include "transfer/RunReport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace varnel {
namespace {

using test::TempDir;

// A site in the manner of DedeCMS: arc hands out the id, info holds the
// title (at most 20 characters), body the text.
class LinkedRowsTest : public test::TransferFixture {
protected:
    LinkedRowsTest()
        : TransferFixture("arc")
    {
    }
    void SetUp() override
    {
        TransferFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db.execute("create table arc (id int unsigned auto_increment primary key, kind int not null, "
                               "name varchar(200) not null default '') engine=InnoDB"));
        ASSERT_TRUE(
            db.execute("create table info (id int unsigned primary key, title char(20) not null) engine=InnoDB"));
        ASSERT_TRUE(db.execute("create table body (aid int unsigned primary key, text mediumtext) engine=InnoDB"));
        rule("kind", "固定文本", "7");
        rule("name", "文件主名");
        rule("info.id", "主表ID");
        rule("info.title", "文件主名");
        rule("body.aid", "主表ID");
        rule("body.text", "文件内容");
    }
    std::vector<std::string> files(int count, const std::string &stem = "文章")
    {
        std::vector<std::string> paths;
        for (int i = 1; i <= count; ++i) {
            const auto p = dir.file(stem + std::to_string(i) + ".txt");
            test::writeBytes(p, "正文 " + std::to_string(i));
            paths.push_back(p.string());
        }
        return paths;
    }
    ImportResult import(const std::vector<std::string> &paths, std::size_t batch = 500, const std::string &key = {})
    {
        ArticleImporter importer(form, db, host, random);
        importer.setBatchSize(batch);
        if (!key.empty())
            importer.setKeyColumn(key);
        return importer.runImport(paths);
    }
    // Every article whole: a main row, its info row and its body, joined by
    // the id, as "name|title|text".
    std::vector<std::string> articles()
    {
        return column("select concat(a.name, '|', i.title, '|', b.text) from arc a join info i on i.id = a.id "
                      "join body b on b.aid = a.id order by a.id");
    }
    std::string count(const std::string &table) { return column("select count(*) from " + table).at(0); }

    TempDir dir;
};

TEST_F(LinkedRowsTest, EveryArticleGoesWholeIntoEachTableInOneStatementPerTable)
{
    for (std::size_t batch : {std::size_t{500}, std::size_t{1}}) {
        SCOPED_TRACE(batch);
        ASSERT_TRUE(db.execute("delete from arc"));
        ASSERT_TRUE(db.execute("delete from info"));
        ASSERT_TRUE(db.execute("delete from body"));
        std::vector<std::string> inserts;
        db.setStatementObserver([&](std::string_view s) {
            if (s.starts_with("insert into"))
                inserts.emplace_back(s.substr(0, s.find(" values")));
        });
        const ImportResult result = import(files(20), batch);
        db.setStatementObserver({});
        EXPECT_EQ(result.transferred, 20);
        EXPECT_TRUE(result.failures.empty());
        EXPECT_EQ(runExitStatus(result), kOk);
        ASSERT_EQ(articles().size(), 20u);
        EXPECT_EQ(articles().front(), "文章1|文章1|正文 1");
        EXPECT_EQ(count("arc"), "20");
        EXPECT_EQ(count("info"), "20");
        EXPECT_EQ(count("body"), "20");
        // In batches, one multi-row statement for each table.
        if (batch > 1)
            EXPECT_EQ(inserts.size(), 3u);
        else
            EXPECT_EQ(inserts.size(), 60u);
    }
}

TEST_F(LinkedRowsTest, ARefusedLinkedRowLeavesNothingOfItsArticle)
{
    std::vector<std::string> paths = files(5);
    const auto longName = dir.file("这是一个超过二十个字符的很长很长很长很长的标题.txt");
    test::writeBytes(longName, "长");
    paths.insert(paths.begin() + 2, longName.string());
    const ImportResult result = import(paths);
    EXPECT_EQ(result.transferred, 5);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].item, longName.string());
    EXPECT_NE(result.failures[0].reason.find("title"), std::string::npos) << result.failures[0].reason;
    EXPECT_EQ(runExitStatus(result), kPartial);
    // Its main row went back with it: no table holds a row of it.
    EXPECT_EQ(count("arc"), "5");
    EXPECT_EQ(count("info"), "5");
    EXPECT_EQ(count("body"), "5");
    EXPECT_EQ(articles().size(), 5u);
}

TEST_F(LinkedRowsTest, WithoutConsecutiveIdsTheMainRowsGoOneByOne)
{
    // A server that counts in steps (as a cluster does) gives a multi-row
    // INSERT IDs that the first does not tell.
    ASSERT_TRUE(db.execute("set session auto_increment_increment = 3"));
    std::size_t mainInserts = 0;
    db.setStatementObserver(
        [&](std::string_view s) { mainInserts += s.starts_with("insert into `" + name + "`.`arc`"); });
    const ImportResult result = import(files(12));
    db.setStatementObserver({});
    EXPECT_EQ(result.transferred, 12);
    EXPECT_EQ(mainInserts, 12u);
    EXPECT_EQ(articles().size(), 12u);
    EXPECT_EQ(column("select count(*) from arc a join info i on i.id = a.id where a.name = i.title").at(0), "12");
}

TEST_F(LinkedRowsTest, IdsTheMappingGivesTheMainRowsAreTheOnesTheLinkedRowsTake)
{
    // The column named otherwise than the table has it, as MySQL allows:
    // the server then reports the value given, not the first of a batch.
    rule("ID", "固定文本", "0"); // dropped, as every mapping's "ID" is
    rule("Id", "递进数字", "100┊?┊5┊?┊假");
    const ImportResult result = import(files(6));
    EXPECT_EQ(result.transferred, 6);
    EXPECT_EQ(column("select group_concat(id order by id) from arc").at(0), "100,105,110,115,120,125");
    EXPECT_EQ(column("select count(*) from arc a join info i on i.id = a.id join body b on b.aid = a.id "
                     "where a.name = i.title and b.text = concat('正文 ', substr(a.name, 3))")
                  .at(0),
        "6");
}

TEST_F(LinkedRowsTest, TheKeyOnTheMainTableKeepsARerunFromStoringAnything)
{
    ASSERT_TRUE(db.execute("alter table arc add unique key (name)"));
    const std::vector<std::string> paths = files(8);
    EXPECT_EQ(import(paths, 500, "name").transferred, 8);
    const ImportResult again = import(paths, 500, "name");
    EXPECT_EQ(again.transferred, 0);
    EXPECT_EQ(again.exists.size(), 8u);
    EXPECT_EQ(count("info"), "8");
    EXPECT_EQ(count("body"), "8");
}

TEST_F(LinkedRowsTest, AMappingTheTablesCannotHoldIsRefusedBeforeAnyRow)
{
    struct Case {
        const char *what;
        std::function<void()> change;
        const char *message;
    };
    const Case cases[] = {
        {"key in a linked table", [] {}, "唯一键必须是主表的字段：info.title"},
        {"主表ID into the main table", [this] { rule("kind", "主表ID"); }, "主表ID 只能填入关联表的字段：kind"},
        {"a table without transactions", [this] { ASSERT_TRUE(db.execute("alter table body engine=MyISAM")); },
            "导入到多个表要用支持事务的表（InnoDB），以便每篇文章全部存入或全部不存：表 body 的存储引擎是 MyISAM"},
    };
    // Emptying the main table alone would leave every article's linked rows.
    host.ctrl = true;
    ASSERT_TRUE(db.execute("insert into arc (kind, name) values (1, 'kept')"));
    ImportResult cleared = import(files(1));
    EXPECT_EQ(cleared.outcome, TransferOutcome::Invalid);
    EXPECT_EQ(count("arc"), "1");
    ASSERT_TRUE(db.execute("delete from arc"));
    host.ctrl = false;
    // A 主表ID rule naming no table (a prefix mistyped) makes no table.
    form.control(ctl::kTable)->setText("wp2_posts");
    rule("wp2_relationships.object_id", "主表ID");
    cleared = import(files(1));
    EXPECT_EQ(cleared.message, "主表ID 只能填入关联表的字段：wp2_relationships.object_id");
    EXPECT_TRUE(column("show tables like 'wp2_posts'").empty());
    form.removeRow(6);
    form.control(ctl::kTable)->setText("arc");

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const ImportResult result = import(files(2), 500, std::string(c.what).starts_with("key") ? "info.title" : "");
        EXPECT_EQ(result.outcome, TransferOutcome::Invalid);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(count("arc"), "0");
        if (form.rowCount() > 6)
            form.removeRow(6);
    }
}

TEST_F(LinkedRowsTest, TheStatementAfterTheImportRunsOnceAndAFailureIsToldWithTheArticlesKept)
{
    ASSERT_TRUE(db.execute("create table tally (n int not null)"));
    ASSERT_TRUE(db.execute("insert into tally values (0)"));
    form.control(ctl::kAfterImportSql)->setText("update tally set n = (select count(*) from arc)");
    ImportResult result = import(files(3));
    EXPECT_EQ(runExitStatus(result), kOk);
    EXPECT_EQ(column("select n from tally").at(0), "3");

    // Nothing stored: it does not run.
    ASSERT_TRUE(db.execute("update tally set n = -1"));
    ASSERT_TRUE(db.execute("alter table arc add unique key (name)"));
    result = import(files(3), 500, "name");
    EXPECT_EQ(result.transferred, 0);
    EXPECT_EQ(column("select n from tally").at(0), "-1");

    form.control(ctl::kAfterImportSql)->setText("update no_such_table set n = 1");
    result = import(files(2, "新"), 500, "name");
    EXPECT_EQ(result.transferred, 2);
    EXPECT_NE(result.afterImportFailure.find("no_such_table"), std::string::npos) << result.afterImportFailure;
    EXPECT_NE(result.message.find("导入后执行的 SQL 失败："), std::string::npos) << result.message;
    EXPECT_EQ(runExitStatus(result), kPartial);
    EXPECT_EQ(articles().size(), 5u);
}

TEST_F(LinkedRowsTest, AConnectionCutUnderALinkedRowStoresEveryArticleOnceWithNothingInDoubt)
{
    // The first body row to arrive waits, and is cut off meanwhile from
    // another session: nothing of the transaction stays, and the rows go
    // again on the restored connection.
    ASSERT_TRUE(db.execute("create table gate (passed int not null)"));
    ASSERT_TRUE(db.execute("insert into gate values (0)"));
    ASSERT_TRUE(
        db.execute("create trigger slow before insert on body for each row begin "
                   "if (select passed from gate) = 0 then update gate set passed = 1; do sleep(3); end if; end"));
    std::atomic<bool> cut{false};
    std::thread killer([&] {
        MySqlConnection other;
        if (!other.connect(settings.server, settings.user, settings.password)) {
            ADD_FAILURE() << other.connectError();
            return;
        }
        for (int i = 0; i < 200 && !cut; ++i) {
            // The trigger's sleep is what the session shows meanwhile.
            const auto ids =
                test::firstColumn(other, "select id from information_schema.processlist where info = 'do sleep(3)'");
            if (!ids.empty()) {
                cut = other.execute("kill connection " + ids.front());
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const ImportResult result = import(files(10));
    killer.join();
    ASSERT_TRUE(cut);
    EXPECT_EQ(result.transferred, 10);
    EXPECT_TRUE(result.unknown.empty());
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(articles().size(), 10u);
    EXPECT_EQ(count("arc"), "10");
}

TEST_F(LinkedRowsTest, ExportReadsEachArticleWithItsLinkedColumns)
{
    import(files(4));
    form.clearRows();
    rule("info.title", "文件主名");
    rule("body.text", "文件内容");
    rule("body.aid", "主表ID");
    rule("info.id", "主表ID");
    TempDir out;
    form.control(ctl::kFolder)->setText(out.path().string());
    form.control(ctl::kFileTypes)->setText("*.txt");
    form.control(ctl::kEncoding)->setCurrentIndex(2);
    // The conditions read the linked columns too.
    form.control(ctl::kConditionsOn)->setChecked(true);
    form.control(ctl::kConditionNames)->setText("body.text");
    form.control(ctl::kConditionValues)->setText("正文 3");
    form.control(ctl::kNotEqual)->setChecked(true);
    form.control(ctl::kEqual)->setChecked(false);
    ArticleExporter exporter(form, db, host, random);
    const ExportResult result = exporter.runExport();
    EXPECT_EQ(result.transferred, 3) << result.message;
    EXPECT_EQ(test::readBytes(out.path() / "文章1.txt"), "\xEF\xBB\xBF正文 1");
    EXPECT_EQ(test::readBytes(out.path() / "文章4.txt"), "\xEF\xBB\xBF正文 4");
    EXPECT_FALSE(std::filesystem::exists(out.path() / "文章3.txt"));
}

} // namespace
} // namespace varnel
