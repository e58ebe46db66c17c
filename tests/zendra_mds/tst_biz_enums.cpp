/*
 * Checks the conversions between wire codes and enum members in both directions, and the building
 * of error objects from JSON. The table-driven slots take their rows from the matching _data slot,
 * which Qt Test runs first, and then run once per row. Text rows name the expected member as a
 * string, so one table can serve readers that return different enum types. The remaining slots
 * check numeric codes, written codes, the whole MT error table and equality directly. The class
 * has no fields, so no slot depends on what another left behind.
 */
#include "zendra_mds/business/biz_obj_def.h"
#include "zendra_mds/business/korrin_err_code.h"
#include "zendra_mds/business/korrin_err_info.h"
#include "zendra_mds/util/json_reader.h"
#include "zendra_mds/util/wire_format_error.h"

#include <QTest>

class TstBizEnums : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textCodeReaders_data();
    void textCodeReaders();
    void numberCodeReaders();
    void execInstLettersRoundTrip();
    void writers();
    void indexesAndNames();
    void korrin6Codes_data();
    void korrin6Codes();
    void korrinMTCodes_data();
    void korrinMTCodes();
    void korrinMTTableIsComplete();
    void errInfoReaders_data();
    void errInfoReaders();
    void errInfoWrongTypeFails();
    void errInfoEquality();
};

// Each row: reader, input, expected member name.
void TstBizEnums::textCodeReaders_data()
{
    // The reader column picks the branch in textCodeReaders(), so a new reader needs both rows
    // here and a branch there.
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("member");

    // The tag is built from reader and input, so a failing row reads like side(b) in the output.
    const auto row = [](const char *reader, const char *input, const char *member) {
        QTest::addRow("%s(%s)", reader, input)
            << QString::fromLatin1(reader) << QString::fromUtf8(input) << QString::fromLatin1(member);
    };
    // Side accepts a digit, a letter in either case or a word; other text, including empty, gives
    // na.
    row("side", "1", "buy");
    row("side", "b", "buy");
    row("side", "Buy", "buy");
    row("side", "2", "sell");
    row("side", "S", "sell");
    row("side", "s", "sell");
    row("side", "3", "na");
    row("side", "", "na");
    row("orderType", "1", "market");
    row("orderType", "2", "limit");
    row("orderType", "3", "stop");
    row("orderType", "U", "threshold");
    row("orderType", "0", "na");
    row("orderType", "4", "na");
    row("orderType", "5", "na");
    row("orderType", "", "na");
    row("tif", "0", "na");
    row("tif", "1", "GTC");
    // Code 2 has its own member, na2, which is distinct from the na given for 0, 5 and empty text.
    row("tif", "2", "na2");
    row("tif", "3", "IOC");
    row("tif", "4", "FOK");
    row("tif", "5", "na");
    row("tif", "", "na");
    row("ordStatus", "0", "New");
    row("ordStatus", "2", "Filled");
    row("ordStatus", "9", "Suspended");
    row("ordStatus", "A", "PendingNew");
    row("ordStatus", "E", "PendingReplace");
    // F is unknown as an order status but means Trade as an execution type below, so the two
    // readers cannot share one table.
    row("ordStatus", "F", "NA");
    row("ordStatus", "", "NA");
    row("execType", "9", "Suspended");
    row("execType", "A", "PendingNew");
    row("execType", "F", "Trade");
    row("execType", "K", "Distributed");
    row("execType", "L", "NA");
    // Letters are case-sensitive here: A is PendingNew, while a gives NA.
    row("execType", "a", "NA");
    row("execType", "", "NA");
    row("execInst", "0", "StayOnOfferSide");
    row("execInst", "9", "StayOnBidSide");
    row("execInst", "G", "AllOrNone");
    // Both cases of v read as Netting. Only one of them can be written back, so the round-trip
    // test starts from members rather than letters.
    row("execInst", "v", "Netting");
    row("execInst", "V", "Netting");
    row("execInst", "u", "PartialFill");
    row("execInst", "f", "NA");
    row("execInst", "", "NA");
    row("method", "NEW", "NEW");
    row("method", "DEL", "DEL");
    row("method", "POST", "POST");
    row("method", "new", "NA");
    row("method", "", "NA");
    row("tag", "KR.ORD.USER", "vz7");
    // The KR.ORD.USER tag still matches with a suffix, whereas RISK_OCO_2 below shows that
    // RISK_OCO must match whole.
    row("tag", "KR.ORD.USER.42", "vz7");
    row("tag", "RISK_OCO", "oco");
    row("tag", "RISK_OCO_2", "na");
    row("tag", "ZENDRA", "vz5");
    row("tag", "RISK_LIQUIDATION", "liquidation");
    row("tag", "AUTO_HEDGING", "autoHedging");
    row("tag", "", "na");
    row("execMode", "TICKET", "ticket");
    row("execMode", "Position", "position");
    row("execMode", "tick", "na");
    row("execMode", "", "na");
    row("ticketType", "0", "toOpen");
    row("ticketType", "1", "toClose");
    // This is also the text that wireCode() writes for TicketType::na, so na survives a round
    // trip.
    row("ticketType", "-1", "na");
    row("handInst", "1", "autoPrivate");
    row("handInst", "2", "autoPublic");
    row("handInst", "3", "manual");
    // An unknown code falls back to autoPrivate here, not to an na member as in the other readers.
    row("handInst", "9", "autoPrivate");
    row("chartType", "0", "daily");
    row("chartType", "1", "minute");
    // Guards against reading just the first character, which would turn 10 into 1 and give minute.
    row("chartType", "10", "na");
}

