/*
 * Checks three pieces of class membership: MemberListReader turns message texts into records,
 * MemberTable keeps the records and looks them up, and SeatBook gives members a tile and a
 * position. Most tests are driven by rows from a _data slot, and flatten the result into one text
 * so that a single comparison covers content and order. The reader tests also hold a WarningLog,
 * because a row states whether its input has to be warned about. The seat test runs small scripts
 * and checks the book's own consistency after each step.
 */
#include "tst_members_seats.h"

#include "WarningLog.h"
#include "rooms/MemberListReader.h"
#include "rooms/MemberTable.h"
#include "rooms/SeatBook.h"

#include <QtTest>

namespace {

// The class the tests sit in: the teacher's user id, the student's own user and RTC ids.
const MemberListReader::Exclusions Class{100, 200, 2000};

// {"id","name","agoraId","role"} as the message server lists a member.
QString member(const QString &id, const QString &name, const QString &agoraId,
               const QString &role = "STUDENT")
{
    // One arg() call with four texts fills the markers in a single pass, so a "%" inside a name is
    // not taken for a marker.
    return QStringLiteral(R"({"id":"%1","name":"%2","agoraId":"%3","role":["%4"]})")
        .arg(id, name, agoraId, role);
}

QString list(const QStringList &members)
{
    return QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Records as "agoraId/uid/name", joined by blanks.
QString describe(const QVector<MemberRecord> &records)
{
    // The records keep their order, so a comparison of the text also checks the order.
    QStringList parts;
    for (const MemberRecord &r : records)
        parts << QStringLiteral("%1/%2/%3").arg(r.agoraId).arg(r.uid).arg(r.name);
    return parts.join(QLatin1Char(' '));
}

QString students(int count)
{
    // Member i gets user id 300 + i, RTC id 3000 + i and the name S with i: the third is 303,
    // 3003, S3. expectedStudents() has to follow the same numbering.
    QStringList members;
    for (int i = 1; i <= count; ++i)
        members << member(QString::number(300 + i), QStringLiteral("S%1").arg(i), QString::number(3000 + i));
    return list(members);
}

QString expectedStudents(int count)
{
    QStringList parts;
    for (int i = 1; i <= count; ++i)
        parts << QStringLiteral("%1/%2/S%3").arg(3000 + i).arg(300 + i).arg(i);
    return parts.join(QLatin1Char(' '));
}

} // namespace

void TestMembersSeats::memberList_data()
{
    QTest::addColumn<QString>("text");
    // Whether a text is a list at all is kept apart from whether something was logged, since a
    // readable list can still lose single entries with a warning.
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("logged");

    // An empty array is a proper list with nobody in it, not an unreadable text.
    QTest::newRow("empty list") << "[]" << true << "" << false;
    QTest::newRow("three") << students(3) << true << expectedStudents(3) << false;
    QTest::newRow("five") << students(5) << true << expectedStudents(5) << false;
    // All are listed; the seats decide who sits.
    QTest::newRow("seven") << students(7) << true << expectedStudents(7) << false;
    QTest::newRow("not JSON") << "[{\"id\":" << false << "" << true;
    QTest::newRow("empty text") << "" << false << "" << true;
    QTest::newRow("not an array") << member("301", "A", "3001") << false << "" << true;
    // Leaving out the teacher (100) and the student (200, 2000) is expected, so it is not logged.
    QTest::newRow("teacher and self left out")
        << list({member("100", "Teacher", "1000", "TEACHER"), member("301", "A", "3001"),
                 member("200", "Me", "2000"), member("302", "B", "3002")})
        << true << "3001/301/A 3002/302/B" << false;
    // The user id alone is enough to leave the teacher out, whatever the role says.
    QTest::newRow("teacher's user id as a student")
        << list({member("100", "T", "1000"), member("301", "A", "3001")}) << true << "3001/301/A" << false;
    // User id 999 is foreign, but the RTC id 2000 matches the own one, and either match is enough.
    QTest::newRow("own RTC id under another user id")
        << list({member("999", "Me", "2000"), member("301", "A", "3001")}) << true << "3001/301/A" << false;
    // An entry with number ids is dropped with a warning, and reading goes on with the next entry.
    QTest::newRow("ids as JSON numbers")
        << R"([{"id":301,"name":"A","agoraId":3001,"role":["STUDENT"]},)" + member("302", "B", "3002") + "]"
        << true << "3002/302/B" << true;
    // 4294967295 has all 32 bits set and is refused; 4294967294, one less, is the largest RTC id
    // accepted.
    QTest::newRow("agoraId x, 0, -3, all bits")
        << list({member("301", "A", "x"), member("302", "B", "0"), member("303", "C", "-3"),
                 member("304", "D", "4294967295"), member("305", "E", "4294967294")})
        << true << "4294967294/305/E" << true;
    // 2147483647 is the largest int and passes, one more does not. The blank in front of 302 is
    // not trimmed away but makes the id unreadable.
    QTest::newRow("user id past int, blank, empty")
        << list({member("2147483648", "A", "3001"), member(" 302", "B", "3002"), member("", "C", "3003"),
                 member("2147483647", "D", "3004")})
        << true << "3004/2147483647/D" << true;
    // The RTC id decides what counts as a repeat: the first entry stays although the second has
    // another user id, and the repeat is logged.
    QTest::newRow("listed twice") << list({member("301", "A", "3001"), member("305", "A again", "3001")})
                                  << true << "3001/301/A" << true;
    // An entry counts when its role is an array that contains "STUDENT" in capitals; a further
    // role beside it does no harm. A bare text, an empty array, no role, lower case and elements
    // that are no objects are passed over without a warning.
    QTest::newRow("roles") << QStringLiteral(
                                  R"([{"id":"301","name":"A","agoraId":"3001","role":"STUDENT"},)"
                                  R"({"id":"302","name":"B","agoraId":"3002","role":[]},)"
                                  R"({"id":"303","name":"C","agoraId":"3003"},)"
                                  R"({"id":"304","name":"D","agoraId":"3004","role":["student"]},)"
                                  R"(5,"x",null,)"
                                  R"({"id":"305","name":"E","agoraId":"3005","role":["STUDENT","TEACHER"]}])")
                           << true << "3005/305/E" << false;
    // An unusable name costs only the name: the record stays, with nothing after the last slash
    // and no warning.
    QTest::newRow("name not a text") << R"([{"id":"301","name":7,"agoraId":"3001","role":["STUDENT"]}])"
                                     << true << "3001/301/" << false;
}

void TestMembersSeats::memberList()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(QString, expected);
    QFETCH(bool, logged);

