// The main window's parts for a website's own tables against the sandbox
// server: columns of linked tables picked from the database and imported
// into, and a preset's categories read from the site's tables.
#include "GuiSupport.h"

#include "gui/MainWindow.h"
#include "gui/MappingList.h"
#include "mysql/MySqlConnection.h"
#include "settings/SettingsStore.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <unistd.h>

#include <memory>

using namespace varnel;
using namespace varnel::gui;
using varnel::test::saveScreenshot;

class MainWindowLinkedDbTest : public QObject {
    Q_OBJECT

private:
    test::GuiSandbox m_sandbox = test::guiSandbox();
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<MySqlConnection> m_db;
    MySqlConnection m_admin;
    std::string m_database;
    int m_counter = 0;

    std::unique_ptr<MainWindow> open()
    {
        auto w = std::make_unique<MainWindow>(*m_settings, *m_db);
        w->setPresetFolder(VARNEL_TEST_PRESET_DIR);
        w->form().control("编辑框服务器")->setText(m_sandbox.server);
        w->form().control("编辑框用户名")->setText(m_sandbox.user);
        w->form().control("编辑框密码")->setText(m_sandbox.password);
        w->form().control("编辑框库名")->setText(m_database);
        w->show();
        w->connectAction();
        return w;
    }
    void sql(const std::string &statement) { QVERIFY2(m_admin.execute(statement), statement.c_str()); }
    std::string in(const std::string &table) { return "`" + m_database + "`.`" + table + "`"; }
    QStringList column(const std::string &statement)
    {
        QStringList out;
        if (!m_admin.execute(statement))
            return {QStringLiteral("failed: ") + qs(statement)};
        auto r = m_admin.storeResult();
        for (std::uint64_t i = 0; r && i < r->rowCount(); ++i)
            out << qs(r->cell(i, 0));
        return out;
    }
    static std::vector<std::string> targets(MainWindow &w)
    {
        std::vector<std::string> out;
        for (int r = 0; r < w.form().rowCount(); ++r)
            out.push_back(w.form().cell(r, 0) + " " + w.form().cell(r, 1));
        return out;
    }
    static QTreeWidgetItem *branch(QTreeWidget *tree, const QString &table)
    {
        for (int t = 0; t < tree->topLevelItemCount(); ++t) {
            if (tree->topLevelItem(t)->text(0) == table)
                return tree->topLevelItem(t);
        }
        return nullptr;
    }
    // A column of the dialog's list: its type and source as shown.
    static QStringList shown(QTreeWidget *tree, const QString &table, const QString &column)
    {
        QTreeWidgetItem *b = branch(tree, table);
        for (int c = 0; b && c < b->childCount(); ++c) {
            if (b->child(c)->text(0) == column)
                return {b->child(c)->text(1), b->child(c)->text(2)};
        }
        return {};
    }
    static void tick(QTreeWidget *tree, const QString &table, const QString &column)
    {
        QTreeWidgetItem *b = branch(tree, table);
        for (int c = 0; b && c < b->childCount(); ++c) {
            if (b->child(c)->text(0) == column)
                b->child(c)->setCheckState(0, Qt::Checked);
        }
    }
    static QTreeWidget *columnList(QDialog &d) { return d.findChild<QTreeWidget *>(QStringLiteral("列表关联表字段")); }
    // The list's menu on its first row: 设为唯一键, then 添加关联表字段….
    static void askForLinkedColumns(MainWindow &w)
    {
        MappingList *l = static_cast<MappingList *>(w.mappingList());
        Prompts::queueChoice(1);
        emit l->customContextMenuRequested(l->visualItemRect(l->topLevelItem(0)).center());
    }

private slots:
    void init()
    {
        VARNEL_GUI_REQUIRE_SANDBOX(m_sandbox);
        test::openTestFiles(m_dir, m_settings, m_db);
        QVERIFY(m_admin.connect(m_sandbox.server, m_sandbox.user, m_sandbox.password));
        m_database = "vt" + std::to_string(::getpid()) + "_" + std::to_string(++m_counter) + "_l";
        sql("create database `" + m_database + "`");
        test::scriptPrompts();
    }
    void cleanup()
    {
        QVERIFY2(test::dropGuiTestDatabases(m_admin, m_sandbox, m_database), m_database.c_str());
        m_admin.disconnect();
        test::closeTestFiles(m_dir, m_settings, m_db);
        test::verifyPromptsUsed();
    }

