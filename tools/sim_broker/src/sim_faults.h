#pragma once

#include <QList>
#include <QString>

#include <optional>

// A fault a test plans for matching requests. `channel` is "rest" (the
// trading server's REST endpoint, matched by "MT" type) or "bo" (the back
// office, matched by path after "/BOAPI"); an empty `match` matches all.
struct SimFaultRule
{
    enum Action { Delay, Refuse, ErrorCode, HttpStatus, LoseAnswer };
    QString channel;
    QString match;
    Action action = Delay;
    int value = 0;     // milliseconds, error code or HTTP status
    QString text;      // error description
    int remaining = 1; // negative: every matching request
};

// The faults a test injects; consulted by the routes before they answer.
class SimFaults
{
public:
    void delay(const QString &channel, const QString &match, int milliseconds, int count = -1);
    // Drops the connection without an answer.
    void refuse(const QString &channel, const QString &match, int count = 1);
    // Carries the request out, then drops the connection instead of answering
    // (the answer is lost on its way back).
    void loseAnswer(const QString &channel, const QString &match, int count = 1);
    // Answers the given error code: an "ErrInfo" on the trading server
    // (in the account's dialect), the body "code" on the back office.
    void answerError(const QString &channel, const QString &match, int code, const QString &text = {},
                     int count = 1);
    void answerHttpStatus(const QString &channel, const QString &match, int status, int count = 1);
    void setAnswerPings(bool answer) { m_answerPings = answer; }
    bool answerPings() const { return m_answerPings; }
    void clear();

    // Takes the first rule for the request (counting it down), or none.
    std::optional<SimFaultRule> take(const QString &channel, const QString &match);

private:
    QList<SimFaultRule> m_rules;
    bool m_answerPings = true;
};