    // Created before the reader runs, and empty at the start, so no row sees the warnings of an
    // earlier one.
    WarningLog log;
    const std::optional<QVector<MemberRecord>> result = MemberListReader::readList(text, Class);
    QCOMPARE(result.has_value(), readable);
    // Without a list there is nothing to describe, so the expected text of an unreadable row is
    // not looked at.
    if (result)
        QCOMPARE(describe(*result), expected);
    QCOMPARE(log.any(), logged);
}

void TestMembersSeats::join_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("agoraId");
    QTest::addColumn<QString>("expected");

    QTest::newRow("student") << "301"
                             << "3001"
                             << "3001/301/Name";
    // Both upper limits at once: the largest int as user id and the RTC id one below all bits set.
    QTest::newRow("largest ids") << "2147483647"
                                 << "4294967294"
                                 << "4294967294/2147483647/Name";
    QTest::newRow("RTC id 0") << "301"
                              << "0"
                              << "";
    QTest::newRow("RTC id x") << "301"
                              << "x"
                              << "";
    QTest::newRow("RTC id empty") << "301"
                                  << ""
                                  << "";
    QTest::newRow("RTC id all bits") << "301"
                                     << "4294967295"
                                     << "";
    QTest::newRow("user id negative") << "-301"
                                      << "3001"
                                      << "";
    // Converted as a number, "+301" would give 301, so this row demands that the form of the text
    // is checked too.
    QTest::newRow("user id with sign") << "+301"
                                       << "3001"
                                       << "";
}

