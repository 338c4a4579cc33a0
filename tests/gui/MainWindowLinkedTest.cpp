// The main window's parts for a website's own tables, without a server: the
// page of 主表ID, linked rows grouped in the list, presets asked for and
// applied, and the statement after an import.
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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

using namespace varnel;
using namespace varnel::gui;
using varnel::test::saveScreenshot;

class MainWindowLinkedTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    MySqlConnection m_db;

    std::unique_ptr<MainWindow> open()
    {
        auto w = std::make_unique<MainWindow>(*m_settings, m_db);
        w->setPresetFolder(VARNEL_TEST_PRESET_DIR);
        w->show();
        return w;
    }
    static std::string text(MainWindow &w, const char *name) { return w.form().control(name)->text(); }
    static MappingList *list(MainWindow &w) { return static_cast<MappingList *>(w.mappingList()); }
    static QString lastMessage() { return Prompts::messages().value(Prompts::messages().size() - 1); }
    static std::vector<std::string> row(MainWindow &w, int r)
    {
        return {w.form().cell(r, 0), w.form().cell(r, 1), w.form().cell(r, 2)};
    }
    static int rowOf(MainWindow &w, const std::string &target)
    {
        for (int r = 0; r < w.form().rowCount(); ++r) {
            if (w.form().cell(r, 0) == target)
                return r;
        }
        return -1;
    }
    static void setRows(MainWindow &w, const std::vector<std::vector<std::string>> &rows)
    {
        w.form().clearRows();
        for (const auto &cells : rows) {
            const int r = w.form().appendRow();
            for (int c = 0; c < 3; ++c)
                w.form().setCell(r, c, cells[static_cast<std::size_t>(c)]);
        }
    }
    template <typename T> static T *part(QDialog &d, const char *name)
    {
        return d.findChild<T *>(QString::fromUtf8(name));
    }
    static void press(QDialog &d, const char *button) { part<QPushButton>(d, button)->click(); }
    static QString afterImportEditor(QDialog &d)
    {
        return part<QPlainTextEdit>(d, "编辑框导入后SQL语句")->toPlainText();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<SettingsStore>();
        m_settings->open(m_dir->filePath(QStringLiteral("settings.ini")).toStdString());
        test::scriptPrompts();
    }
    void cleanup()
    {
        m_settings.reset();
        m_dir.reset();
        test::verifyPromptsUsed();
    }

    // 主表ID has a page of its own, whole on the window, shown when the
    // source is chosen and when a row of it is loaded.
    void theMainIdSourceHasItsPage()
    {
        auto w = open();
        QTabWidget *pages = w->optionPages();
        QCOMPARE(pages->count(), 14);
        QCOMPARE(pages->tabText(13), QStringLiteral("主表ID"));
        auto *combo = w->form().widgetAs<QComboBox>("组合框数据来源");
        combo->setCurrentIndex(13);
        emit combo->activated(13);
        QCOMPARE(pages->currentIndex(), 13);
        const QList<QLabel *> labels = pages->widget(13)->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 1);
        QVERIFY(labels[0]->text().startsWith(QStringLiteral("主表ID：")));
        // Whole, within the page.
        QVERIFY2(labels[0]->width() >= labels[0]->sizeHint().width()
                && labels[0]->geometry().right() < pages->widget(13)->width(),
            qPrintable(QStringLiteral("%1 wide, needs %2, page %3")
                           .arg(labels[0]->width())
                           .arg(labels[0]->sizeHint().width())
                           .arg(pages->widget(13)->width())));

        setRows(*w, {{"title", "文件主名", "无"}, {"tags.post_id", "主表ID", "无"}});
        list(*w)->makeCurrent(0);
        QCOMPARE(pages->currentIndex(), 0);
        list(*w)->makeCurrent(1);
        QCOMPARE(pages->currentIndex(), 13);
        QCOMPARE(text(*w, "编辑框字段名"), std::string("tags.post_id"));
    }

    // Rows of linked tables are shown under a line naming their table, their
    // column alone; the rows as stored keep their order and cells, and a row
    // added goes after the others of its table.
    void linkedRowsAreShownUnderTheirTable()
    {
        auto w = open();
        MappingList *l = list(*w);
        const int ungrouped = l->visualItemRect(l->topLevelItem(0)).height();
        w->form().control("编辑框表名")->setText("posts");
        const std::vector<std::vector<std::string>> stored = {{"title", "文件主名", "无"},
            {"tags.post_id", "主表ID", "无"}, {"body", "文件内容", "无"}, {"tags.`a.b`", "固定文本", "x"},
            {"posts.summary", "内容摘要", "1┊?┊2"}, {"`c.d`", "固定文本", "y"}};
        setRows(*w, stored);
        const QStringList titles = {QStringLiteral("主表 posts"), QStringLiteral("关联表 tags"),
            QStringLiteral("主表 posts"), QStringLiteral("关联表 tags"), QStringLiteral("主表 posts"), QString()};
        for (int r = 0; r < 6; ++r) {
            QCOMPARE(l->groupTitle(r), titles[r]);
            QCOMPARE(row(*w, r), stored[static_cast<std::size_t>(r)]);
        }
        QCOMPARE(l->shownTarget(1), QStringLiteral("post_id"));
        QCOMPARE(l->shownTarget(3), QStringLiteral("a.b"));
        QCOMPARE(l->shownTarget(4), QStringLiteral("posts.summary"));
        // A row with a line is higher by it.
        const int plain = l->visualItemRect(l->topLevelItem(5)).height();
        QCOMPARE(l->visualItemRect(l->topLevelItem(1)).height(), plain + l->groupLineHeight());

        // Another main table: tags' rows are the main table's now.
        w->form().control("编辑框表名")->setText("tags");
        QCOMPARE(l->groupTitle(0), QStringLiteral("主表 tags"));
        QCOMPARE(l->groupTitle(4), QStringLiteral("关联表 posts"));
        w->form().control("编辑框表名")->setText("posts");

        w->form().control("编辑框字段名")->setText("tags.name");
        w->form().widgetAs<QPushButton>("按钮添加")->click();
        QCOMPARE(l->currentRow(), 4);
        QCOMPARE(w->form().cell(4, 0), std::string("tags.name"));
        QCOMPARE(w->form().cell(5, 0), std::string("posts.summary"));

        // Without linked rows there are no lines: the list as it always was.
        setRows(*w, {{"title", "文件主名", "无"}, {"body", "文件内容", "无"}});
        QCOMPARE(l->groupTitle(0), QString());
        QCOMPARE(l->visualItemRect(l->topLevelItem(0)).height(), ungrouped);
    }

    // A preset from the 导入配置 menu: its questions, refusals that keep the
    // dialog open, then the mapping filled in with the answers while the
    // connection's boxes stay.
    void aPresetFillsTheMappingWithTheAnswers()
    {
        auto w = open();
        w->form().control("编辑框服务器")->setText("db.example:3307");
        w->form().control("编辑框库名")->setText("blog");
        Prompts::queueChoice(2);
        Prompts::queueDialog([&](QDialog &d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("预设：WordPress"));
            QCOMPARE(part<QLineEdit>(d, "编辑框表前缀")->text(), QStringLiteral("wp_"));
            QVERIFY(part<QLabel>(d, "标签分类说明")->text().startsWith(QStringLiteral("未连接到 MySQL")));
            QVERIFY(!part<QPushButton>(d, "按钮读取分类")->isEnabled());
            auto *category = part<QComboBox>(d, "组合框分类");
            QCOMPARE(category->count(), 0);
            QVERIFY(part<QRadioButton>(d, "单选框发布")->isChecked());
            press(d, "按钮确定");
            QCOMPARE(lastMessage(), QStringLiteral("请选择一个分类，或填写分类的 ID（数字）。"));
            part<QLineEdit>(d, "编辑框表前缀")->setText(QStringLiteral("blog-"));
            category->setEditText(QStringLiteral("7"));
            press(d, "按钮确定");
            QCOMPARE(lastMessage(), QStringLiteral("表前缀只能由字母、数字和下划线组成：blog-"));
            QCOMPARE(d.result(), int(QDialog::Rejected));
            part<QLineEdit>(d, "编辑框表前缀")->setText(QStringLiteral("blog_"));
            part<QRadioButton>(d, "单选框草稿")->click();
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            saveScreenshot(d, QStringLiteral("preset-offline"));
            press(d, "按钮确定");
        });
        w->form().widgetAs<QPushButton>("按钮导入配置")->click();
        QCOMPARE(test::lastRecorded(Prompts::Kind::Pick).items,
            (QStringList{
                QStringLiteral("从文件导入…"), QStringLiteral("预设 ▸ DedeCMS"), QStringLiteral("预设 ▸ WordPress")}));
        QCOMPARE(text(*w, "编辑框表名"), std::string("blog_posts"));
        QCOMPARE(row(*w, rowOf(*w, "blog_term_relationships.term_taxonomy_id")),
            (std::vector<std::string>{"blog_term_relationships.term_taxonomy_id", "固定文本", "7"}));
        QCOMPARE(row(*w, rowOf(*w, "post_status")), (std::vector<std::string>{"post_status", "固定文本", "draft"}));
        QCOMPARE(w->form().cell(rowOf(*w, "blog_term_relationships.object_id"), 1), std::string("主表ID"));
        QVERIFY(text(*w, "编辑框导入后SQL").find("`blog_term_taxonomy`") != std::string::npos);
        QCOMPARE(text(*w, "编辑框服务器"), std::string("db.example:3307"));
        QCOMPARE(text(*w, "编辑框库名"), std::string("blog"));
        QCOMPARE(list(*w)->groupTitle(rowOf(*w, "blog_term_relationships.object_id")),
            QStringLiteral("关联表 blog_term_relationships"));

        // Cancelled: nothing changes. No presets found: the menu says so.
        const int rows = w->form().rowCount();
        Prompts::queueChoice(1);
        w->form().widgetAs<QPushButton>("按钮导入配置")->click();
        QCOMPARE(test::lastRecorded(Prompts::Kind::Dialog).title, QStringLiteral("预设：DedeCMS"));
        QCOMPARE(w->form().rowCount(), rows);
        QCOMPARE(text(*w, "编辑框表名"), std::string("blog_posts"));
        w->setPresetFolder(m_dir->filePath(QStringLiteral("none")).toStdString());
        Prompts::queueChoice(1);
        w->form().widgetAs<QPushButton>("按钮导入配置")->click();
        QCOMPARE(test::lastRecorded(Prompts::Kind::Pick).items,
            (QStringList{QStringLiteral("从文件导入…"), QStringLiteral("预设 ▸ （没有找到预设）")}));
        QCOMPARE(w->form().rowCount(), rows);

        // A preset that cannot be read is listed by its file's name and says
        // why when chosen.
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("presets")));
        QFile broken(m_dir->filePath(QStringLiteral("presets/broken.ini")));
        QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("[主界面]\r\n字段数=0\r\n") > 0);
        broken.close();
        w->setPresetFolder(m_dir->filePath(QStringLiteral("presets")).toStdString());
        Prompts::queueChoice(1);
        w->form().widgetAs<QPushButton>("按钮导入配置")->click();
        QCOMPARE(test::lastRecorded(Prompts::Kind::Pick).items.value(1), QStringLiteral("预设 ▸ broken"));
        QVERIFY2(lastMessage().startsWith(QStringLiteral("预设文件无法读取：")), qPrintable(lastMessage()));
        QCOMPARE(w->form().rowCount(), rows);
    }

    // The statement after an import: edited in its dialog, kept in the
    // settings and in configuration files with its line breaks.
    void theStatementAfterAnImportTravelsWithTheConfiguration()
    {
        const QString file = m_dir->filePath(QStringLiteral("site.ini"));
        const std::string statement = "update t\r\nset n = (select count(*) from a)";
        {
            auto w = open();
            auto *button = w->findChild<QPushButton *>(QStringLiteral("按钮导入后SQL"));
            QVERIFY(button && button->isVisible());
            QCOMPARE(button->text(), QStringLiteral("导入后SQL…"));
            QVERIFY(button->width() >= button->sizeHint().width());
            QVERIFY(!w->form().widget("编辑框导入后SQL")->isVisible());
            Prompts::queueDialog([&](QDialog &d) {
                QCOMPARE(d.windowTitle(), QStringLiteral("导入后执行的 SQL"));
                QCOMPARE(afterImportEditor(d), QString());
                part<QPlainTextEdit>(d, "编辑框导入后SQL语句")
                    ->setPlainText(QStringLiteral("update t\nset n = (select count(*) from a)"));
                d.show();
                QVERIFY(QTest::qWaitForWindowExposed(&d));
                saveScreenshot(d, QStringLiteral("after-import-sql"));
                press(d, "按钮确定");
            });
            button->click();
            QCOMPARE(text(*w, "编辑框导入后SQL"), statement);
            QVERIFY(button->toolTip().contains(QStringLiteral("update t\nset n")));
            Prompts::queueFile(file);
            w->form().widgetAs<QPushButton>("按钮导出配置")->click();
            QCOMPARE(lastMessage(), QStringLiteral("导出配置完成！"));

            // Cancelled, the dialog leaves the statement; a configuration
            // file brings it back.
            Prompts::queueDialog([&](QDialog &d) {
                QCOMPARE(afterImportEditor(d), QStringLiteral("update t\nset n = (select count(*) from a)"));
                part<QPlainTextEdit>(d, "编辑框导入后SQL语句")->setPlainText(QStringLiteral("changed"));
                press(d, "按钮取消");
            });
            button->click();
            QCOMPARE(text(*w, "编辑框导入后SQL"), statement);
            w->form().control("编辑框导入后SQL")->setText("");
            QCOMPARE(button->toolTip(), QStringLiteral("导入后执行的 SQL：未设置"));
            Prompts::queueChoice(0);
            Prompts::queueFile(file);
            w->form().widgetAs<QPushButton>("按钮导入配置")->click();
            QCOMPARE(text(*w, "编辑框导入后SQL"), statement);
            w->close();
        }
        // And the settings file, from one run to the next.
        auto again = open();
        QCOMPARE(text(*again, "编辑框导入后SQL"), statement);
    }

    // The list's menu offers linked columns; without a connection it says so.
    void linkedColumnsNeedAConnection()
    {
        auto w = open();
        w->form().clearRows();
        Prompts::queueChoice(0);
        emit list(*w)->customContextMenuRequested(QPoint(4, 4));
        QCOMPARE(test::lastRecorded(Prompts::Kind::Pick).items, QStringList{QStringLiteral("添加关联表字段…")});
        QCOMPARE(lastMessage(), QStringLiteral("尚未连接到 MySQL：请先建立连接，才能列出库中的表和字段。"));
        QCOMPARE(w->form().rowCount(), 0);
    }
};

QTEST_MAIN(MainWindowLinkedTest)
#include "MainWindowLinkedTest.moc"
