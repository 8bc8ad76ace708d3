#include <QtTest>
class Tstlobbypage : public QObject { Q_OBJECT };
QTEST_MAIN(Tstlobbypage)
#include "tst_lobbypage.moc"