    // The dialog lists the other tables with the source each column gets;
    // the rows it adds are ones the import then fills, each article's ID in
    // the columns that point back at it.
    void linkedColumnsArePickedAndImportedInto()
    {
        sql("create table " + in("posts") + " (ID bigint auto_increment primary key, title varchar(40))");
        sql("create table " + in("post_tags")
            + " (id int auto_increment primary key, post_id bigint, tag varchar(20))");
        sql("create table " + in("post_notes") + " (aid bigint, `note.text` varchar(20))");
        QDir(m_dir->path()).mkpath(QStringLiteral("articles"));
        for (const char *name : {"一", "二"}) {
            QFile f(m_dir->filePath(QStringLiteral("articles/%1.txt").arg(QString::fromUtf8(name))));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("正文") > 0);
        }
        auto w = open();
        w->form().control("编辑框表名")->setText("posts");
        w->form().control("编辑框文章目录")->setText(u8(m_dir->filePath(QStringLiteral("articles"))));
        w->form().clearRows();
        w->form().control("编辑框字段名")->setText("title");
        w->form().control("组合框数据来源")->setCurrentIndex(0);
        w->form().widgetAs<QPushButton>("按钮添加")->click();
        // 固定文本 chosen as a user does, on its page.
        w->optionPages()->setCurrentIndex(10);
        w->form().control("编辑框固定的文本")->setText("新");

        Prompts::queueDialog([&](QDialog &d) {
            QTreeWidget *tree = columnList(d);
            QCOMPARE(tree->topLevelItemCount(), 2);
            QVERIFY(!branch(tree, QStringLiteral("posts")));
            QCOMPARE(shown(tree, QStringLiteral("post_tags"), QStringLiteral("id")),
                (QStringList{QStringLiteral("int(11)（自增）"), QStringLiteral("固定文本")}));
            QCOMPARE(
                shown(tree, QStringLiteral("post_tags"), QStringLiteral("post_id")).value(1), QStringLiteral("主表ID"));
            QCOMPARE(
                shown(tree, QStringLiteral("post_notes"), QStringLiteral("aid")).value(1), QStringLiteral("主表ID"));
            QCOMPARE(shown(tree, QStringLiteral("post_notes"), QStringLiteral("note.text")).value(1),
                QStringLiteral("固定文本"));
            // A table ticked ticks its columns.
            branch(tree, QStringLiteral("post_notes"))->setCheckState(0, Qt::Checked);
            tick(tree, QStringLiteral("post_tags"), QStringLiteral("post_id"));
            tick(tree, QStringLiteral("post_tags"), QStringLiteral("tag"));
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            saveScreenshot(d, QStringLiteral("linked-columns"));
            d.findChild<QPushButton *>(QStringLiteral("按钮确定"))->click();
        });
        askForLinkedColumns(*w);
        QCOMPARE(test::lastRecorded(Prompts::Kind::Dialog).title, QStringLiteral("添加关联表字段"));
        QCOMPARE(targets(*w),
            (std::vector<std::string>{"title 文件主名", "post_notes.aid 主表ID", "post_notes.`note.text` 固定文本",
                "post_tags.post_id 主表ID", "post_tags.tag 固定文本"}));
        QCOMPARE(w->form().cell(2, 2), std::string("新"));
        // The editors keep the source chosen, for the next columns added.
        QCOMPARE(w->form().control("组合框数据来源")->currentIndex(), 10);
        QCOMPARE(w->form().control("编辑框固定的文本")->text(), std::string("新"));
        w->form().control("编辑框密码")->setText(""); // not for the picture
        saveScreenshot(*w, QStringLiteral("main-linked"));
        w->form().control("编辑框密码")->setText(m_sandbox.password);