void TestMembersSeats::join()
{
    QFETCH(QString, uid);
    QFETCH(QString, agoraId);
    QFETCH(QString, expected);

    WarningLog log;
    const std::optional<MemberRecord> record =
        MemberListReader::readJoin(uid, QStringLiteral("Name"), agoraId);
    // describe() takes a list, so the single record is wrapped; a refused join is compared as an
    // empty text.
    QCOMPARE(record ? describe({*record}) : QString(), expected);
    // A refusal has to be logged, and an accepted join has to stay quiet.
    QCOMPARE(log.any(), expected.isEmpty());
}

void TestMembersSeats::leave_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    // An unreadable departure reports user id 0, even where the text contained a number, as in
    // "T101".
    QTest::addColumn<int>("userId");

    QTest::newRow("student") << "301" << int(MemberListReader::Leave::Student) << 301;
    QTest::newRow("teacher") << "T100" << int(MemberListReader::Leave::Teacher) << 100;
    // The teacher's user id without the "T" is a student's departure, as the server means it.
    QTest::newRow("teacher's id bare") << "100" << int(MemberListReader::Leave::Student) << 100;
    // The "T" is not enough: the number behind it has to be the teacher's user id, which the test
    // passes as 100.
    QTest::newRow("another teacher") << "T101" << int(MemberListReader::Leave::Unreadable) << 0;
    QTest::newRow("T alone") << "T" << int(MemberListReader::Leave::Unreadable) << 0;
    QTest::newRow("empty") << "" << int(MemberListReader::Leave::Unreadable) << 0;
    // The whole text has to be the id. Neither JSON around it nor blanks, as in the next row, are
    // peeled off.
    QTest::newRow("JSON") << R"({"uid":"301"})" << int(MemberListReader::Leave::Unreadable) << 0;
    QTest::newRow("blank around") << " 301 " << int(MemberListReader::Leave::Unreadable) << 0;
    QTest::newRow("zero") << "0" << int(MemberListReader::Leave::Unreadable) << 0;
    QTest::newRow("past int") << "99999999999" << int(MemberListReader::Leave::Unreadable) << 0;
}

void TestMembersSeats::leave()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(int, userId);

    WarningLog log;
    const MemberListReader::Leave leave = MemberListReader::readLeave(text, 100);
    QCOMPARE(int(leave.kind), kind);
    QCOMPARE(leave.userId, userId);
    // A departure of some other teacher counts as unreadable too, so it is logged like garbage.
    QCOMPARE(log.any(), kind == MemberListReader::Leave::Unreadable);
}

void TestMembersSeats::memberTable()
{
    // The braces below give RTC id, user id and name, in this order.
    MemberTable table;
    QVERIFY(table.addIfNew({3001, 301, "A"}));
    QVERIFY(table.addIfNew({3002, 302, "B"}));
    // A second join of a listed member adds no second record.
    QVERIFY(!table.addIfNew({3001, 301, "A again"}));
    // 4294967294 is 2^32 - 2, which becomes -2 in a signed 32-bit int; the conversion further down
    // relies on this value.
    QVERIFY(table.addIfNew({4294967294u, 303, "C"}));
    // Puts back the same records plus a second one of user 302 under another RTC id, so the lookup
    // by user id has two to choose from.
    table.replace(table.records() + QVector<MemberRecord>{{3004, 302, "B's second device"}});

    // The departure names a user id: the last record of it gives the RTC id.
    QCOMPARE(table.agoraIdOfUser(302), std::optional<uid_t>(3004));
    // The two lookups report a miss differently: this one has no value, while uidOfRtcId() gives
    // -1.
    QVERIFY(!table.agoraIdOfUser(999));
    QCOMPARE(table.uidOfRtcId(4294967294u), 303);
    QCOMPARE(table.uidOfRtcId(1), -1);
    // The class data keeps RTC ids signed.
    QCOMPARE(table.toRoomUsers().at(2).id, -2);
    QCOMPARE(table.toRoomUsers().at(2).user_name, QStringLiteral("C"));

    // The return value is the number of records removed, so the second call, with the record gone,
    // gives 0 and is no error.
    QCOMPARE(table.removeByAgoraId(3001), 1);
    QCOMPARE(table.removeByAgoraId(3001), 0);
    QCOMPARE(describe(table.records()),
             QStringLiteral("3002/302/B 4294967294/303/C 3004/302/B's second device"));
    table.clear();
    QVERIFY(table.isEmpty());
}

