/*
 * Declares a Qt Test class whose slots run once per row of their _data partner; memberTable has
 * none.
 */
#pragma once

#include <QObject>

class TestMembersSeats : public QObject
{
    Q_OBJECT

private slots:
    void memberList_data();
    void memberList();
    void join_data();
    void join();
    void leave_data();
    void leave();
    void memberTable();
    void rosterNames_data();
    void rosterNames();
    void seats_data();
    void seats();
};
