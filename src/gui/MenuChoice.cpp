#include "gui/MenuChoice.h"

#include "gui/Prompts.h"

#include <QAction>
#include <QMenu>

#include <vector>

namespace varnel::gui {
namespace {

void collect(const QMenu &menu, const QString &path, std::vector<QAction *> &actions, QStringList &names)
{
    for (QAction *a : menu.actions()) {
        if (a->isSeparator())
            continue;
        QString text = a->text();
        text.replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (const QMenu *sub = a->menu()) {
            collect(*sub, path + text + QStringLiteral(" ▸ "), actions, names);
            continue;
        }
        actions.push_back(a);
        names << path + text;
    }
}

} // namespace

QAction *chooseFromMenu(QMenu &menu, const QPoint &at)
{
    if (!Prompts::scripted())
        return menu.exec(at);
    std::vector<QAction *> actions;
    QStringList names;
    collect(menu, QString(), actions, names);
    const QString chosen = Prompts::scriptedPick(names);
    const auto index = names.indexOf(chosen);
    if (chosen.isEmpty() || index < 0)
        return nullptr;
    QAction *action = actions[static_cast<std::size_t>(index)];
    return action->isEnabled() ? action : nullptr;
}

} // namespace varnel::gui
