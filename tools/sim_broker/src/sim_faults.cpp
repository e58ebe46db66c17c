/*
 * Keeps the planned faults in the order they were added and hands them out one per request. Each
 * planning method appends one rule, and take answers the first that fits, so an earlier rule with
 * an empty match hides later ones of its channel until it is used up.
 */
#include "sim_faults.h"

void SimFaults::delay(const QString &channel, const QString &match, int milliseconds, int count)
{
    m_rules.append({channel, match, SimFaultRule::Delay, milliseconds, {}, count});
}

void SimFaults::refuse(const QString &channel, const QString &match, int count)
{
    m_rules.append({channel, match, SimFaultRule::Refuse, 0, {}, count});
}

void SimFaults::loseAnswer(const QString &channel, const QString &match, int count)
{
    m_rules.append({channel, match, SimFaultRule::LoseAnswer, 0, {}, count});
}

void SimFaults::answerError(const QString &channel, const QString &match, int code, const QString &text,
                            int count)
{
    m_rules.append({channel, match, SimFaultRule::ErrorCode, code, text, count});
}

void SimFaults::answerHttpStatus(const QString &channel, const QString &match, int status, int count)
{
    m_rules.append({channel, match, SimFaultRule::HttpStatus, status, {}, count});
}

void SimFaults::clear()
{
    m_rules.clear();
    // Unanswered pings are a planned fault too, so they end with the rules.
    m_answerPings = true;
}

std::optional<SimFaultRule> SimFaults::take(const QString &channel, const QString &match)
{
    for (int i = 0; i < m_rules.size(); ++i) {
        SimFaultRule &rule = m_rules[i];
        if (rule.channel != channel || (!rule.match.isEmpty() && rule.match != match)) {
            continue;
        }
        // Copied first, as removeAt would leave the reference dangling.
        const SimFaultRule taken = rule;
        // A count of 2 serves two requests and the rule then goes; a negative count is never
        // lowered.
        if (rule.remaining > 0 && --rule.remaining == 0) {
            m_rules.removeAt(i);
        }
        return taken;
    }
    return std::nullopt;
}
