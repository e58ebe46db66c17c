/*
 * Parses quote frames in one forward pass over the text, filling reusable records and giving up at
 * the first thing it does not handle. read() stores the settings, then readMessage walks the
 * envelope, calls readBody for the quote and calls itself for each element of a batch; readBody
 * hands depth levels to readLevels and day figures to readDay. They share one Cursor, and a false
 * from it travels up to read(), which drops the records. The position is not restored after a
 * false, so reading cannot resume there. Message texts are views into the caller's buffer, which
 * must outlive them.
 */
#include "zendra_mds/business/quote_frame_reader.h"

#include "zendra_mds/business/symbol_dict.h"
#include "zendra_mds/util/util.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <utility>

namespace {

// Nesting of the members the reader skips (objects and arrays in a quote's
// unknown members); deeper text is declined.
constexpr int kMaxSkipDepth = 16;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A key or type against a word, inline: these names are a few characters.
template<size_t N>
bool is(std::string_view text, const char (&word)[N])
{
    // N counts the literal's closing zero, so "MD" has N = 3 and matches only a text of two
    // characters.
    if (text.size() != N - 1) {
        return false;
    }
    for (size_t i = 0; i + 1 < N; ++i) {
        if (text[i] != word[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

// A position in the caller's buffer and the buffer's end. A string_view need not end in a zero, so
// p has to be compared with end before it is read.
struct QuoteFrameReader::Cursor
{
    const char *p;
    const char *end;

    void skipSpace()
    {
        while (p != end && isSpace(*p)) {
            ++p;
        }
    }
    // The next non-blank character, not consumed; 0 at the end.
    char peek()
    {
        skipSpace();
        // A zero byte in the text gives the same result as the end, but no caller accepts that
        // character, so both cases end in a refusal.
        return p != end ? *p : '\0';
    }
    bool take(char c)
    {
        if (peek() != c) {
            return false;
        }
        ++p;
        return true;
    }
    // Blanks are not skipped here, so callers peek first. A longer word such as "trueX" passes
    // here and is refused by the caller, which next needs a comma or a closing bracket.
    bool takeWord(std::string_view word)
    {
        if (size_t(end - p) < word.size() || std::string_view(p, word.size()) != word) {
            return false;
        }
        p += word.size();
        return true;
    }

    // A string of printable ASCII without escapes: what the quote members
    // hold. Anything else is left to the full parser.
    bool string(std::string_view &out)
    {
        if (!take('"')) {
            return false;
        }
        const char *start = p;
        while (p != end) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') {
                // The view leaves out both quotes and copies nothing. As a backslash is refused
                // below, the first quote met is the real end.
                out = std::string_view(start, size_t(p - start));
                ++p;
                return true;
            }
            if (c < 0x20 || c >= 0x80 || c == '\\') {
                return false;
            }
            ++p;
        }
        return false;
    }

    // A JSON number, read as the full parser reads it: an integer as a 64-bit
    // integer turned into a double, anything else as the nearest double.
    bool number(double &out)
    {
        skipSpace();
        const char *start = p;
        const bool negative = p != end && *p == '-';
        if (negative) {
            ++p;
        }
        // A lone minus, a leading plus and a leading point are refused here, as JSON wants a digit
        // first.
        if (p == end || !isDigit(*p)) {
            return false;
        }
        // The digits as one integer while they fit 19 digits.
        std::uint64_t mantissa = 0;
        int digits = 0;
        int exponent = 0;
        const auto addDigit = [&](char c) {
            // Any 19 digits fit an unsigned 64-bit integer, so the product cannot overflow.
            // Leading zeros are not counted: 0.00012 ends with mantissa 12, digits 2 and exponent
            // -5.
            if (digits < 19) {
                mantissa = mantissa * 10 + std::uint64_t(c - '0');
                digits += mantissa != 0 ? 1 : 0;
            } else {
                digits = 20; // too many for the quick way
            }
        };
        // After a leading 0 no further integer digits are taken, so in 012 the 1 is left over and
        // the caller refuses it.
        if (*p == '0') {
            ++p;
        } else {
            while (p != end && isDigit(*p)) {
                addDigit(*p++);
            }
        }
        bool integer = true;
        if (p != end && *p == '.') {
            integer = false;
            ++p;
            if (p == end || !isDigit(*p)) {
                return false;
            }
            // Each fraction digit joins the mantissa and lowers the exponent by one: 1.25 becomes
            // 125 with exponent -2.
            while (p != end && isDigit(*p)) {
                addDigit(*p++);
                --exponent;
            }
        }
        if (p != end && (*p == 'e' || *p == 'E')) {
            integer = false;
            ++p;
            const bool negativeExponent = p != end && *p == '-';
            if (p != end && (*p == '+' || *p == '-')) {
                ++p;
            }
            if (p == end || !isDigit(*p)) {
                return false;
            }
            int written = 0;
            while (p != end && isDigit(*p)) {
                // Stops growing once it has five digits, so a long run of exponent digits cannot
                // overflow the int.
                written = written < 10000 ? written * 10 + (*p - '0') : written;
                ++p;
            }
            exponent += negativeExponent ? -written : written;
        }
        if (integer) {
            // Eighteen digits stay below 10^18, well inside the signed 64-bit range. Longer
            // integers are read again from the sign on, which finds the exact limit:
            // 9223372036854775807 passes and 9223372036854775808 is declined.
            if (digits <= 18) {
                // Fits a 64-bit integer; "-0" is 0 as the full parser reads it.
                out = negative ? -double(std::int64_t(mantissa)) + 0.0 : double(mantissa);
                return true;
            }
            std::int64_t value = 0;
            const auto [last, error] = std::from_chars(start, p, value);
            if (error != std::errc() || last != p) {
                return false; // past 64 bits: the full parser's own rules apply
            }
            out = double(value);
            return true;
        }
        // Exact: both factors are doubles without rounding, so the one
        // division or product rounds once, to the nearest double.
        constexpr std::uint64_t kExactMantissa = std::uint64_t(1) << 53;
        // For 1.08525 this computes 108525 / 10^5. 10^22 is the largest power of ten that a double
        // holds exactly, and 2^53 bounds the mantissa for the same reason. A digits value of 20
        // marks a mantissa that was cut off and must not be used.
        if (digits <= 19 && mantissa <= kExactMantissa && exponent >= -22 && exponent <= 22) {
            static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
            double value = double(mantissa);
            value = exponent < 0 ? value / kPowers[-exponent] : value * kPowers[exponent];
            out = negative ? -value : value;
            return true;
        }
        // The slower way reads the text again from the sign on. A value outside the range of a
        // double, such as 1e999, gives an error and declines the frame.
        const auto [last, error] = std::from_chars(start, p, out, std::chars_format::general);
        return error == std::errc() && last == p;
    }

    // A number, or null for an absent one.
    bool optNumber(std::optional<double> &out)
    {
        // Null counts as read and leaves the optional empty; a text or a boolean makes number()
        // fail and so declines the frame.
        if (peek() == 'n') {
            out.reset();
            return takeWord("null");
        }
        double value = 0;
        if (!number(value)) {
            return false;
        }
        out = value;
        return true;
    }

    // Any value, checked as JSON within the limits above.
    bool skipValue(int depth = 0)
    {
        // The outermost value has depth 0 and one at depth 17 is refused, which bounds the
        // recursion and with it the stack a frame can use.
        if (depth > kMaxSkipDepth) {
            return false;
        }
        std::string_view text;
        double value = 0;
        switch (peek()) {
        case '"':
            return string(text);
        case 't':
            return takeWord("true");
        case 'f':
            return takeWord("false");
        case 'n':
            return takeWord("null");
        case '{':
            ++p;
            if (take('}')) {
                return true;
            }
            // The empty object was handled above, so a key must follow here and after each comma;
            // a trailing comma as in {"a":1,} is refused.
            do {
                if (!string(text) || !take(':') || !skipValue(depth + 1)) {
                    return false;
                }
            } while (take(','));
            return take('}');
        case '[':
            ++p;
            if (take(']')) {
                return true;
            }
            do {
                if (!skipValue(depth + 1)) {
                    return false;
                }
            } while (take(','));
            return take(']');
        default:
            return number(value);
        }
    }
};

// Hands out the next record and adds one only when the existing ones are all in use. The fields
// are reset one by one because a reused record still holds values from an earlier frame, perhaps
// one declined halfway.
QuoteFrameReader::Message &QuoteFrameReader::next()
{
    if (m_count == m_messages.size()) {
        m_messages.emplace_back();
    }
    // Emptied in place: the level buffers stay where they are.
    Message &message = m_messages[m_count++];
    message.depth = false;
    message.lastMsg = false;
    message.text = {};
    MarketData &data = message.data;
    data.type = MarketDataType::na;
    data.symbol.reset();
    data.stMs = Util::kYearZeroMs;
    data.rtMs = 0;
    data.bids.clear();
    data.asks.clear();
    data.h.reset();
    data.l.reset();
    data.o.reset();
    data.c.reset();
    return message;
}

bool QuoteFrameReader::read(std::string_view text, const SymbolDict &dict, int serverVersion,
                            int srvTzMinutes, bool batchAllowed)
{
    m_dict = &dict;
    m_serverVersion = serverVersion;
    m_srvTzMinutes = srvTzMinutes;
    m_batch = false;
    // Records are filled again from the first one, so what message() handed out keeps its contents
    // only until the next call.
    m_count = 0;
    Cursor cursor{text.data(), text.data() + text.size()};
    // Only an object can be a quote; the full parser reads everything else.
    if (cursor.peek() != '{') {
        return false;
    }
    bool read = false;
    try {
        read = readMessage(cursor, next(), batchAllowed);
    } catch (const std::exception &) {
        read = false; // a time the full parser refuses as well
    }
    cursor.skipSpace();
    // Text after the closing brace declines the frame. Resetting the count hides records already
    // filled, such as the first two elements of a batch whose third is bad.
    if (!read || cursor.p != cursor.end) {
        m_count = 0;
        m_batch = false;
        return false;
    }
    // For a single quote this replaces the span set by readMessage with the whole text, including
    // blanks around it; batch elements keep their own spans.
    if (!m_batch) {
        m_messages[0].text = text;
    }
    return true;
}

// Members may come in any order, so type and body are held against each other only after the
// closing brace. Elements of a batch are read with batchAllowed false, which limits this recursion
// to one level.
bool QuoteFrameReader::readMessage(Cursor &cursor, Message &message, bool batchAllowed)
{
    const char *start = cursor.p;
    std::string_view type;
    bool typeSeen = false;
    bool lastMsgSeen = false;
    bool bodySeen = false;
    bool batchSeen = false;
    if (!cursor.take('{')) {
        return false;
    }
    if (cursor.take('}')) {
        return false;
    }
    do {
        std::string_view key;
        if (!cursor.string(key) || !cursor.take(':')) {
            return false;
        }
        if (is(key, "MT")) {
            // A repeated MT, lastMsg, body or MsgAry declines the frame, whereas a repeated member
            // inside a body is merely skipped.
            if (typeSeen || !cursor.string(type)) {
                return false;
            }
            typeSeen = true;
            // Any other message is declined here, before the rest of it is read.
            if (!is(type, "Q") && !is(type, "MD") && !(batchAllowed && is(type, "MsgAry"))) {
                return false;
            }
        } else if (is(key, "Q") || is(key, "MD")) {
            // One body: with both, which one counts depends on the type.
            if (bodySeen || !readBody(cursor, message, is(key, "MD"))) {
                return false;
            }
            bodySeen = true;
        } else if (is(key, "lastMsg")) {
            if (lastMsgSeen) {
                return false;
            }
            lastMsgSeen = true;
            if (cursor.peek() == 't') {
                message.lastMsg = true;
                if (!cursor.takeWord("true")) {
                    return false;
                }
            } else if (!cursor.takeWord("false")) {
                return false;
            }
        } else if (is(key, "ErrInfo")) {
            return false; // errors have their own handling
        } else if (is(key, "MsgAry") && batchAllowed) {
            // The elements become the messages; this object stays the first
            // record, unused, so the batch's records follow it.
            if (batchSeen || !cursor.take('[')) {
                return false;
            }
            batchSeen = true;
            m_batch = true;
            do {
                // One bad element declines the whole batch. So does an empty array, since an
                // element must follow the bracket.
                if (!readMessage(cursor, next(), false)) {
                    return false;
                }
            } while (cursor.take(','));
            if (!cursor.take(']')) {
                return false;
            }
        } else if (cursor.peek() == '{' || cursor.peek() == '[' || !cursor.skipValue()) {
            // A quote's envelope carries no containers besides its body: a
            // large member (a symbol list) is not scanned only to be declined.
            return false;
        }
    } while (cursor.take(','));
    if (!cursor.take('}')) {
        return false;
    }
    message.text = std::string_view(start, size_t(cursor.p - start));
    if (batchSeen) {
        // The count includes the envelope's own record, which size() and message() step over:
        // three elements give m_count 4 and size() 3.
        return is(type, "MsgAry") && !bodySeen;
    }
    // The key of the body has set message.depth, so {"MT":"Q","MD":{...}} is declined here. So is
    // a frame without MT, whose type is still empty.
    return bodySeen && (message.depth ? is(type, "MD") : is(type, "Q"));
}

// Works in two stages: the members are gathered in whatever order they come, then the symbol is
// looked up and the time converted. Level 1 prices wait in bid and ask until the symbol is known,
// while depth levels and the high, low, open and close go straight into data.
bool QuoteFrameReader::readBody(Cursor &cursor, Message &message, bool depth)
{
    message.depth = depth;
    MarketData &data = message.data;
    data.type = depth ? MarketDataType::L2 : MarketDataType::L1;
    // Picks between two layouts. Above 0, a level 1 time is a number of seconds and the day's
    // figures sit inside "day"; otherwise the time is text and the figures are members of the body
    // itself.
    const bool mt = m_serverVersion > 0;
    // As the full reader: the first member of a name counts, null is absent.
    enum : unsigned {
        kSym = 1,
        kBid = 2,
        kAsk = 4,
        kTime = 8,
        kHigh = 16,
        kLow = 32,
        kOpen = 64,
        kClose = 128,
        kDay = 256
    };
    unsigned seen = 0;
    const auto first = [&seen](unsigned bit) {
        // exchange sets the bit and returns the old set. With seen = 1, first(2) tests 1 & 2 = 0
        // and is true, leaving 3; asked again, it tests 3 & 2 and is false.
        return !(std::exchange(seen, seen | bit) & bit);
    };
    std::string_view symbol;
    std::string_view fixTime;
    std::optional<double> seconds;
    std::optional<double> bid;
    std::optional<double> ask;
    if (!cursor.take('{')) {
        return false;
    }
    if (!cursor.take('}')) {
        do {
            std::string_view key;
            if (!cursor.string(key) || !cursor.take(':')) {
                return false;
            }
            bool read = false;
            if (key.size() == 1) {
                switch (key[0]) {
                case 's':
                    read = first(kSym) ? cursor.string(symbol) : cursor.skipValue();
                    break;
                case 'b':
                case 'a': {
                    const unsigned bit = key[0] == 'b' ? kBid : kAsk;
                    if (!first(bit)) {
                        read = cursor.skipValue();
                    } else if (depth) {
                        read = readLevels(cursor, key[0] == 'b' ? data.bids : data.asks);
                    } else {
                        read = cursor.optNumber(key[0] == 'b' ? bid : ask);
                    }
                    break;
                }
                case 't':
                    if (!first(kTime)) {
                        read = cursor.skipValue();
                    } else if (mt && !depth) {
                        double value = 0;
                        // number() takes no null, unlike optNumber, so a null time declines the
                        // frame here.
                        read = cursor.number(value);
                        seconds = value;
                    } else {
                        read = cursor.string(fixTime);
                    }
                    break;
                default:
                    read = cursor.skipValue();
                }
            } else if (!mt && (is(key, "high") || is(key, "low") || is(key, "open") || is(key, "close"))) {
                const unsigned bit = is(key, "high")   ? kHigh
                                     : is(key, "low")  ? kLow
                                     : is(key, "open") ? kOpen
                                                       : kClose;
                std::optional<double> &value = is(key, "high")   ? data.h
                                               : is(key, "low")  ? data.l
                                               : is(key, "open") ? data.o
                                                                 : data.c;
                read = first(bit) ? cursor.optNumber(value) : cursor.skipValue();
            } else if (mt && is(key, "day")) {
                read = first(kDay) ? readDay(cursor, data) : cursor.skipValue();
            } else {
                read = cursor.skipValue();
            }
            if (!read) {
                return false;
            }
        } while (cursor.take(','));
        if (!cursor.take('}')) {
            return false;
        }
    }
    // The bit is tested rather than the name, so an empty symbol text counts as present and goes
    // on to the lookup.
    if (!(seen & kSym) || (mt && !depth && !seconds)) {
        return false; // required members: the full reader reports them
    }
    data.symbol = m_dict->findSymByUtf8Name(symbol);
    if (!data.symbol) {
        // Ignored as the full reader ignores it: no values kept.
        data = MarketData(0);
        // The assignment above replaced the type as well, so it is set again. Returning true keeps
        // the message in the count, and one unknown symbol does not decline a whole batch.
        data.type = depth ? MarketDataType::L2 : MarketDataType::L1;
        return true;
    }
    if (!depth) {
        // The optional is tested, not the number: a price of 0 still makes an entry, while a
        // missing or null one leaves the list empty.
        if (bid) {
            data.bids.append(MDEntry{*bid, 0, {}});
        }
        if (ask) {
            data.asks.append(MDEntry{*ask, 0, {}});
        }
    }
    // Widening to qint64 before the product matters, as a 32-bit int would overflow from 35792
    // minutes on. An offset of 120 minutes gives 7200000 ms. Depth quotes carry a text time under
    // either layout.
    data.stMs = mt && !depth ? Util::epochMsFromSeconds(*seconds, qint64(m_srvTzMinutes) * 60000)
                             : Util::parseTimeMs(fixTime);
    return true;
}

// Appends in the order of the text to a list that next() has emptied; no sorting is done here.
bool QuoteFrameReader::readLevels(Cursor &cursor, MDEntries &levels)
{
    if (cursor.peek() == 'n') {
        return cursor.takeWord("null"); // no levels
    }
    if (!cursor.take('[')) {
        return false;
    }
    if (cursor.take(']')) {
        return true;
    }
    do {
        if (!cursor.take('{')) {
            return false;
        }
        MDEntry level;
        std::string_view tag;
        unsigned seen = 0;
        if (!cursor.take('}')) {
            do {
                std::string_view key;
                if (!cursor.string(key) || !cursor.take(':')) {
                    return false;
                }
                // An unknown key gets bit 0, which makes first false, so its value is skipped in
                // the same way as a repeated member.
                const unsigned bit = is(key, "p") ? 1 : is(key, "s") ? 2 : is(key, "m") ? 4 : 0;
                const bool first = bit && !(std::exchange(seen, seen | bit) & bit);
                bool read = false;
                if (!first) {
                    read = cursor.skipValue();
                } else if (bit == 4) {
                    read = cursor.peek() == 'n' ? cursor.takeWord("null") : cursor.string(tag);
                } else {
                    // A null price or size becomes 0, and the level is still added.
                    std::optional<double> value;
                    read = cursor.optNumber(value);
                    (bit == 1 ? level.p : level.s) = value.value_or(0);
                }
                if (!read) {
                    return false;
                }
            } while (cursor.take(','));
            if (!cursor.take('}')) {
                return false;
            }
        }
        // This runs even when "m" was absent or null, with an empty tag.
        level.m = MarketData::levelTag(tag);
        levels.append(std::move(level));
    } while (cursor.take(','));
    return cursor.take(']');
}

// Null and an empty object are both accepted and leave the four values as next() reset them.
bool QuoteFrameReader::readDay(Cursor &cursor, MarketData &data)
{
    if (cursor.peek() == 'n') {
        return cursor.takeWord("null");
    }
    if (!cursor.take('{')) {
        return false;
    }
    if (cursor.take('}')) {
        return true;
    }
    unsigned seen = 0;
    do {
        std::string_view key;
        if (!cursor.string(key) || !cursor.take(':')) {
            return false;
        }
        // value points to the field to fill and bit marks it as used. For an unknown key the
        // pointer stays null, and as it is tested first below, seen does not change and the member
        // is skipped.
        std::optional<double> *value = nullptr;
        unsigned bit = 0;
        if (key.size() == 1) {
            switch (key[0]) {
            case 'h':
                value = &data.h, bit = 1;
                break;
            case 'l':
                value = &data.l, bit = 2;
                break;
            case 'o':
                value = &data.o, bit = 4;
                break;
            case 'c':
                value = &data.c, bit = 8;
                break;
            default:
                break;
            }
        }
        const bool read =
            value && !(std::exchange(seen, seen | bit) & bit) ? cursor.optNumber(*value) : cursor.skipValue();
        if (!read) {
            return false;
        }
    } while (cursor.take(','));
    return cursor.take('}');
}
