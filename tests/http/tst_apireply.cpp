/*
 * Checks how a reply body is judged and how numbers, system names and request addresses are
 * converted, without sending a request. The three rule tests share one set of columns and one
 * checking routine, so a row holds only a body and the verdict expected of it. The verdict has two
 * independent parts: what the call returns, and whether its data step may run on the body. The
 * remaining tests call static helpers directly with a table of inputs and results.
 */
#include "app/ApiReply.h"
#include "app/HttpInterFace.h"

#include <QtTest>

// The reply rules and the pure helpers of the API client.
class tst_ApiReply : public QObject
{
    Q_OBJECT

private slots:
    void messageRule_data();
    void messageRule();
    void refuseFalseRule_data();
    void refuseFalseRule();
    void strictRule_data();
    void strictRule();
    void toInt_data();
    void toInt();
    void osName_data();
    void osName();
    void apiUrl_data();
    void apiUrl();

private:
    void addRuleColumns();
    void checkRule(ApiReply::Rule rule);
};

// Must run before the first newRow of a rule's data function; the names and types here have to
// match what checkRule() fetches.
void tst_ApiReply::addRuleColumns()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("runData");
}

// Reads the current row of whichever rule test called it. A failing QCOMPARE returns from here
// only, which is enough because the callers do nothing afterwards.
void tst_ApiReply::checkRule(ApiReply::Rule rule)
{
    QFETCH(QString, body);
    QFETCH(bool, result);
    QFETCH(bool, runData);
    const ApiReply::Verdict verdict = ApiReply(body).check(rule);
    QCOMPARE(verdict.result, result);
    QCOMPARE(verdict.runData, runData);
}

void tst_ApiReply::messageRule_data()
{
    addRuleColumns();
    QTest::newRow("empty body") << "" << false << false;
    // Not JSON, yet the call counts as successful; only the data step is held back. The body cut
    // in the next row is treated the same way.
    QTest::newRow("html page") << "<html>502</html>" << true << false;
    QTest::newRow("cut json") << R"({"meta":{"success":true)" << true << false;
    QTest::newRow("success ok") << R"({"meta":{"success":true,"message":"ok"},"data":1})" << true << true;
    // This rule refuses a true success whose message is present but not "ok". A missing message
    // passes, and so does a success that is false or not a boolean.
    QTest::newRow("success, other message")
        << R"({"meta":{"success":true,"message":"busy"}})" << false << false;
    QTest::newRow("success, message not text")
        << R"({"meta":{"success":true,"message":5}})" << false << false;
    QTest::newRow("success, no message") << R"({"meta":{"success":true}})" << true << true;
    QTest::newRow("success false") << R"({"meta":{"success":false,"message":"no"}})" << true << true;
    QTest::newRow("success as text") << R"({"meta":{"success":"true","message":"busy"}})" << true << true;
    QTest::newRow("no meta") << R"({"data":[]})" << true << true;
    QTest::newRow("array body") << "[1,2]" << true << true;
}

void tst_ApiReply::messageRule()
{
    checkRule(ApiReply::Rule::Message);
}

void tst_ApiReply::refuseFalseRule_data()
{
    addRuleColumns();
    // Unlike the message rule, an empty body passes here, though there is still nothing for the
    // data step to run on.
    QTest::newRow("empty body") << "" << true << false;
    QTest::newRow("html page") << "<html>502</html>" << true << false;
    QTest::newRow("success false") << R"({"meta":{"success":false}})" << false << false;
    QTest::newRow("success true") << R"({"meta":{"success":true,"message":"busy"}})" << true << true;
    QTest::newRow("no success") << R"({"meta":{},"data":{}})" << true << true;
    // Only the JSON boolean false refuses: the text "false" and the number 0 pass and let the data
    // step run.
    QTest::newRow("success as text false") << R"({"meta":{"success":"false"}})" << true << true;
    QTest::newRow("success 0") << R"({"meta":{"success":0}})" << true << true;
}

void tst_ApiReply::refuseFalseRule()
{
    checkRule(ApiReply::Rule::RefuseFalse);
}

