#pragma once

#include <QTest>

// How long a test waits for what it checks: enough for a machine busy with a full build beside the
// tests, or for the sanitizers' slower code. A passing test never waits it out.
constexpr int TestWait = 15000;

// Qt's QTRY_VERIFY, QTRY_VERIFY2 and QTRY_COMPARE give up after 5 s, which a page load or another
// process's answer can take on a crowded machine; here they wait the shared bound. Every test
// program is built with this header included first (see quillory_test), so a plain QTRY_* in any
// test means this bound.
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), TestWait)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), TestWait)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT((expr), expected, TestWait)
