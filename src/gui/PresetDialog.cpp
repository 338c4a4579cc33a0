#include "gui/PresetDialog.h"

#include "gui/LayoutParts.h"
#include "gui/Prompts.h"
#include "gui/QtText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace varnel::gui {
namespace {

QLabel *note(const QString &text, const char *name)
{
    auto *l = new QLabel(text);
    l->setObjectName(QString::fromUtf8(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

} // namespace

std::optional<PresetChoice> PresetDialog::ask(
    QWidget *owner, const PresetQuestions &questions, CategoryReader reader, const QString &unavailable)
{
    PresetDialog dialog(questions, std::move(reader), unavailable, owner);
    const int result = Prompts::scripted() ? Prompts::scriptedDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

PresetDialog::PresetDialog(
    const PresetQuestions &questions, CategoryReader reader, const QString &unavailable, QWidget *parent)
    : QDialog(parent)
    , m_reader(std::move(reader))
{
    const QString title = qs(questions.title);
    setObjectName(QStringLiteral("预设"));
    setWindowTitle(QStringLiteral("预设：") + title);
    auto *v = new QVBoxLayout(this);
    v->setSpacing(8);
    v->addWidget(note(QStringLiteral("把文章导入 ") + title
            + QStringLiteral(" 网站自己的表。确定后，表名、字段设置和导入后执行的 SQL 换成预设的"
                             "（现有的字段设置被替换），服务器、库名和文章目录不变。"),
        "标签预设说明"));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    m_prefix = new QLineEdit(qs(questions.defaultPrefix));
    m_prefix->setObjectName(QStringLiteral("编辑框表前缀"));
    grid->addWidget(label("表前缀："), 0, 0);
    grid->addWidget(m_prefix, 0, 1, 1, 2);

    m_category = new QComboBox;
    m_category->setObjectName(QStringLiteral("组合框分类"));
    m_category->setEditable(true);
    m_category->setInsertPolicy(QComboBox::NoInsert);
    auto *read = makeButton(QStringLiteral("按钮读取分类"), QStringLiteral("读取"), this);
    fitWidth(read, 56);
    read->setEnabled(static_cast<bool>(m_reader));
    read->setToolTip(QStringLiteral("按现在的表前缀重新读取网站的分类"));
    grid->addWidget(label("分类："), 1, 0);
    grid->addWidget(m_category, 1, 1);
    grid->addWidget(read, 1, 2);
    m_categoryNote = note(unavailable, "标签分类说明");
    grid->addWidget(m_categoryNote, 2, 1, 1, 2);

    m_published = new QRadioButton(QStringLiteral("发布"));
    m_published->setObjectName(QStringLiteral("单选框发布"));
    m_draft = new QRadioButton(QStringLiteral("草稿"));
    m_draft->setObjectName(QStringLiteral("单选框草稿"));
    m_published->setChecked(true);
    auto *state = new QButtonGroup(this);
    state->addButton(m_published);
    state->addButton(m_draft);
    grid->addWidget(label("文章状态："), 3, 0);
    grid->addWidget(row({m_published, m_draft}), 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    const QFontMetrics fm(font());
    grid->setColumnMinimumWidth(1, fm.averageCharWidth() * 44);
    v->addLayout(grid);

    QPushButton *ok = addOkCancel(*this, v);
    connect(ok, &QPushButton::clicked, this, &PresetDialog::confirm);
    connect(read, &QPushButton::clicked, this, &PresetDialog::readCategories);
    // Another prefix names other tables: their categories, once it is typed.
    connect(m_prefix, &QLineEdit::editingFinished, this, [this] {
        if (m_prefix->text().trimmed() != m_readFor)
            readCategories();
    });
    if (m_reader)
        readCategories();
    m_category->setFocus(Qt::OtherFocusReason);
}

void PresetDialog::readCategories()
{
    if (!m_reader)
        return;
    m_readFor = m_prefix->text().trimmed();
    const QString typed = m_category->currentText();
    m_categories.clear();
    m_category->clear();
    if (const auto refused = prefixRefusal(u8(m_readFor))) {
        m_categoryNote->setText(qs(*refused));
        return;
    }
    Result<std::vector<SiteCategory>> read = m_reader(u8(m_readFor));
    if (!read) {
        m_categoryNote->setText(QStringLiteral("读取分类失败：") + qs(read.error().message)
            + QStringLiteral("\n请检查表前缀，或直接填写分类的 ID。"));
        m_category->setEditText(typed);
        return;
    }
    m_categories = std::move(*read);
    for (const SiteCategory &category : m_categories)
        m_category->addItem(qs(categoryLabel(category)), qs(category.id));
    m_categoryNote->setText(m_categories.empty()
            ? QStringLiteral("网站还没有分类：请直接填写分类的 ID。")
            : QStringLiteral("共 %1 个分类；也可以直接填写分类的 ID。").arg(m_categories.size()));
    if (m_categories.empty())
        m_category->setEditText(typed);
}

PresetChoice PresetDialog::choice() const
{
    PresetChoice c;
    c.prefix = u8(m_prefix->text().trimmed());
    c.category = categoryIdOf(u8(m_category->currentText()), m_categories).value_or("");
    c.published = m_published->isChecked();
    return c;
}

void PresetDialog::confirm()
{
    if (const auto refused = prefixRefusal(u8(m_prefix->text().trimmed()))) {
        Prompts::message(this, qs(*refused), windowTitle(), MessageIcon::None);
        m_prefix->setFocus(Qt::OtherFocusReason);
        m_prefix->selectAll();
        return;
    }
    if (!categoryIdOf(u8(m_category->currentText()), m_categories)) {
        Prompts::message(
            this, QStringLiteral("请选择一个分类，或填写分类的 ID（数字）。"), windowTitle(), MessageIcon::None);
        m_category->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

} // namespace varnel::gui