void TstBizEnums::textCodeReaders()
{
    QFETCH(QString, reader);
    QFETCH(QString, input);
    QFETCH(QString, member);
    // Stays empty if no branch matches the reader name. Every row expects a non-empty member, so a
    // misspelled reader fails the comparison instead of passing unnoticed.
    QString got;
    if (reader == u"side") {
        got = enumName(orderSideFrom(input));
    } else if (reader == u"orderType") {
        got = enumName(orderTypeFrom(input));
    } else if (reader == u"tif") {
        got = enumName(timeInForceFrom(input));
    } else if (reader == u"ordStatus") {
        got = enumName(orderStatusFrom(input));
    } else if (reader == u"execType") {
        got = enumName(execTypeFrom(input));
    } else if (reader == u"execInst") {
        got = enumName(execInstFrom(input));
    } else if (reader == u"method") {
        got = enumName(methodFrom(input));
    } else if (reader == u"tag") {
        got = enumName(orderTagTypeFrom(input));
    } else if (reader == u"execMode") {
        got = enumName(executionModeFrom(input));
    } else if (reader == u"ticketType") {
        got = enumName(ticketTypeFrom(input));
    } else if (reader == u"handInst") {
        got = enumName(handInstFrom(input));
    } else if (reader == u"chartType") {
        got = enumName(chartTypeFrom(input));
    }
    QCOMPARE(got, member);
}

