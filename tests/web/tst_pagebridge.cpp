#include <QtTest>
class Tstpagebridge : public QObject { Q_OBJECT };
QTEST_MAIN(Tstpagebridge)
#include "tst_pagebridge.moc"
