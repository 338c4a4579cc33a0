#include "gui/AfterImportSqlDialog.h"

#include "gui/LayoutParts.h"
#include "gui/Prompts.h"

#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnel::gui {
namespace {

const QString kTitle = QStringLiteral("导入后执行的 SQL");

QLabel *note(const QString &text, const char *name)
{
    auto *l = new QLabel(text);
    l->setObjectName(QString::fromUtf8(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

} // namespace

std::optional<QString> askAfterImportSql(QWidget *owner, const QString &statement)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("导入后执行的SQL"));
    dialog.setWindowTitle(kTitle);
    auto *v = new QVBoxLayout(&dialog);
    v->setSpacing(8);
    v->addWidget(note(QStringLiteral("导入结束后，在导入的库中执行一次（只在至少存入了一篇文章时）。"
                                     "多条语句用分号隔开，依次执行，一条失败则后面的不再执行。留空则不执行。"),
        "标签导入后SQL说明"));
    auto *editor = new QPlainTextEdit;
    editor->setObjectName(QStringLiteral("编辑框导入后SQL语句"));
    editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor->setTabChangesFocus(true);
    QString shown = statement;
    editor->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const QFontMetrics fm(editor->font());
    editor->setMinimumSize(fm.averageCharWidth() * 72, fm.lineSpacing() * 8 + 12);
    v->addWidget(editor, 1);
    v->addWidget(note(QStringLiteral("例如重新统计各分类的文章数。执行失败时已导入的文章仍然保留，"
                                     "导入完成的消息会说明失败的原因。"),
        "标签导入后SQL失败时"));
    QPushButton *ok = addOkCancel(dialog, v);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    editor->setFocus(Qt::OtherFocusReason);

    const int result = Prompts::scripted() ? Prompts::scriptedDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return std::nullopt;
    return editor->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QString afterImportSqlToolTip(const QString &statement)
{
    const QString trimmed = statement.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("导入后执行的 SQL：未设置");
    constexpr qsizetype kMost = 300;
    QString shown = trimmed.size() > kMost ? trimmed.left(kMost) + QStringLiteral("…") : trimmed;
    return QStringLiteral("导入后执行的 SQL：\n") + shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace varnel::gui