void tst_ApiReply::strictRule_data()
{
    addRuleColumns();
    QTest::newRow("empty body") << "" << false << false;
    QTest::newRow("html page") << "<html>502</html>" << false << false;
    // Only the JSON boolean true passes, whatever the message says. In these rows runData stays
    // false even then, so the caller has to read the body itself.
    QTest::newRow("success true") << R"({"meta":{"success":true,"message":"busy"}})" << true << false;
    QTest::newRow("success false") << R"({"meta":{"success":false}})" << false << false;
    QTest::newRow("no success") << R"({"meta":{"message":"ok"}})" << false << false;
    QTest::newRow("success 1") << R"({"meta":{"success":1}})" << false << false;
    QTest::newRow("success as text") << R"({"meta":{"success":"true"}})" << false << false;
}

void tst_ApiReply::strictRule()
{
    checkRule(ApiReply::Rule::Strict);
}

void tst_ApiReply::toInt_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("expected");
    QTest::newRow("integer") << "[1700000000]" << 1700000000;
    QTest::newRow("negative") << "[-5]" << -5;
    // Nothing is rounded or cut to fit: a fraction, a number outside int, a text or a null gives
    // 0.
    QTest::newRow("fraction") << "[1.5]" << 0;
    QTest::newRow("13 digits") << "[1700000000000]" << 0;
    QTest::newRow("int max") << "[2147483647]" << 2147483647;
    QTest::newRow("past int max") << "[2147483648]" << 0;
    QTest::newRow("text") << "[\"12\"]" << 0;
    QTest::newRow("null") << "[null]" << 0;
}

void tst_ApiReply::toInt()
{
    QFETCH(QString, json);
    QFETCH(int, expected);
    // A JSON document needs an array or object at its top, so each value is wrapped in a
    // one-element array and taken out again.
    const QJsonValue value = QJsonDocument::fromJson(json.toUtf8()).array().at(0);
    QCOMPARE(ApiReply::toInt(value), expected);
}

void tst_ApiReply::osName_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("name");
    // Versions below 6.2 share the name "Windows 7", older systems included.
    QTest::newRow("XP") << 5 << 1 << "Windows 7";
    QTest::newRow("Vista") << 6 << 0 << "Windows 7";
    QTest::newRow("7") << 6 << 1 << "Windows 7";
    QTest::newRow("8") << 6 << 2 << "Windows 8";
    QTest::newRow("8.1") << 6 << 3 << "Windows 8_1";
    QTest::newRow("6.4") << 6 << 4 << "Windows 10";
    QTest::newRow("10") << 10 << 0 << "Windows 10";
    QTest::newRow("10.5") << 10 << 5 << "Windows 10";
    // An unknown major version gives an empty name rather than the nearest known one.
    QTest::newRow("11") << 11 << 0 << "";
}

void tst_ApiReply::osName()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, name);
    QCOMPARE(HttpInterFace::osName(major, minor), name);
}

void tst_ApiReply::apiUrl_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("plain") << "abc-1.2_x~"
                           << "abc-1.2_x~";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("ampersand") << "a&b=1"
                               << "a%26b%3D1";
    QTest::newRow("hash") << "#1"
                          << "%231";
    QTest::newRow("space and plus") << "a b+c"
                                    << "a%20b%2Bc";
    // "%3" looks like a QString::arg placeholder; it must come out as "%253", not be replaced by
    // another value.
    QTest::newRow("percent and placeholder") << "%3 50%"
                                             << "%253%2050%25";
    QTest::newRow("chinese") << QString::fromUtf8("摄像头") << "%E6%91%84%E5%83%8F%E5%A4%B4";
}

void tst_ApiReply::apiUrl()
{
    QFETCH(QString, value);
    QFETCH(QString, encoded);
    // The second pair shows that an "&" or "#" in the first value neither splits it nor cuts off
    // what follows.
    const QString url = HttpInterFace::apiUrl("http://h:1", "/p", {{"first", value}, {"second", "2"}});
    QCOMPARE(url, QString("http://h:1/p?first=" + encoded + "&second=2"));
    // The URL object keeps every escape, so the server reads the same keys and values.
    QCOMPARE(QUrl(url, QUrl::TolerantMode).query(QUrl::FullyEncoded),
             QString("first=" + encoded + "&second=2"));
    // Without pairs there is no trailing "?".
    QCOMPARE(HttpInterFace::apiUrl("http://h:1", "/p"), QString("http://h:1/p"));
}

QTEST_GUILESS_MAIN(tst_ApiReply)
#include "tst_apireply.moc"
