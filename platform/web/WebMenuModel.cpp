/*
 * Keeps a context menu as an ordered list that can be read and edited by index or by command id.
 * Reads outside the list give a fallback value instead of failing, and removals report whether
 * they took something out. defaultMenu fills a new model from the type flags.
 */
#include "platform/web/WebMenuModel.h"

#include "platform/web/WebContextMenuParams.h"

int WebMenuModel::count() const
{
    return m_items.size();
}

int WebMenuModel::commandIdAt(int index) const
{
    // A bad index gives -1, just as a real separator does; compare with count() to tell them
    // apart.
    return index >= 0 && index < m_items.size() ? m_items.at(index).commandId : Separator;
}

QString WebMenuModel::labelAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).label : QString();
}

int WebMenuModel::indexOf(int commandId) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        // With duplicate ids the first item is found.
        if (m_items.at(i).commandId == commandId)
            return i;
    }
    return -1;
}

void WebMenuModel::addItem(int commandId, const QString &label)
{
    m_items.append({commandId, label});
}

void WebMenuModel::addSeparator()
{
    m_items.append({Separator, QString()});
}

bool WebMenuModel::remove(int commandId)
{
    // Separators share one id, so they can be removed only by index.
    if (commandId == Separator)
        return false;
    // A missing id becomes index -1, which removeAt refuses with false.
    return removeAt(indexOf(commandId));
}

bool WebMenuModel::removeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return false;
    m_items.removeAt(index);
    return true;
}

void WebMenuModel::clear()
{
    m_items.clear();
}

WebMenuModel WebMenuModel::defaultMenu(int typeFlags)
{
    WebMenuModel menu;
    // The order of the tests decides: Editable with Selection (48) gets the editing menu,
    // Selection with Page (17) only Copy. Link alone (4) leaves the menu empty.
    if (typeFlags & WebContextMenuParams::Editable) {
        menu.addItem(Undo, QStringLiteral("Undo"));
        menu.addItem(Redo, QStringLiteral("Redo"));
        menu.addSeparator();
        menu.addItem(Cut, QStringLiteral("Cut"));
        menu.addItem(Copy, QStringLiteral("Copy"));
        menu.addItem(Paste, QStringLiteral("Paste"));
        menu.addItem(Delete, QStringLiteral("Delete"));
        menu.addSeparator();
        menu.addItem(SelectAll, QStringLiteral("Select All"));
    } else if (typeFlags & WebContextMenuParams::Selection) {
        menu.addItem(Copy, QStringLiteral("Copy"));
    } else if (typeFlags & (WebContextMenuParams::Page | WebContextMenuParams::Frame)) {
        menu.addItem(Back, QStringLiteral("Back"));
        menu.addItem(Forward, QStringLiteral("Forward"));
        menu.addSeparator();
        menu.addItem(Print, QStringLiteral("Print..."));
        menu.addItem(ViewSource, QStringLiteral("View Source"));
    }
    return menu;
}