void TestMembersSeats::rosterNames_data()
{
    // The key says which of the two ids is matched. The other one in the row (9 or 0) fits no
    // roster entry, so a match on the wrong id would show as a miss.
    QTest::addColumn<int>("key");
    QTest::addColumn<uint>("agoraId");
    QTest::addColumn<int>("uid");
    QTest::addColumn<QString>("name");

    // Numbers count from 1 in roster order: user 305 is in the fifth entry.
    QTest::newRow("fifth by user id") << int(MemberTable::RosterKey::UserId) << 9u << 305 << "5 Name";
    // A miss leaves out the number but keeps the blank in front of the name.
    QTest::newRow("missing by user id") << int(MemberTable::RosterKey::UserId) << 9u << 999 << " Name";
    // The roster lists user 301 twice: the last entry counts.
    QTest::newRow("twice by user id") << int(MemberTable::RosterKey::UserId) << 9u << 301 << "6 Name";
    QTest::newRow("second by RTC id") << int(MemberTable::RosterKey::RtcId) << 3002u << 0 << "2 Name";
    // The roster holds this id as -2 in its fourth entry, so the match has to bridge the signed
    // and the unsigned form.
    QTest::newRow("RTC id past 2^31") << int(MemberTable::RosterKey::RtcId) << 4294967294u << 0 << "4 Name";
    QTest::newRow("missing by RTC id") << int(MemberTable::RosterKey::RtcId) << 7u << 0 << " Name";
}

void TestMembersSeats::rosterNames()
{
    QFETCH(int, key);
    QFETCH(uint, agoraId);
    QFETCH(int, uid);
    QFETCH(QString, name);

    QVector<RoomUser> roster;
    // Pairs of RTC id and user id. User 301 is in entries 1 and 6, which sets the first match
    // apart from the last.
    const QVector<QPair<int, int>> entries = {{3001, 301}, {3002, 302}, {3003, 303},
                                              {-2, 304},   {3005, 305}, {3006, 301}};
    for (const auto &entry : entries) {
        RoomUser user;
        user.id = entry.first;
        user.user_id = entry.second;
        roster << user;
    }
    // The key was carried through the row as an int and is turned back into the enum here.
    const int number = MemberTable::rosterNumber(roster, {agoraId, uid, "Name"}, MemberTable::RosterKey(key));
    QCOMPARE(MemberTable::seatName(number, QStringLiteral("Name")), name);
}

