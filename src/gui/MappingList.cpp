#include "gui/MappingList.h"

#include "gui/QtText.h"
#include "mapping/LinkedTarget.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace varnel::gui {
namespace {

constexpr int kIndent = 10;

// Makes room for a row's group line and shows a linked row's column alone,
// set in under its line.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(MappingList &list)
        : QStyledItemDelegate(&list)
        , m_list(list)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!index.parent().isValid() && !m_list.groupTitle(index.row()).isEmpty())
            size.rheight() += m_list.groupLineHeight();
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() != 0 || index.parent().isValid())
            return;
        option->text = m_list.shownTarget(index.row());
        // Set in under the group lines by an empty decoration, so that a
        // chosen row is still marked across its whole width.
        if (grouped() && !(option->features & QStyleOptionViewItem::HasDecoration)) {
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationSize = QSize(kIndent, 1);
        }
    }

private:
    bool grouped() const { return m_list.topLevelItemCount() > 0 && !m_list.groupTitle(0).isEmpty(); }

    MappingList &m_list;
};

} // namespace

MappingList::MappingList(QWidget *parent)
    : QTreeWidget(parent)
{
    // Rows that start a group are higher by their group line.
    setUniformRowHeights(false);
    setItemDelegate(new RowDelegate(*this));
    QAbstractItemModel *rows = model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &MappingList::regroup);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &MappingList::regroup);
    connect(rows, &QAbstractItemModel::modelReset, this, &MappingList::regroup);
    connect(rows, &QAbstractItemModel::layoutChanged, this, &MappingList::regroup);
    connect(rows, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from) {
        if (from.column() == 0)
            regroup();
    });
}

MappingList::~MappingList()
{
    model()->disconnect(this);
}

int MappingList::currentRow() const
{
    const QTreeWidgetItem *item = currentItem();
    return item ? indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) : -1;
}

void MappingList::makeCurrent(int row)
{
    QTreeWidgetItem *item = row >= 0 ? topLevelItem(row) : nullptr;
    if (!item)
        return;
    setCurrentItem(item);
    scrollToItem(item);
}

void MappingList::setMainTable(const QString &table)
{
    m_mainTable = u8(table);
    regroup();
}

QString MappingList::groupTitle(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_groups.size() || !m_groups[row].startsGroup)
        return {};
    const std::string &table = m_groups[row].table;
    if (table.empty())
        return m_mainTable.empty() ? QStringLiteral("主表") : QStringLiteral("主表 ") + qs(m_mainTable);
    return QStringLiteral("关联表 ") + qs(table);
}

QString MappingList::shownTarget(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    if (!item)
        return {};
    const QString target = item->text(0);
    if (static_cast<std::size_t>(row) >= m_groups.size() || m_groups[row].table.empty())
        return target;
    return qs(resolveTarget(u8(target), m_mainTable, [](std::string_view) { return true; }).column);
}

int MappingList::groupLineHeight() const
{
    return fontMetrics().height() + 8;
}

void MappingList::regroup()
{
    std::vector<std::string> targets;
    targets.reserve(static_cast<std::size_t>(topLevelItemCount()));
    for (int r = 0; r < topLevelItemCount(); ++r)
        targets.push_back(u8(topLevelItem(r)->text(0)));
    std::vector<RowGroup> groups = rowGroups(targets, m_mainTable);
    if (groups == m_groups)
        return;
    const bool linesMoved = [&] {
        if (groups.size() != m_groups.size())
            return true;
        for (std::size_t r = 0; r < groups.size(); ++r) {
            if (groups[r].startsGroup != m_groups[r].startsGroup)
                return true;
        }
        return false;
    }();
    m_groups = std::move(groups);
    // Row heights are kept by the view: a line that came or went is a new
    // height, and the scroll bar's range with it.
    if (linesMoved)
        doItemsLayout();
    viewport()->update();
}

void MappingList::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString title = index.parent().isValid() ? QString() : groupTitle(index.row());
    if (title.isEmpty()) {
        QTreeWidget::drawRow(painter, option, index);
        return;
    }
    const int line = groupLineHeight();
    const QRect head(0, option.rect.top(), viewport()->width(), line);
    painter->save();
    painter->fillRect(head, palette().color(QPalette::AlternateBase));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(head.bottomLeft(), head.bottomRight());
    QFont bold = font();
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(palette().color(QPalette::Text));
    const QRect text = head.adjusted(4, 0, -4, 0);
    painter->drawText(
        text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(bold).elidedText(title, Qt::ElideMiddle, text.width()));
    painter->restore();
    QStyleOptionViewItem row = option;
    row.rect.setTop(option.rect.top() + line);
    QTreeWidget::drawRow(painter, row, index);
}

void MappingList::focusInEvent(QFocusEvent *event)
{
    const bool hadCurrent = currentIndex().isValid();
    if (hadCurrent) {
        QTreeWidget::focusInEvent(event);
        return;
    }
    // The view makes its first row current when focus arrives without one;
    // take that back before anyone hears of it.
    {
        const QSignalBlocker block(this);
        const QSignalBlocker blockSelection(selectionModel());
        QTreeWidget::focusInEvent(event);
        selectionModel()->clear();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    viewport()->update();
}

} // namespace varnel::gui