        // Asked again, the columns in the mapping are shown as added and
        // cannot be ticked; cancelled, nothing changes.
        Prompts::queueDialog([&](QDialog &d) {
            QTreeWidget *tree = columnList(d);
            QCOMPARE(
                shown(tree, QStringLiteral("post_tags"), QStringLiteral("tag")).value(1), QStringLiteral("已添加"));
            QCOMPARE(
                shown(tree, QStringLiteral("post_tags"), QStringLiteral("id")).value(1), QStringLiteral("固定文本"));
            d.findChild<QPushButton *>(QStringLiteral("按钮确定"))->click();
            QCOMPARE(Prompts::messages().constLast(), QStringLiteral("请勾选要添加的字段。"));
            d.findChild<QPushButton *>(QStringLiteral("按钮取消"))->click();
        });
        askForLinkedColumns(*w);
        QCOMPARE(w->form().rowCount(), 5);

        w->form().widgetAs<QPushButton>("按钮导入")->click();
        QVERIFY2(Prompts::messages().constLast().startsWith(QStringLiteral("导入完成，已导入 2 篇")),
            qPrintable(Prompts::messages().constLast()));
        QCOMPARE(column("select count(*) from " + in("post_tags") + " t join " + in("posts")
                     + " p on p.ID = t.post_id where t.tag = '新'"),
            QStringList{QStringLiteral("2")});
        QCOMPARE(column("select count(*) from " + in("post_notes") + " n join " + in("posts")
                     + " p on p.ID = n.aid where n.`note.text` = '新'"),
            QStringList{QStringLiteral("2")});
    }

    // The categories are the site's, for the prefix typed; a prefix whose
    // tables are not there says why, and the id can still be typed.
    void aPresetListsTheSitesCategories()
    {
        sql("create table " + in("blog_terms") + " (term_id bigint primary key, name varchar(200))");
        sql("create table " + in("blog_term_taxonomy")
            + " (term_taxonomy_id bigint primary key, term_id bigint, taxonomy varchar(32), count bigint)");
        sql("insert into " + in("blog_terms") + " values (1, '体育'), (2, '新闻'), (3, '标签')");
        sql("insert into " + in("blog_term_taxonomy")
            + " values (11, 1, 'category', 0), (12, 2, 'category', 0), (13, 3, 'post_tag', 0)");
        auto w = open();
        Prompts::queueChoice(2);
        Prompts::queueDialog([&](QDialog &d) {
            auto *prefix = d.findChild<QLineEdit *>(QStringLiteral("编辑框表前缀"));
            auto *category = d.findChild<QComboBox *>(QStringLiteral("组合框分类"));
            auto *note = d.findChild<QLabel *>(QStringLiteral("标签分类说明"));
            QCOMPARE(prefix->text(), QStringLiteral("wp_"));
            QVERIFY2(note->text().startsWith(QStringLiteral("读取分类失败：")), qPrintable(note->text()));
            QVERIFY2(note->text().contains(QStringLiteral("wp_term_taxonomy")), qPrintable(note->text()));
            QCOMPARE(category->count(), 0);
            prefix->setText(QStringLiteral("blog_"));
            emit prefix->editingFinished();
            QStringList items;
            for (int i = 0; i < category->count(); ++i)
                items << category->itemText(i);
            QCOMPARE(items, (QStringList{QStringLiteral("11  体育"), QStringLiteral("12  新闻")}));
            QCOMPARE(note->text(), QStringLiteral("共 2 个分类；也可以直接填写分类的 ID。"));
            category->setCurrentIndex(1);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            saveScreenshot(d, QStringLiteral("preset"));
            d.findChild<QPushButton *>(QStringLiteral("按钮确定"))->click();
        });
        w->form().widgetAs<QPushButton>("按钮导入配置")->click();
        QCOMPARE(w->form().control("编辑框表名")->text(), std::string("blog_posts"));
        bool found = false;
        for (int r = 0; r < w->form().rowCount(); ++r) {
            if (w->form().cell(r, 0) == "blog_term_relationships.term_taxonomy_id") {
                QCOMPARE(w->form().cell(r, 2), std::string("12"));
                found = true;
            }
        }
        QVERIFY(found);
        QCOMPARE(w->form().control("编辑框库名")->text(), m_database);
    }
};

QTEST_MAIN(MainWindowLinkedDbTest)
#include "MainWindowLinkedDbTest.moc"
