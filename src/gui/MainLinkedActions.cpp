// The main window's actions for a website's own tables: the 导入配置 menu
// with its presets, and columns of linked tables added to the mapping.
#include "gui/MainWindow.h"

#include "admin/SiteCategories.h"
#include "design/Presets.h"
#include "form/MainControls.h"
#include "gui/LinkedColumnsDialog.h"
#include "gui/MappingEditorPanel.h"
#include "gui/MappingList.h"
#include "gui/MenuChoice.h"
#include "gui/PresetDialog.h"
#include "gui/Prompts.h"
#include "gui/QtText.h"
#include "gui/WindowPump.h"
#include "mapping/LinkedRows.h"
#include "transfer/TableFields.h"

#include <QMenu>
#include <QPushButton>

namespace varnel::gui {

void MainWindow::setPresetFolder(std::filesystem::path folder)
{
    m_presetFolder = std::move(folder);
}

void MainWindow::importConfigMenu()
{
    QMenu menu(this);
    QAction *fromFile = menu.addAction(QStringLiteral("从文件导入…"));
    QMenu *presets = menu.addMenu(QStringLiteral("预设"));
    std::vector<std::pair<QAction *, std::string>> entries;
    for (const std::string &name : presetNames(m_presetFolder)) {
        const Result<std::filesystem::path> file = presetFile(m_presetFolder, name);
        const Result<PresetQuestions> questions =
            file ? readPresetQuestions(*file) : Result<PresetQuestions>(file.error());
        entries.emplace_back(presets->addAction(escapeMnemonics(qs(questions ? questions->title : name))), name);
    }
    if (entries.empty())
        presets->addAction(QStringLiteral("（没有找到预设）"))->setEnabled(false);
    QWidget *button = m_form->widget("按钮导入配置");
    QAction *chosen = chooseFromMenu(menu, button->mapToGlobal(QPoint(0, button->height())));
    if (!chosen)
        return;
    if (chosen == fromFile) {
        importConfig();
        return;
    }
    for (const auto &[action, name] : entries) {
        if (action == chosen)
            applyPresetNamed(name);
    }
}

void MainWindow::applyPresetNamed(const std::string &name)
{
    auto fail = [this](const std::string &message) {
        Prompts::message(this, qs(message), qs(kDefaultCaption), MessageIcon::None);
    };
    const Result<std::filesystem::path> file = presetFile(m_presetFolder, name);
    if (!file)
        return fail(file.error().message);
    const Result<PresetQuestions> questions = readPresetQuestions(*file);
    if (!questions)
        return fail(questions.error().message);
    // The categories come from the database the window names, over its
    // connection, unless a run has that.
    const std::string database = controlText(*m_form, ctl::kDatabase);
    QString unavailable;
    if (!m_session.isOpen())
        unavailable = QStringLiteral("未连接到 MySQL：请直接填写分类的 ID，或先建立连接再选预设。");
    else if (database.empty())
        unavailable = QStringLiteral("没有填库名：请直接填写分类的 ID，或先填好库名再选预设。");
    else if (m_session.runActive())
        unavailable = QStringLiteral("导入或导出进行中：请直接填写分类的 ID。");
    CategoryReader reader;
    if (unavailable.isEmpty()) {
        reader = [this, database, q = *questions](const std::string &prefix) {
            return readSiteCategories(m_session.db(), database, categoryQueryFor(q, prefix));
        };
    }
    const std::optional<PresetChoice> choice = PresetDialog::ask(this, *questions, std::move(reader), unavailable);
    if (!choice)
        return;
    Result<void> applied;
    m_mapping->changeRowsQuietly([&] { applied = applyPreset(*m_form, *file, *choice); });
    m_mapping->showChosenPage();
    if (!applied)
        fail(applied.error().message);
}

// What the list offers, read over the connection: the database's tables but
// the main one, with their columns. Nothing, after saying why, when they
// cannot be read.
std::optional<std::vector<LinkableTable>> MainWindow::readLinkableTables()
{
    auto say = [this](const QString &text) { Prompts::message(this, text, qs(kDefaultCaption), MessageIcon::None); };
    if (!m_session.isOpen()) {
        say(QStringLiteral("尚未连接到 MySQL：请先建立连接，才能列出库中的表和字段。"));
        return std::nullopt;
    }
    if (m_session.runActive()) {
        say(QStringLiteral("导入或导出进行中：请等它结束再添加关联表字段。"));
        return std::nullopt;
    }
    const std::string database = controlText(*m_form, ctl::kDatabase);
    if (database.empty()) {
        say(QStringLiteral("请输入库名！"));
        m_mapping->focusControl(ctl::kDatabase);
        return std::nullopt;
    }
    const std::string mainTable = controlText(*m_form, ctl::kTable);
    std::optional<std::vector<LinkableTable>> tables;
    {
        BusyScope busy(m_busy);
        ThrottledPump pump = windowPump();
        if (std::optional<NameList> names = m_session.catalog().tables(database, pump.callback()))
            tables = varnel::readLinkableTables(m_session.db(), database, mainTable, *names, pump.callback());
    }
    // A close or a disconnect asked for meanwhile is carried out now.
    const bool closing = m_busy.closePending();
    afterRun();
    if (closing || !m_session.isOpen())
        return std::nullopt;
    if (!tables) {
        say(QStringLiteral("获取表名列表失败！请检查设置的库名是否正确，或连接是否有效（重新连接试试）"));
        return std::nullopt;
    }
    if (tables->empty()) {
        say(QStringLiteral("库 ") + qs(database) + QStringLiteral(" 中除主表 ") + qs(mainTable)
            + QStringLiteral(" 以外没有别的表。"));
        return std::nullopt;
    }
    return tables;
}

void MainWindow::addLinkedColumns()
{
    std::optional<std::vector<LinkableTable>> tables = readLinkableTables();
    if (!tables)
        return;
    LinkedColumnsRequest request;
    request.database = controlText(*m_form, ctl::kDatabase);
    request.mainTable = controlText(*m_form, ctl::kTable);
    request.tables = std::move(*tables);
    const int index = controlIndex(*m_form, ctl::kSourceBox);
    request.chosen = index >= 0 && index < kDataSourceCount ? static_cast<DataSource>(index) : DataSource::FixedText;
    for (int r = 0; r < m_form->rowCount(); ++r)
        request.present.push_back(m_form->cell(r, 0));
    const std::optional<std::vector<LinkedPick>> picks = LinkedColumnsDialog::ask(this, request);
    if (!picks)
        return;
    LinkedRowsAdded added;
    m_mapping->changeRowsQuietly([&] { added = addLinkedRows(*m_form, *picks); });
    // The first new row is brought into view; the editors keep the source
    // chosen, for the next columns added.
    if (QTreeWidgetItem *first = m_mapping->list()->topLevelItem(added.firstRow))
        m_mapping->list()->scrollToItem(first);
}

} // namespace varnel::gui