void TestMembersSeats::seats_data()
{
    QTest::addColumn<int>("size");
    // Steps are separated by "; ". Each is one word (list, join, leave or clear), followed by
    // member ids where it takes some.
    QTest::addColumn<QString>("script");
    // What each step answered, then the book: tile:member@position for every occupied tile.
    QTest::addColumn<QString>("expected");

    // Read "0:11@0" as tile 0 holding member 11 at position 0. The answers before the bar name
    // just tile@position.
    QTest::newRow("list of three") << 5 << "list 11 12 13"
                                   << "seated 0@0 1@1 2@2 | 0:11@0 1:12@1 2:13@2";
    // A list without members gives back both seats; with no tile occupied, nothing follows the
    // bar.
    QTest::newRow("list of none") << 5 << "list 11 12; list"
                                  << "seated 0@0 1@1; freed 0 1 |";
    // Tiles are handed out from 0 in list order, and those who find none are named by member id,
    // not by tile.
    QTest::newRow("list of seven on five")
        << 5 << "list 1 2 3 4 5 6 7"
        << "seated 0@0 1@1 2@2 3@3 4@4 unseated 6 7 | 0:1@0 1:2@1 2:3@2 3:4@3 4:5@4";
    QTest::newRow("list of seventeen on sixteen")
        << 16 << "list 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17"
        << "seated 0@0 1@1 2@2 3@3 4@4 5@5 6@6 7@7 8@8 9@9 10@10 11@11 12@12 13@13 14@14 15@15 unseated 17 | "
           "0:1@0 1:2@1 2:3@2 3:4@3 4:5@4 5:6@5 6:7@6 7:8@7 8:9@8 9:10@9 10:11@10 11:12@11 12:13@12 13:14@13 "
           "14:15@14 15:16@15";
    // A reconnection sends a shorter list: who left meanwhile gives the seat back, who stayed keeps
    // the tile.
    QTest::newRow("list sent again shorter")
        << 5 << "list 11 12 13 14; list 12 11"
        << "seated 0@0 1@1 2@2 3@3; seated 1@1 0@0 freed 2 3 | 0:11@0 1:12@1";
    // After 11 leaves, 12 and 13 stay on tiles 1 and 2 but move to positions 0 and 1. The newcomer
    // 14 takes the lowest free tile, 0, and the next position, 2, so tile and position no longer
    // agree.
    QTest::newRow("list sent again after a departure")
        << 5 << "list 11 12 13; leave 11; list 12 13 14"
        << "seated 0@0 1@1 2@2; freed 0 moved 1@0 2@1; seated 1@0 2@1 0@2 | 0:14@2 1:12@0 2:13@1";
    // Positions follow the new list: 13 keeps tile 2 but moves to position 0. Member 19 gets tile
    // 0, just given up by 11, so that tile appears both as seated and as freed.
    QTest::newRow("list sent again with others")
        << 5 << "list 11 12 13; list 13 19"
        << "seated 0@0 1@1 2@2; seated 2@0 0@1 freed 0 1 | 0:19@1 2:13@0";
    // Members already seated go before newcomers. 13 is first in the list, yet both tiles are
    // held, so it stays unseated and uses up no position: 11 still gets 0.
    QTest::newRow("full list sent again with a newcomer first")
        << 2 << "list 11 12; list 13 11 12"
        << "seated 0@0 1@1; seated 0@0 1@1 unseated 13 | 0:11@0 1:12@1";
    // The repeated 11 and the 0 take neither tile nor position, and they are not reported as
    // unseated either.
    QTest::newRow("list with a repeat and no member") << 5 << "list 11 0 11 12"
                                                      << "seated 0@0 1@1 | 0:11@0 1:12@1";
    // Tiles 3 and 4 close the gap by moving to positions 2 and 3. The answer also names tiles 0
    // and 1, whose positions did not change. Member 6 then takes the free tile 2 at the last
    // position, 4.
    QTest::newRow("seat 2 leaves, the rest move up, the next takes its tile")
        << 16 << "list 1 2 3 4 5; leave 3; join 6"
        << "seated 0@0 1@1 2@2 3@3 4@4; freed 2 moved 0@0 1@1 3@2 4@3; new 2@4 | 0:1@0 1:2@1 2:6@4 3:4@2 "
           "4:5@3";
    QTest::newRow("position 0 leaves") << 5 << "join 11; join 12; join 13; leave 11"
                                       << "new 0@0; new 1@1; new 2@2; freed 0 moved 1@0 2@1 | 1:12@0 2:13@1";
    // A repeated join answers with the seat already held instead of taking a second one.
    QTest::newRow("a seated student joins again") << 5 << "join 11; join 12; join 12"
                                                  << "new 0@0; new 1@1; kept 1@1 | 0:11@0 1:12@1";
    // A full book refuses the join and leaves the seated members where they are.
    QTest::newRow("full") << 2 << "join 11; join 12; join 13"
                          << "new 0@0; new 1@1; none | 0:11@0 1:12@1";
    // 0 and the value with all 32 bits set are never seated, even though five tiles are free.
    QTest::newRow("no member id") << 5 << "join 0; join 4294967295"
                                  << "none; none |";
    // An unknown departure frees nothing; the seats are re-packed all the same.
    QTest::newRow("unknown leaves") << 5 << "join 11; join 12; leave 99"
                                    << "new 0@0; new 1@1; moved 0@0 1@1 | 0:11@0 1:12@1";
    // Member 12 returns to tile 1, the lowest free one, but not to position 1, which went to 13 in
    // the meantime.
    QTest::newRow("leave then rejoin")
        << 5 << "list 11 12 13; leave 12; join 12"
        << "seated 0@0 1@1 2@2; freed 1 moved 0@0 2@1; new 1@2 | 0:11@0 1:12@2 2:13@1";
    // After a clear, tiles and positions start from 0 again.
    QTest::newRow("end of class") << 5 << "join 11; join 12; clear; join 13"
                                  << "new 0@0; new 1@1; cleared; new 0@0 | 0:13@0";
}

