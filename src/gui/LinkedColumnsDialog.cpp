#include "gui/LinkedColumnsDialog.h"

#include "gui/LayoutParts.h"
#include "gui/Prompts.h"
#include "gui/QtText.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace varnel::gui {
namespace {

const QString kTitle = QStringLiteral("添加关联表字段");

// Where a column item keeps what it stands for.
constexpr int kTableRole = Qt::UserRole;
constexpr int kColumnRole = Qt::UserRole + 1;
constexpr int kAutoIncrementRole = Qt::UserRole + 2;

} // namespace

std::optional<std::vector<LinkedPick>> LinkedColumnsDialog::ask(QWidget *owner, const LinkedColumnsRequest &request)
{
    LinkedColumnsDialog dialog(request, owner);
    const int result = Prompts::scripted() ? Prompts::scriptedDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return std::nullopt;
    return dialog.picks();
}

LinkedColumnsDialog::LinkedColumnsDialog(const LinkedColumnsRequest &request, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("添加关联表字段"));
    setWindowTitle(kTitle);
    auto *v = new QVBoxLayout(this);
    v->setSpacing(8);
    const QString mainTable = request.mainTable.empty() ? QStringLiteral("（未填）") : qs(request.mainTable);
    auto *intro = new QLabel(QStringLiteral("库 ") + qs(request.database) + QStringLiteral(" 中除主表 ") + mainTable
        + QStringLiteral(" 以外的表。勾选的每个字段在字段设置中添加一行，写作 表名.字段名，"
                         "与主表的行一起导入。"));
    intro->setObjectName(QStringLiteral("标签关联表说明"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    v->addWidget(intro);

    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("列表关联表字段"));
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({QStringLiteral("表和字段"), QStringLiteral("类型"), QStringLiteral("数据来源")});
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    const QFontMetrics fm(font());
    m_tree->header()->resizeSection(0, fm.averageCharWidth() * 30);
    m_tree->header()->resizeSection(1, fm.averageCharWidth() * 18);
    m_tree->setMinimumSize(fm.averageCharWidth() * 80, fm.lineSpacing() * 14);
    fill(request);
    v->addWidget(m_tree, 1);

    auto *sources = new QLabel(QStringLiteral("数据来源：指回主表的字段（id、aid、object_id 等）用“主表ID”，"
                                              "其余用数据来源框中选的“")
        + qs(labelOf(request.chosen)) + QStringLiteral("”及其设置；添加后可逐行修改。"));
    sources->setObjectName(QStringLiteral("标签关联表数据来源"));
    sources->setTextFormat(Qt::PlainText);
    sources->setWordWrap(true);
    v->addWidget(sources);
    QPushButton *ok = addOkCancel(*this, v);
    connect(ok, &QPushButton::clicked, this, &LinkedColumnsDialog::confirm);
    m_tree->setFocus(Qt::OtherFocusReason);
}

void LinkedColumnsDialog::fill(const LinkedColumnsRequest &request)
{
    for (const LinkableTable &table : request.tables) {
        auto *branch = new QTreeWidgetItem(m_tree, {qs(table.name)});
        QFont bold = branch->font(0);
        bold.setBold(true);
        branch->setFont(0, bold);
        // Ticking a table ticks each of its columns not in the mapping yet.
        if (table.failure.empty()) {
            branch->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            branch->setCheckState(0, Qt::Unchecked);
        } else {
            branch->setFlags(Qt::ItemIsEnabled);
            new QTreeWidgetItem(branch, {qs(table.failure)});
        }
        for (const TableColumn &column : table.columns) {
            const LinkedPick pick{table.name, column.name, column.autoIncrement};
            const std::string target = linkedTargetText(table.name, column.name);
            const bool present =
                std::find(request.present.begin(), request.present.end(), target) != request.present.end();
            const QString type = qs(column.type) + (column.autoIncrement ? QStringLiteral("（自增）") : QString());
            const QString source = present ? QStringLiteral("已添加")
                                           : qs(labelOf(linkedColumnSource(pick, request.mainTable, request.chosen)));
            auto *item = new QTreeWidgetItem(branch, {qs(column.name), type, source});
            item->setData(0, kTableRole, qs(table.name));
            item->setData(0, kColumnRole, qs(column.name));
            item->setData(0, kAutoIncrementRole, column.autoIncrement);
            // A column the mapping has is shown, greyed and without a box.
            if (present) {
                item->setFlags(Qt::ItemFlags());
                continue;
            }
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
    }
    m_tree->expandAll();
}

std::vector<LinkedPick> LinkedColumnsDialog::picks() const
{
    std::vector<LinkedPick> out;
    for (int t = 0; t < m_tree->topLevelItemCount(); ++t) {
        const QTreeWidgetItem *branch = m_tree->topLevelItem(t);
        for (int c = 0; c < branch->childCount(); ++c) {
            const QTreeWidgetItem *item = branch->child(c);
            if (item->checkState(0) != Qt::Checked || !(item->flags() & Qt::ItemIsUserCheckable))
                continue;
            out.push_back({u8(item->data(0, kTableRole).toString()), u8(item->data(0, kColumnRole).toString()),
                item->data(0, kAutoIncrementRole).toBool()});
        }
    }
    return out;
}

void LinkedColumnsDialog::confirm()
{
    if (picks().empty()) {
        Prompts::message(this, QStringLiteral("请勾选要添加的字段。"), kTitle, MessageIcon::None);
        return;
    }
    accept();
}

} // namespace varnel::gui