void TstBizEnums::numberCodeReaders()
{
    QCOMPARE(netPositionTypeFrom(3), NetPositionType::CloseBuy);
    // Covers both sides of the valid codes and a missing value. The optional type is spelled out
    // because the braced list needs a single element type.
    for (const std::optional<qint64> code : {std::optional<qint64>(0), std::optional<qint64>(5),
                                             std::optional<qint64>(-1), std::optional<qint64>()}) {
        QCOMPARE(netPositionTypeFrom(code), NetPositionType::na);
    }
    QCOMPARE(ticketStatusFrom(2), TicketStatus::closed);
    QCOMPARE(ticketStatusFrom(3), TicketStatus::na);
    QCOMPARE(ticketStatusFrom(4), TicketStatus::na);
    QCOMPARE(ticketStatusFrom(std::nullopt), TicketStatus::na);
    // Checks the edges of the range: -1 and 21 lie just outside and give na, while 0 and 20 are
    // the first and last deals.
    QCOMPARE(mtDealActionFrom(-1), MtDealAction::na);
    QCOMPARE(mtDealActionFrom(0), MtDealAction::buy);
    QCOMPARE(mtDealActionFrom(2), MtDealAction::balance);
    QCOMPARE(mtDealActionFrom(20), MtDealAction::soCompensationCredit);
    QCOMPARE(mtDealActionFrom(21), MtDealAction::na);
    QCOMPARE(securityTypeFrom(3), SecurityType::FOR);
    QCOMPARE(securityTypeFrom(12), SecurityType::Crypto);
    QCOMPARE(securityTypeFrom(13), SecurityType::na);
    QCOMPARE(securityTypeFrom(-1), SecurityType::na);
    QCOMPARE(loginCategoryFrom(1), LoginCategory::user);
    QCOMPARE(loginCategoryFrom(2), LoginCategory::account);
    QCOMPARE(loginCategoryFrom(3), LoginCategory::regular);
    QCOMPARE(actionTypeFrom(0), ActionType::order);
    QCOMPARE(actionTypeFrom(1), ActionType::ticket);
    // The fallback for action types is neutral, for an unknown code as well as for a missing one.
    QCOMPARE(actionTypeFrom(2), ActionType::neutral);
    QCOMPARE(actionTypeFrom(std::nullopt), ActionType::neutral);
    QCOMPARE(orderActionTypeFrom(0), OrderActionType::open);
    QCOMPARE(orderActionTypeFrom(1), OrderActionType::close);
    QCOMPARE(orderActionTypeFrom(7), OrderActionType::neutral);
    // The sub type readers return an optional, so an unknown code yields no value rather than an
    // na member. The expected side is wrapped to give QCOMPARE the same type on both sides.
    QCOMPARE(secSubtypeCFDFrom(3), std::optional(SecSubtypeCFD::SingleStock));
    QCOMPARE(secSubtypeCryptoFrom(14), std::optional(SecSubtypeCrypto::Indices));
    QCOMPARE(secSubtypeFuturesFrom(22), std::optional(SecSubtypeFutures::FX));
    QVERIFY(!secSubtypeFuturesFrom(25).has_value());
    // The code 10 is what SecSubtypeCrypto::Spot writes, yet it has no CFD member: a sub type
    // number means something only together with its security type.
    QVERIFY(!secSubtypeCFDFrom(10).has_value());
}

void TstBizEnums::execInstLettersRoundTrip()
{
    // Reading a written letter always gives back the member that wrote it.
    const QMetaEnum meta = QMetaEnum::fromType<ExecInst>();
    // Pins the number of members, so adding one fails here until the count is updated. Of the 43
    // keys, the loop checks 42.
    QCOMPARE(meta.keyCount(), 43);
    // Starts at 1 to skip NA, which has no letter. This relies on NA being declared first; at any
    // other position its empty code would fail the size check.
    for (int i = 1; i < meta.keyCount(); ++i) {
        const auto member = ExecInst(meta.value(i));
        QCOMPARE(wireCode(member).size(), 1);
        // Also catches two members sharing a letter, since the reader can give back only one of
        // them.
        QCOMPARE(execInstFrom(wireCode(member)), member);
    }
    QCOMPARE(wireCode(ExecInst::NA), QString());
}