void TestMembersSeats::seats()
{
    QFETCH(int, size);
    QFETCH(QString, script);
    QFETCH(QString, expected);

    SeatBook book(size);
    QStringList answers;
    const auto numbers = [](const QStringList &words) {
        QVector<uid_t> ids;
        // A word that is no number would turn into 0, which the book takes for no member.
        for (const QString &w : words)
            ids << uid_t(w.toULong());
        return ids;
    };
    for (const QString &step : script.split(QStringLiteral("; "))) {
        // Blank parts are skipped, so a step of just "list" leaves no ids once its first word is
        // taken.
        QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString op = words.takeFirst();
        QStringList answer;
        if (op == QLatin1String("list")) {
            const SeatBook::ListResult result = book.seatList(numbers(words));
            if (!result.seated.isEmpty())
                answer << QStringLiteral("seated");
            for (const SeatBook::Seat &seat : result.seated) {
                // The result has to agree with the book itself, not just with the expected text.
                QCOMPARE(book.positionOf(seat.tile), seat.position);
                answer << QStringLiteral("%1@%2").arg(seat.tile).arg(seat.position);
            }
            if (!result.freedTiles.isEmpty())
                answer << QStringLiteral("freed");
            for (int tile : result.freedTiles)
                answer << QString::number(tile);
            if (!result.unseated.isEmpty())
                answer << QStringLiteral("unseated");
            for (uid_t id : result.unseated)
                answer << QString::number(id);
        } else if (op == QLatin1String("join")) {
            // first() needs an id to be there, so a join or leave step must name one; further ids
            // would be ignored.
            const std::optional<SeatBook::Join> join = book.seatMember(numbers(words).first());
            if (!join)
                answer << QStringLiteral("none");
            else
                answer << (join->already ? QStringLiteral("kept") : QStringLiteral("new"))
                       << QStringLiteral("%1@%2").arg(join->seat.tile).arg(join->seat.position);
        } else if (op == QLatin1String("leave")) {
            // A departure takes two calls in this order: the seat has to be given back before
            // repack() can close the gap in the positions.
            const QVector<int> freed = book.release(numbers(words).first());
            if (!freed.isEmpty())
                answer << QStringLiteral("freed");
            for (int tile : freed)
                answer << QString::number(tile);
            const QVector<SeatBook::Seat> moved = book.repack();
            if (!moved.isEmpty())
                answer << QStringLiteral("moved");
            for (const SeatBook::Seat &seat : moved)
                answer << QStringLiteral("%1@%2").arg(seat.tile).arg(seat.position);
        } else if (op == QLatin1String("clear")) {
            book.clear();
            answer << QStringLiteral("cleared");
        } else {
            // Stops at a misspelt step, which would otherwise pass through as an empty answer.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + op));
        }
        answers << answer.join(QLatin1Char(' '));

        // A position is taken exactly while one occupied tile stands on it.
        int taken = 0;
        // Two tiles on one position, or a tile on a position outside 0 to size - 1, would make
        // this count smaller than the number of occupied tiles.
        for (int position = 0; position < size; ++position)
            taken += book.isPositionTaken(position);
        QCOMPARE(taken, book.occupiedCount());
        // A free tile has a negative position, so a position left behind after a release would
        // show here.
        for (int tile = 0; tile < size; ++tile)
            QCOMPARE(book.positionOf(tile) >= 0, book.isOccupied(tile));
    }
    QStringList state;
    for (int tile = 0; tile < size; ++tile) {
        if (book.isOccupied(tile)) {
            state << QStringLiteral("%1:%2@%3").arg(tile).arg(book.memberAt(tile)).arg(book.positionOf(tile));
            // The lookups have to mirror each other. A member on two tiles would fail on one of
            // them, since tileOf() can name just one.
            QCOMPARE(book.tileOf(book.memberAt(tile)), tile);
        }
    }
    // With no tile occupied the text ends in a blank after the bar; trimmed() removes it, which is
    // why such rows end in "|".
    QCOMPARE(
        (answers.join(QStringLiteral("; ")) + QStringLiteral(" | ") + state.join(QLatin1Char(' '))).trimmed(),
        expected);
}

// Nothing here opens a window, so a main function with a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestMembersSeats)
