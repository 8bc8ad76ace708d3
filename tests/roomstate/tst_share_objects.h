/*
 * Declares test cases as private slots, which Qt Test finds through the meta-object and runs in
 * declaration order.
 */
#pragma once

#include <QObject>

class TestShareObjects : public QObject
{
    Q_OBJECT

private slots:
    /* Qt Test pairs this with roomInfo() by the _data suffix, so rename both together. */
    void roomInfo_data();
    void roomInfo();
    void roomInfoWords();
    void routes_data();
    void routes();
    void theme_data();
    void theme();
    void outTest();
    void countObject_data();
    void countObject();
    void countList_data();
    void countList();
    void answerSequence();
    void header_data();
    void header();
    void groups();
    void contestPlaces_data();
    void contestPlaces();
    void ratioAndScore_data();
    void ratioAndScore();
    void rewardStrip_data();
    void rewardStrip();
};