void TstBizEnums::writers()
{
    QCOMPARE(wireCode(OrderType::market), QStringLiteral("1"));
    QCOMPARE(wireCode(OrderType::threshold), QStringLiteral("U"));
    // How na is written depends on the enum: empty for OrderType, 0 for OrderSide and -1 for
    // TicketType. An empty result is therefore no general test for na.
    QCOMPARE(wireCode(OrderType::na), QString());
    QCOMPARE(wireCode(OrderSide::sell), QStringLiteral("2"));
    QCOMPARE(wireCode(OrderSide::na), QStringLiteral("0"));
    QCOMPARE(wireCode(TimeInForce::IOC), QStringLiteral("3"));
    QCOMPARE(wireCode(TicketType::na), QStringLiteral("-1"));
    QCOMPARE(wireCode(TicketType::toClose), QStringLiteral("1"));
    QCOMPARE(wireCode(HandInst::autoPrivate), QStringLiteral("1"));
    QCOMPARE(wireCode(HandInst::manual), QStringLiteral("3"));
    QCOMPARE(wireValue(OrderMsgType::TypeCancelReplace), 16);
    QCOMPARE(wireValue(OrderMsgType::TypeNewReject), 103);
    QCOMPARE(wireValue(ClientAppType::zendra7Win), 9);
    QCOMPARE(wireValue(SecSubtypeCrypto::Spot), 10);
    QCOMPARE(securityClassText(SecurityType::Stock), QStringLiteral("CS"));
    // Several members share a text: Metals and FOR both give FOR, Options and na both give
    // Unknown. The member cannot be recovered from the text.
    QCOMPARE(securityClassText(SecurityType::Metals), QStringLiteral("FOR"));
    QCOMPARE(securityClassText(SecurityType::FOR), QStringLiteral("FOR"));
    QCOMPARE(securityClassText(SecurityType::Crypto), QStringLiteral("CRYPTO"));
    QCOMPARE(securityClassText(SecurityType::Options), QStringLiteral("Unknown"));
    QCOMPARE(securityClassText(SecurityType::na), QStringLiteral("Unknown"));
}

void TstBizEnums::indexesAndNames()
{
    // The index of na is negative, so it must be ruled out before being used as an array position.
    QCOMPARE(idx(TicketType::na), -1);
    QCOMPARE(idx(ActionType::order), 0);
    QCOMPARE(idx(OrderActionType::close), 1);
    // These casts pin the underlying values, so inserting or reordering members shows up as a
    // failure.
    QCOMPARE(int(ConnectionStatus::connecting), 3);
    QCOMPARE(int(ClientAppType::zendra7Web), 10);
    QCOMPARE(int(MtTradeRecordType::position), 3);
    QCOMPARE(int(OrderMsgType::TypeNewConfirm), 5);
    // enumText() puts the type name and a dot before the member, while enumName() gives the member
    // alone.
    QCOMPARE(enumText(ConnectionStatus::connected), QStringLiteral("ConnectionStatus.connected"));
    QCOMPARE(enumName(LoginInitSequences::InitDone), QStringLiteral("InitDone"));
    QCOMPARE(enumName(SecurityType::FOR), QStringLiteral("FOR"));
    QCOMPARE(enumName(KorrinMTErrCode::MT_RET_REQUEST_HEDGE_PROHIBITED),
             QStringLiteral("MT_RET_REQUEST_HEDGE_PROHIBITED"));
}

void TstBizEnums::korrin6Codes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("member");
    QTest::addRow("0") << 0 << "ok";
    QTest::addRow("13") << 13 << "pwdIsChanged";
    QTest::addRow("19") << 19 << "invalidNtsPwd";
    QTest::addRow("33") << 33 << "pwdExpired";
    QTest::addRow("120") << 120 << "signatureRequired";
    QTest::addRow("certificate expired is 123") << 123 << "certificateExpired";
    QTest::addRow("125") << 125 << "signatureNotSupported";
    QTest::addRow("118003") << 118003 << "E_REJ";
    QTest::addRow("unknown 99") << 99 << "unknown";
    QTest::addRow("unknown 698") << 698 << "unknown";
    QTest::addRow("unknown 20") << 20 << "unknown";
}

void TstBizEnums::korrin6Codes()
{
    QFETCH(int, code);
    QFETCH(QString, member);
    QCOMPARE(enumName(korrin6ErrCodeFrom(code)), member);
    // Many codes collapse into unknown, such as 20, 99 and 698, so the original number cannot be
    // recovered from it. Known members must give back exactly the code they were read from, as
    // 118003 does through E_REJ.
    if (member != u"unknown") {
        QCOMPARE(errCode(korrin6ErrCodeFrom(code)), code);
    }
}

