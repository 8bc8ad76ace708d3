#pragma once

#include <QString>
#include <QVector>

// The items of a context menu before it is shown. Separators carry command id -1.
class WebMenuModel
{
public:
    enum CommandId
    {
        Back = 100,
        Forward = 101,
        Reload = 102,
        Undo = 110,
        Redo = 111,
        Cut = 112,
        Copy = 113,
        Paste = 114,
        Delete = 115,
        SelectAll = 116,
        Print = 131,
        ViewSource = 132,
        Separator = -1,
    };

    struct Item
    {
        int commandId;
        QString label;
    };

    int count() const;
    int commandIdAt(int index) const;
    QString labelAt(int index) const;
    int indexOf(int commandId) const;

    void addItem(int commandId, const QString &label);
    void addSeparator();
    // False when there was no such item.
    bool remove(int commandId);
    bool removeAt(int index);
    void clear();

    // The menu the layer offers before any handler changes it, chosen by the type flags.
    static WebMenuModel defaultMenu(int typeFlags);

private:
    QVector<Item> m_items;
};
