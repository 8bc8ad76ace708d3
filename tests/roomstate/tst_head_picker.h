/*
 * Lists the picker tests as private slots, which Qt Test finds and runs; offers_data() supplies
 * the rows for offers().
 */
#pragma once

#include <QObject>

class TestHeadPicker : public QObject
{
    Q_OBJECT

private slots:
    void confirmAtOnce();
    void chooseThirteen();
    void oneChecked();
    void offers_data();
    void offers();
    void closedFromItsOwnSignal();
};