void TstBizEnums::korrinMTCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("member");
    QTest::addRow("0") << 0 << "OK";
    QTest::addRow("7") << 7 << "MSG_WRONGVALUE";
    // Lies in a gap between used codes, as does 2002 below. The lookup has to match exactly and
    // not settle for a neighbour such as 2003.
    QTest::addRow("16 has no member") << 16 << "UNKNOWN_ERR";
    QTest::addRow("19") << 19 << "MT_INVALIDNTSPWD";
    QTest::addRow("1000") << 1000 << "MT_RET_AUTH_CLIENT_INVALID";
    QTest::addRow("1034") << 1034 << "MT_RET_AUTH_API_DISABLED";
    QTest::addRow("2002 has no member") << 2002 << "UNKNOWN_ERR";
    QTest::addRow("2003") << 2003 << "MT_RET_CFG_NOT_EMPTY";
    QTest::addRow("2021") << 2021 << "MT_RET_CFG_INVALID_COMPANY";
    QTest::addRow("6001") << 6001 << "MT_RET_HST_SYMBOL_NOTFOUND";
    QTest::addRow("10046") << 10046 << "MT_RET_REQUEST_HEDGE_PROHIBITED";
    QTest::addRow("104001") << 104001 << "DAILY_ROLLOVER";
    QTest::addRow("114002") << 114002 << "NOT_ENOUGHMARGIN";
    QTest::addRow("122001") << 122001 << "VOL_BIGGERTHANTARGET";
    QTest::addRow("beyond the table") << 999999 << "UNKNOWN_ERR";
}

void TstBizEnums::korrinMTCodes()
{
    QFETCH(int, code);
    QFETCH(QString, member);
    QCOMPARE(enumName(korrinMTErrCodeFrom(code)), member);
}

void TstBizEnums::korrinMTTableIsComplete()
{
    // The table and the enum must grow together; both counts are pinned so that a member without a
    // table entry is noticed.
    QCOMPARE(korrinMTErrCodeCount(), 215);
    QCOMPARE(QMetaEnum::fromType<KorrinMTErrCode>().keyCount(), 215);
    // Starts below zero so that the first code, 0 for OK, passes the strictly rising check.
    int previous = -1;
    for (int i = 0; i < korrinMTErrCodeCount(); ++i) {
        // The cast treats the enum value as a table position, which requires members numbered from
        // 0 without gaps.
        const auto member = KorrinMTErrCode(i);
        // Strictly rising codes also rule out duplicates, so reading a code back has a single
        // answer. The message names the member that breaks the order.
        QVERIFY2(errCode(member) > previous, qPrintable(enumName(member)));
        QVERIFY(!errText(member).isEmpty());
        QCOMPARE(korrinMTErrCodeFrom(errCode(member)), member);
        previous = errCode(member);
    }
    QCOMPARE(errText(KorrinMTErrCode::MSG_WRONGVALUE),
             QStringLiteral("Message has wrong value or missing something."));
}

void TstBizEnums::errInfoReaders_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("reader"); // 0 native, 1 MT, 2 order-cancel reject
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("descInfo");
    QTest::addColumn<bool>("hasDesc");

    // An empty object and no object differ: both give code 1, but only the missing object gets a
    // default description.
    QTest::addRow("native empty") << QByteArray("{}") << 0 << 1 << QString() << false;
    QTest::addRow("native none") << QByteArray() << 0 << 1 << "unknown error" << true;
    QTest::addRow("native hint only") << QByteArray(R"({"code":7,"hint":"Tok"})") << 0 << 7 << "Tok" << false;
    QTest::addRow("native desc first")
        << QByteArray(R"({"code":13,"hint":"h","desc":"Password has been changed."})") << 0 << 13
        << "Password has been changed." << true;
    // The description is present but empty, so hasDesc is true while descInfo() still moves on to
    // the hint.
    QTest::addRow("native empty desc falls to hint")
        << QByteArray(R"({"code":3,"hint":"h","desc":""})") << 0 << 3 << "h" << true;
    QTest::addRow("MT") << QByteArray(R"({"EC":10019,"Desc":"Not enough money."})") << 1 << 10019
                        << "Not enough money." << true;
    QTest::addRow("MT none") << QByteArray() << 1 << 1 << "Unknown error." << true;
    // The MT reader looks for EC, so the native key is ignored and the code stays at its default
    // of 1 instead of becoming 5.
    QTest::addRow("MT reads no native code") << QByteArray(R"({"code":5})") << 1 << 1 << QString() << false;
    QTest::addRow("reject none") << QByteArray() << 2 << 48 << "Reject reason unknown" << true;
    QTest::addRow("reject") << QByteArray(R"({"code":114002,"desc":"margin"})") << 2 << 114002 << "margin"
                            << true;
}

