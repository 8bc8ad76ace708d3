#pragma once

#include <QString>

// The room message that hands in an out-of-class test, shared by the sixteen-seat and large rooms.
class OutTestAnswer
{
public:
    // {"domain":"out_test","command":"submit","domain_id":37,"content":{"data": <the page's object>}}
    // as compact JSON. Text that is no JSON object gives an empty object (and a warning).
    static QString message(const QString &pageData);
};
