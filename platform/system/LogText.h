#pragma once

#include <QByteArray>
#include <QString>

// Text from outside the program (a server's frame or reply, a page's data, a name, a file's name
// or contents) made fit for a log line, so that one message stays one line of the log and a long
// text does not fill it: every character that could end, hide or garble a line is written as an
// escape, CR, LF and tab as \r \n \t, the other C0 controls, DEL and the C1 controls as \xHH (\x00
// for NUL), the line and paragraph separators as \u2028 and \u2029; the escaped text is cut to a
// bound. Backslashes stay as they are, so that JSON and paths read as sent.
//
// Its result is logged as it stands, with noquote(): qDebug().noquote() << "name:" << LogText::of(name).
// A quoting stream would escape its backslashes a second time.
class LogText
{
public:
    // The most characters of escaped text that a log line quotes of one received text.
    static constexpr int MaxLength = 200;
    // The bound for a message of the program's own that carries outside text in it (an error
    // naming a downloaded file or an archive's entry), so that its own words are kept.
    static constexpr int MessageLength = 1000;

    // The escaped text; when it is longer than maxLength, its first characters up to that many
    // (never half an escape or half a surrogate pair) and "... (N characters)" with N the length
    // of the text received.
    static QString of(const QString &text, int maxLength = MaxLength);
    // The same of UTF-8 bytes, of which only the part that can be shown is decoded; a cut text
    // ends in "... (N bytes)".
    static QString of(const QByteArray &utf8, int maxLength = MaxLength);

    // The whole text escaped, nothing cut: the log handler's own guard for every message.
    static QString escaped(const QString &text);
    // Whether a character is written as an escape.
    static bool isEscaped(QChar c);
};