void TstBizEnums::errInfoReaders()
{
    QFETCH(QByteArray, json);
    QFETCH(int, reader);
    QFETCH(int, code);
    QFETCH(QString, descInfo);
    QFETCH(bool, hasDesc);

    // Declared outside the block so that the document is still alive when the readers use the
    // object taken from it.
    std::optional<JsonDocument> doc;
    std::optional<JsonObject> object;
    // Empty bytes stand for no object at all and leave the optional unset; the text {} is not
    // empty and does produce an object.
    if (!json.isEmpty()) {
        doc.emplace(json);
        object = doc->object();
    }
    const KorrinErrInfo info = reader == 0   ? KorrinErrInfo::fromKorrin6(object)
                               : reader == 1 ? KorrinErrInfo::fromKorrinMT(object)
                                             : KorrinErrInfo::fromKorrin6OrdRej(object);
    QCOMPARE(info.code, code);
    QCOMPARE(info.descInfo(), descInfo);
    QCOMPARE(info.desc.has_value(), hasDesc);
    QCOMPARE(info.subType, reader == 0   ? KorrinErrSubType::korrin6
                           : reader == 1 ? KorrinErrSubType::korrinMT
                                         : KorrinErrSubType::korrin6OrdRej);
}

void TstBizEnums::errInfoWrongTypeFails()
{
    // A wrong type throws, unlike a missing key, which gets a default. Even 7.0 is refused as a
    // code, although its value is whole.
    for (const char *json : {R"({"code":"7"})", R"({"code":7.0})", R"({"hint":1})", R"({"desc":false})"}) {
        JsonDocument doc(json);
        QVERIFY_THROWS_EXCEPTION(WireFormatError, KorrinErrInfo::fromKorrin6(doc.object()));
    }
    // EC is valid here, so the exception has to come from Desc.
    JsonDocument mt(R"({"EC":0,"Desc":3})");
    QVERIFY_THROWS_EXCEPTION(WireFormatError, KorrinErrInfo::fromKorrinMT(mt.object()));
}

void TstBizEnums::errInfoEquality()
{
    KorrinErrInfo changed;
    changed.code = 13;
    // Comparison with an error enum goes by number alone: 13 equals the matching member of both
    // enums, although the sub type is still na.
    QVERIFY(changed == Korrin6ErrCode::pwdIsChanged);
    QVERIFY(changed == KorrinMTErrCode::PWDISCHNAGED);
    QVERIFY(!(changed == Korrin6ErrCode::userIsDeleted));

    KorrinErrInfo other;
    other.code = 13;
    other.subType = KorrinErrSubType::korrinMT;
    // Two infos with the same code are equal even when their sub types differ.
    QVERIFY(changed == other);

    // Against a sub type: only the "reason unknown" reject matches.
    const KorrinErrInfo reasonUnknown = KorrinErrInfo::fromKorrin6OrdRej(std::nullopt);
    // This holds although the object's own subType is korrin6OrdRej, so comparing with a sub type
    // is not a check of that field. Read subType directly for that.
    QVERIFY(reasonUnknown == KorrinErrSubType::na);
    QVERIFY(!(changed == KorrinErrSubType::korrin6OrdRej));
    KorrinErrInfo bare;
    // A default-built info has code -1, whereas the native and MT readers give 1 when the code is
    // missing.
    QCOMPARE(bare.code, -1);
    QCOMPARE(bare.subType, KorrinErrSubType::na);
    QVERIFY(!bare.hint && !bare.desc);
}

// Runs with a core application only, as nothing here needs a GUI. The moc include that follows is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstBizEnums)
#include "tst_biz_enums.moc"
