#pragma once

class QAction;
class QMenu;
class QPoint;

namespace varnel::gui {

// Shows a menu of the program's own at `at` (global) and gives the action
// chosen, or null. With Prompts scripted the menu is not shown: its items,
// those of its submenus as "submenu ▸ item", are recorded as a menu of names
// and the queued choice is taken (a disabled item chosen is no choice).
QAction *chooseFromMenu(QMenu &menu, const QPoint &at);

} // namespace varnel::gui
