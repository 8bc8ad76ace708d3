#pragma once

#include <QString>

// The student's answer as the room message that the answer cards send. No widgets: the cards
// fill it in and send its text through the message connection.
class AnswerSubmit
{
public:
    // The plain question's "domain_id".
    static constexpr int ClickerDomainId = 37;

    // The logged-in student's answer, with the account id and name of the class-data store.
    static AnswerSubmit fromStudent(const QString &answer, int timeMs, int icon);

    QString answer;
    int userId = 0;
    int timeMs = 0;
    QString userName;
    int icon = 0;

    // {"command":"submit","content":{...},"domain":"i-clicker","domain_id":37}
    QString clickerJson() const;
    // The themed question of answer mode 0 (smash-egg, "yoka") or 1 (dig-treasure, "orb"); any
    // other mode reads as smash-egg. No "domain_id".
    QString themedJson(int mode) const;

private:
    QString json(const QString &domain, bool withDomainId) const;
};
