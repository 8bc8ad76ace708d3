#pragma once

#include <QLabel>
#include <QWidget>

// The notice that an out-of-class test window shows over its page, or null.
inline QLabel *noticeOf(const QWidget *window)
{
    return window ? window->findChild<QLabel *>(QStringLiteral("OutTestWidget_Notice")) : nullptr;
}
