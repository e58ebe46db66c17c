#pragma once

#include "zendra_mds/business/market_data.h"

#include <deque>
#include <string_view>

class SymbolDict;

// Reads the frames that carry quotes straight into quote records, without
// building a document: {"MT":"Q","Q":{...}} and {"MT":"MD","MD":{...}}
// (with "lastMsg" and members it does not read), and "MsgAry" batches of
// them. The records are those MarketData::fromL1Value and fromL2Value would
// build from the same text.
//
// Anything else, or anything it is not sure of, it declines as a whole,
// reading nothing: other messages, an error member, a quote whose members
// are missing or of another type, escaped or non-ASCII strings, numbers past
// 64-bit integers or doubles, bad JSON. The dispatcher then parses the frame
// as any message, so a refused quote is refused the same way as before.
class QuoteFrameReader
{
public:
    struct Message
    {
        bool depth = false; // "MD" (level 2), else "Q"
        bool lastMsg = false;
        // The message's own text: a batch element's, for a failure's log line.
        std::string_view text;
        MarketData data{0};
    };

    // Reads one whole text; false when it declines. The receive time of the
    // records is 0: the caller sets it.
    bool read(std::string_view text, const SymbolDict &dict, int serverVersion, int srvTzMinutes,
              bool batchAllowed = true);

    // Whether the text was a "MsgAry" batch (its elements are the messages).
    bool batch() const { return m_batch; }
    // The quote messages read, in frame order.
    size_t size() const { return m_batch ? m_count - 1 : m_count; }
    Message &message(size_t index) { return m_messages[m_batch ? index + 1 : index]; }

private:
    struct Cursor;
    bool readMessage(Cursor &cursor, Message &message, bool batchAllowed);
    bool readBody(Cursor &cursor, Message &message, bool depth);
    bool readLevels(Cursor &cursor, MDEntries &levels);
    bool readDay(Cursor &cursor, MarketData &data);
    Message &next();

    const SymbolDict *m_dict = nullptr;
    int m_serverVersion = 0;
    int m_srvTzMinutes = 0;
    bool m_batch = false;
    size_t m_count = 0;
    // Kept between frames: a record's level buffers are reused. A deque, as a
    // batch's elements are added while its own message is still being read:
    // growing it must not move that one.
    std::deque<Message> m_messages;
};
