/*
 * Names the errors of two server families and declares the functions that turn a member into its
 * code or text and a code back into a member. A member's enum value is only its position; the
 * server's number sits in a table behind errCode. The MT enum and its table both grow from one
 * macro list, while the native enum has a hand-written table in the source file that must change
 * with it. The families reuse some numbers for different errors, so a raw code has to go to the
 * lookup of the server it came from.
 */
#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QString>

// The trading server's error codes: Korrin6ErrCode for the maker's own
// server, KorrinMTErrCode for the MT gateway. Each member carries its code
// and a one-line text; from() maps a code back to its member.
namespace ErrCodeDef {
// Gives the namespace the meta-object in which the Q_ENUM_NS lines below register their enums.
// Those lines need it, and moc has to process this header. The using declarations after the
// namespace let callers write the enum names unqualified.
Q_NAMESPACE

enum class Korrin6ErrCode {
    // Pinned to 0 so that the members count up as row numbers of the 37-row native table.
    // Inserting, removing or moving a member without the same change to the table gives the
    // members after it a neighbour's code and text. Position and code agree from here up to
    // invalidNtsPwd (19), and part ways after that.
    ok = 0,
    // Code 1, and also the answer of korrin6ErrCodeFrom for a code with no row, such as 20 or 48.
    // Going back through errCode then yields 1, not the original number, so keep the raw code if
    // it is needed later. A native error object without a code is read as 1 too.
    unknown,
    // Code 2, as INTERNAL_ERR in the MT list. Codes 0 to 15 name matching errors in both families,
    // but the enums are separate types and their texts are worded separately.
    internal,
    // Code 3, the number of NOTREADY on the MT side. It is a different condition from disconnected
    // (12), although both concern the state of the link or the server.
    notReady,
    // Code 4. The text differs from that of the MT member EXCEPTION only in the case of its first
    // letter, so compare members or codes, not texts.
    exception,
    // Code 5. The MT text for the same number speaks of the message type, this one only of the
    // message.
    unsupportedMsg,
    // Code 6, for a message that is itself broken; a wrong value inside a message has its own
    // member, wrongValueInMsg.
    brokenMsg,
    // Code 7. The MT text for this number also covers something missing from the message, while
    // this text mentions only a wrong value.
    wrongValueInMsg,
    // Code 8, a permission violation by its text. It has nothing to do with certificates, which
    // have their own members from certificateMissing on.
    pemViolation,
    // Code 9, worded as an operation timeout. The MT list words its 9 as a server timeout and has
    // a second one for requests, MT_RET_REQUEST_TIMEOUT with code 10012, so a timeout test on MT
    // errors may need both.
    timeout,
    // Code 10. Keep it apart from userPermBlocked when deciding whether to try again: the MT text
    // for 10 asks the user to try later, the one for 11 to contact customer service.
    userTempBlocked,
    // Code 11, the permanent form of the block. A test for a blocked user has to check both this
    // member and userTempBlocked.
    userPermBlocked,
    // Code 12. On the MT side the same number is DISCONNECTED, and a request can also report
    // MT_RET_REQUEST_CONNECTION, code 10031.
    disconnected,
    // Code 13: the password was changed. An expired password is pwdExpired (33) and a wrong one is
    // invalidLoginPwd (16) or invalidNtsPwd (19), so four members deal with passwords.
    pwdIsChanged,
    // Code 14. The text is about the user, whereas the next member is about the account.
    userIsDeleted,
    // Code 15, the end of the run in which both families use the same numbers one for one. The MT
    // list has a second disabled-account error, MT_RET_AUTH_ACCOUNT_DISABLED with code 1002.
    acctIsDisabled,
    // Code 16. Its text is the same as that of invalidNtsPwd, so errText cannot tell the two
    // apart; only the member or the code can. The MT list has no 16, and korrinMTErrCodeFrom(16)
    // gives UNKNOWN_ERR.
    invalidLoginPwd,
    // Code 17, a number with no MT counterpart. Passed to the MT lookup by mistake it would come
    // back as UNKNOWN_ERR.
    invalidSessTok,
    // Code 18. The MT list skips this number and reports a bad verification code as
    // MT_RET_AUTH_INVALID_VERIFY, code 1031.
    invalidVeriCode,
    // Code 19, the last member whose value equals its code. The MT member MT_INVALIDNTSPWD shares
    // the code but sits at position 16, because that list leaves out 16 to 18.
    invalidNtsPwd,
    // Value 20, code 33: from here on a cast between member and code goes wrong.
    // Korrin6ErrCode(33) would be certificateInvalid, while korrin6ErrCodeFrom(33) finds this
    // member.
    pwdExpired,
    // Value 21, code 106001. In the MT list 106001 is FAIL_GETUSERINFO, the first of several
    // numbers that mean something else there.
    E_FAIL_GET_ACCT_SETTING,
    // Value 22, code 106002, which the MT list uses for failing to get the group information.
    E_FAIL_GET_ACCT_VAL,
    // Value 23, code 106003. MT uses that number for margin information; its symbol failure is
    // FAIL_GETSYMINFO, code 106005.
    E_FAIL_GET_SYM_INFO,
    // Value 24, code 109001. The MT list gives 109001 to a wrong login or password and has its
    // invalid trade command at 109003. KorrinErrInfo compares with a member by code alone, so an
    // MT login error tested against this member would compare equal; check the sub type first.
    E_INVALID_TRD_CMD,
    // Value 25, code 109002. The MT meaning of 109002 is an invalid login, and its invalid symbol
    // is 109004: these four trade checks sit two numbers higher in the MT list.
    E_INVALID_SYM,
    // Value 26, code 109003, which in the MT list is an invalid trade command. The invalid price
    // there is INVLD_PRICE, 109005.
    E_INVALID_PRICE,
    // Value 27, code 109004, which in the MT list is an invalid symbol. The invalid volume there
    // is INVLD_VOL, 109006.
    E_INVALID_VOL,
    // Value 28, code 114001, the same number as NEW_ORD in the MT list. Its text names no failure,
    // although the code is not 0.
    E_NEW_ORD,
    // Value 29, code 114002, shared with NOT_ENOUGHMARGIN. The MT list also has
    // MT_RET_REQUEST_NO_MONEY, code 10019, for a lack of money.
    E_NOT_ENOUGH_MARGIN,
    // Value 30, code 118003, the highest native code. The next row drops to 120, which rules out a
    // binary search over the native table. It is not the code that stands in for a missing
    // order-reject object; that one is 48 and has no member.
    E_REJ,
    // Value 31, code 120. From here to the end the codes run without gaps, each 89 above the
    // member's value. The MT list has none of the numbers 120 to 125; its 120001 and 120002 are
    // about disabled trading.
    signatureRequired,
    // Value 32, code 121. The nearest MT error is MT_RET_AUTH_CERTIFICATE, code 1004, which says
    // that a certificate is required.
    certificateMissing,
    // Value 33, code 122; the MT list has MT_RET_AUTH_CERTIFICATE_BAD, code 1005. An expired
    // certificate is reported separately, so a test for this member alone does not catch it.
    certificateInvalid,
    // Value 34, code 123. The MT list has no entry for an expired certificate.
    certificateExpired,
    // Value 35, code 124: a signature was given but is not valid, as opposed to signatureRequired
    // (120).
    signatureInvalid,
    // Value 36, code 125, the last of the 37 rows. A member added after it needs a row of its own
    // and a larger array size in the source file; otherwise errCode and errText would index past
    // the end of the table.
    signatureNotSupported,
};
// Has to come after the enum's definition. It lets QMetaEnum::fromType look up member names, but
// the values found there are positions: pwdExpired shows as 20, not 33.
Q_ENUM_NS(Korrin6ErrCode)

// X(member, code, text) in member order (ascending codes).
#define ZENDRA_KORRIN_MT_ERR_CODES(X)                                                                        \
    X(OK, 0, "Success.")                                                                                     \
    X(UNKNOWN_ERR, 1, "Unknown error.")                                                                      \
    X(INTERNAL_ERR, 2, "Server internal error.")                                                             \
    X(NOTREADY, 3, "Server is not ready.")                                                                   \
    X(EXCEPTION, 4, "Exception occurred")                                                                    \
    X(UNSUPT_MSGTYPE, 5, "Unsupported message type.")                                                        \
    X(MSG_BROKEN, 6, "Message is broken.")                                                                   \
    X(MSG_WRONGVALUE, 7, "Message has wrong value or missing something.")                                    \
    X(PEM_VIOLATION, 8, "Permission violation.")                                                             \
    X(TIMEOUT, 9, "Server timeout.")                                                                         \
    X(USER_TEMPBLOCK, 10, "User is temporary blocked for security reason, please try again later.")          \
    X(USER_PERMBLOCK, 11,                                                                                    \
      "User is permanently blocked for security reason, please contact customer service.")                   \
    X(DISCONNECTED, 12, "The connection is disconnected.")                                                   \
    X(PWDISCHNAGED, 13, "The password of this user has been changed.")                                       \
    X(USERISDELETED, 14, "This user has been deleted.")                                                      \
    X(DISABLED_ACCOUNT, 15, "This account is disabled.")                                                     \
    X(MT_INVALIDNTSPWD, 19, "Invalid Password.")                                                             \
    X(MT_RET_AUTH_CLIENT_INVALID, 1000, "Invalid terminal type.")                                            \
    X(MT_RET_AUTH_ACCOUNT_INVALID, 1001, "Invalid account.")                                                 \
    X(MT_RET_AUTH_ACCOUNT_DISABLED, 1002, "Account is disabled.")                                            \
    X(MT_RET_AUTH_ADVANCED, 1003, "Advanced authorization is required.")                                     \
    X(MT_RET_AUTH_CERTIFICATE, 1004, "A certificate is required.")                                           \
    X(MT_RET_AUTH_CERTIFICATE_BAD, 1005, "Invalid certificate.")                                             \
    X(MT_RET_AUTH_NOTCONFIRMED, 1006, "Certificate is not confirmed.")                                       \
    X(MT_RET_AUTH_SERVER_INTERNAL, 1007, "Attempt to connect to a non-access server.")                       \
    X(MT_RET_AUTH_SERVER_BAD, 1008, "Server is not authenticated.")                                          \
    X(MT_RET_AUTH_UPDATE_ONLY, 1009, "Only updates are available.")                                          \
    X(MT_RET_AUTH_CLIENT_OLD, 1010, "Client version is too old.")                                            \
    X(MT_RET_AUTH_MANAGER_NOCONFIG, 1011, "Manager account has no configuration permissions.")               \
    X(MT_RET_AUTH_MANAGER_IPBLOCK, 1012, "IP address is not allowed for this manager account.")              \
    X(MT_RET_AUTH_GROUP_INVALID, 1013, "Group is not initialized.")                                          \
    X(MT_RET_AUTH_CA_DISABLED, 1014, "Certificate generation is disabled.")                                  \
    X(MT_RET_AUTH_INVALID_ID, 1015, "Invalid or disabled server id.")                                        \
    X(MT_RET_AUTH_INVALID_IP, 1016, "Server address is not allowed.")                                        \
    X(MT_RET_AUTH_INVALID_TYPE, 1017, "Invalid server type.")                                                \
    X(MT_RET_AUTH_SERVER_BUSY, 1018, "Server is busy.")                                                      \
    X(MT_RET_AUTH_SERVER_CERT, 1019, "Invalid server certificate.")                                          \
    X(MT_RET_AUTH_ACCOUNT_UNKNOWN, 1020, "Unknown account.")                                                 \
    X(MT_RET_AUTH_SERVER_OLD, 1021, "Server version is too old.")                                            \
    X(MT_RET_AUTH_SERVER_LIMIT, 1022, "Server cannot be connected because of license limits.")               \
    X(MT_RET_AUTH_MOBILE_DISABLED, 1023, "Mobile connections are disabled.")                                 \
    X(MT_RET_AUTH_MANAGER_TYPE, 1024, "Connection type is not allowed for this manager.")                    \
    X(MT_RET_AUTH_DEMO_DISABLED, 1025, "Demo accounts are disabled.")                                        \
    X(MT_RET_AUTH_RESET_PASSWORD, 1026, "The password must be changed.")                                     \
    X(MT_RET_AUTH_OTP_INVALID, 1027, "Invalid one-time password.")                                           \
    X(MT_RET_AUTH_OTP_NEED_SECRET, 1028, "A one-time password secret must be set.")                          \
    X(MT_RET_AUTH_MIGRATION_MT4, 1029, "Account is migrated to MT4.")                                        \
    X(MT_RET_AUTH_MIGRATION_MT5, 1030, "Account is migrated to MT5.")                                        \
    X(MT_RET_AUTH_INVALID_VERIFY, 1031, "Invalid verification code.")                                        \
    X(MT_RET_AUTH_VERIFY_BAD_EMAIL, 1032, "Invalid e-mail address for verification.")                        \
    X(MT_RET_AUTH_VERIFY_BAD_PHONE, 1033, "Invalid phone number for verification.")                          \
    X(MT_RET_AUTH_API_DISABLED, 1034, "API connections are disabled.")                                       \
    X(MT_RET_CFG_LAST_ADMIN, 2000, "The last administrator cannot be deleted.")                              \
    X(MT_RET_CFG_LAST_ADMIN_GROUP, 2001, "The last administrators group cannot be deleted.")                 \
    X(MT_RET_CFG_NOT_EMPTY, 2003, "Accounts or trades exist in the group or symbol.")                        \
    X(MT_RET_CFG_INVALID_RANGE, 2004, "Invalid account or trade range.")                                     \
    X(MT_RET_CFG_NOT_MANAGER_LOGIN, 2005, "The account does not belong to a manager group.")                 \
    X(MT_RET_CFG_BUILTIN, 2006, "Built-in configuration cannot be changed.")                                 \
    X(MT_RET_CFG_DUPLICATE, 2007, "Configuration duplicates an existing one.")                               \
    X(MT_RET_CFG_LIMIT_REACHED, 2008, "Configuration limit reached.")                                        \
    X(MT_RET_CFG_NO_ACCESS_TO_MAIN, 2009, "Invalid network configuration.")                                  \
    X(MT_RET_CFG_DEALER_ID_EXIST, 2010, "Dealer with this id already exists.")                               \
    X(MT_RET_CFG_BIND_ADDR_EXIST, 2011, "Bind address already exists.")                                      \
    X(MT_RET_CFG_WORKING_TRADE, 2012, "Attempt to delete a working trade server.")                           \
    X(MT_RET_CFG_GATEWAY_NAME_EXIST, 2013, "Gateway with this name already exists.")                         \
    X(MT_RET_CFG_SWITCH_TO_BACKUP, 2014, "Switching to the backup server is not possible.")                  \
    X(MT_RET_CFG_NO_BACKUP_MODULE, 2015, "Backup server module is missing.")                                 \
    X(MT_RET_CFG_NO_TRADE_MODULE, 2016, "Trade server module is missing.")                                   \
    X(MT_RET_CFG_NO_HISTORY_MODULE, 2017, "History server module is missing.")                               \
    X(MT_RET_CFG_ANOTHER_SWITCH, 2018, "Another switching is in progress.")                                  \
    X(MT_RET_CFG_NO_LICENSE_FILE, 2019, "License file is missing.")                                          \
    X(MT_RET_CFG_GATEWAY_LOGIN_EXIST, 2020, "Gateway login already exists.")                                 \
    X(MT_RET_CFG_INVALID_COMPANY, 2021, "Invalid company data.")                                             \
    X(MT_RET_USR_LAST_ADMIN, 3001, "The last administrator account cannot be deleted.")                      \
    X(MT_RET_USR_LOGIN_EXHAUSTED, 3002, "Account range is exhausted.")                                       \
    X(MT_RET_USR_LOGIN_PROHIBITED, 3003, "Account number is reserved.")                                      \
    X(MT_RET_USR_LOGIN_EXIST, 3004, "Account already exists.")                                               \
    X(MT_RET_USR_SUICIDE, 3005, "A user cannot delete himself.")                                             \
    X(MT_RET_USR_INVALID_PASSWORD, 3006, "Invalid account password.")                                        \
    X(MT_RET_USR_LIMIT_REACHED, 3007, "Account limit reached.")                                              \
    X(MT_RET_USR_HAS_TRADES, 3008, "The account has open positions or orders.")                              \
    X(MT_RET_USR_DIFFERENT_SERVERS, 3009, "Accounts are on different servers.")                              \
    X(MT_RET_USR_DIFFERENT_CURRENCY, 3010, "Accounts have different currencies.")                            \
    X(MT_RET_USR_IMPORT_BALANCE, 3011, "Account balance import failed.")                                     \
    X(MT_RET_USR_IMPORT_GROUP, 3012, "Account group import failed.")                                         \
    X(MT_RET_USR_ACCOUNT_EXIST, 3013, "Trading account already exists.")                                     \
    X(MT_RET_USR_IMPORT_ACCOUNT, 3014, "Account import failed.")                                             \
    X(MT_RET_USR_IMPORT_POSITIONS, 3015, "Positions import failed.")                                         \
    X(MT_RET_USR_IMPORT_ORDERS, 3016, "Orders import failed.")                                               \
    X(MT_RET_USR_IMPORT_DEALS, 3017, "Deals import failed.")                                                 \
    X(MT_RET_USR_IMPORT_HISTORY, 3018, "History import failed.")                                             \
    X(MT_RET_USR_API_LIMIT_REACHED, 3019, "API request limit reached.")                                      \
    X(MT_RET_TRADE_LIMIT_REACHED, 4001, "Trade limit reached.")                                              \
    X(MT_RET_TRADE_ORDER_EXIST, 4002, "Order already exists.")                                               \
    X(MT_RET_TRADE_ORDER_EXHAUSTED, 4003, "Order range is exhausted.")                                       \
    X(MT_RET_TRADE_DEAL_EXHAUSTED, 4004, "Deal range is exhausted.")                                         \
    X(MT_RET_TRADE_MAX_MONEY, 4005, "Money limit reached.")                                                  \
    X(MT_RET_TRADE_DEAL_EXIST, 4006, "Deal already exists.")                                                 \
    X(MT_RET_TRADE_ORDER_PROHIBITED, 4007, "Order number is reserved.")                                      \
    X(MT_RET_TRADE_DEAL_PROHIBITED, 4008, "Deal number is reserved.")                                        \
    X(MT_RET_TRADE_SPLIT_VOLUME, 4009, "Volume cannot be split.")                                            \
    X(MT_RET_REPORT_SNAPSHOT, 5001, "Report snapshot is being built.")                                       \
    X(MT_RET_REPORT_NOTSUPPORTED, 5002, "Report is not supported.")                                          \
    X(MT_RET_REPORT_NODATA, 5003, "No data for the report.")                                                 \
    X(MT_RET_REPORT_TEMPLATE_BAD, 5004, "Invalid report template.")                                          \
    X(MT_RET_REPORT_TEMPLATE_END, 5005, "End of the report template.")                                       \
    X(MT_RET_REPORT_INVALID_ROW, 5006, "Invalid report row size.")                                           \
    X(MT_RET_REPORT_LIMIT_REPEAT, 5007, "Report repetition limit reached.")                                  \
    X(MT_RET_REPORT_LIMIT_REPORT, 5008, "Report size limit reached.")                                        \
    X(MT_RET_HST_SYMBOL_NOTFOUND, 6001, "Symbol not found in the history.")                                  \
    X(MT_RET_REQUEST_INWAY, 10001, "Request is on the way.")                                                 \
    X(MT_RET_REQUEST_ACCEPTED, 10002, "Request accepted.")                                                   \
    X(MT_RET_REQUEST_PROCESS, 10003, "Request is being processed.")                                          \
    X(MT_RET_REQUEST_REQUOTE, 10004, "Requote.")                                                             \
    X(MT_RET_REQUEST_PRICES, 10005, "Prices in response to the request.")                                    \
    X(MT_RET_REQUEST_REJECT, 10006, "Request rejected.")                                                     \
    X(MT_RET_REQUEST_CANCEL, 10007, "Request canceled.")                                                     \
    X(MT_RET_REQUEST_PLACED, 10008, "Order placed.")                                                         \
    X(MT_RET_REQUEST_DONE, 10009, "Request completed.")                                                      \
    X(MT_RET_REQUEST_DONE_PARTIAL, 10010, "Request completed partially.")                                    \
    X(MT_RET_REQUEST_ERROR, 10011, "Request processing error.")                                              \
    X(MT_RET_REQUEST_TIMEOUT, 10012, "Request timed out.")                                                   \
    X(MT_RET_REQUEST_INVALID, 10013, "Invalid request.")                                                     \
    X(MT_RET_REQUEST_INVALID_VOLUME, 10014, "Invalid volume in the request.")                                \
    X(MT_RET_REQUEST_INVALID_PRICE, 10015, "Invalid price in the request.")                                  \
    X(MT_RET_REQUEST_INVALID_STOPS, 10016, "Invalid stop levels in the request.")                            \
    X(MT_RET_REQUEST_TRADE_DISABLED, 10017, "Trading is disabled.")                                          \
    X(MT_RET_REQUEST_MARKET_CLOSED, 10018, "Market is closed.")                                              \
    X(MT_RET_REQUEST_NO_MONEY, 10019, "Not enough money.")                                                   \
    X(MT_RET_REQUEST_PRICE_CHANGED, 10020, "Prices changed.")                                                \
    X(MT_RET_REQUEST_PRICE_OFF, 10021, "No prices.")                                                         \
    X(MT_RET_REQUEST_INVALID_EXP, 10022, "Invalid order expiration.")                                        \
    X(MT_RET_REQUEST_ORDER_CHANGED, 10023, "Order has changed.")                                             \
    X(MT_RET_REQUEST_TOO_MANY, 10024, "Too many requests.")                                                  \
    X(MT_RET_REQUEST_NO_CHANGES, 10025, "The request contains no changes.")                                  \
    X(MT_RET_REQUEST_AT_DISABLED_SERVER, 10026, "Automated trading is disabled on the server.")              \
    X(MT_RET_REQUEST_AT_DISABLED_CLIENT, 10027, "Automated trading is disabled on the client.")              \
    X(MT_RET_REQUEST_LOCKED, 10028, "Request is locked by a dealer.")                                        \
    X(MT_RET_REQUEST_FROZEN, 10029, "Order or position is frozen.")                                          \
    X(MT_RET_REQUEST_INVALID_FILL, 10030, "Unsupported filling mode.")                                       \
    X(MT_RET_REQUEST_CONNECTION, 10031, "No connection.")                                                    \
    X(MT_RET_REQUEST_ONLY_REAL, 10032, "Allowed for real accounts only.")                                    \
    X(MT_RET_REQUEST_LIMIT_ORDERS, 10033, "Limit of orders reached.")                                        \
    X(MT_RET_REQUEST_LIMIT_VOLUME, 10034, "Volume limit reached.")                                           \
    X(MT_RET_REQUEST_INVALID_ORDER, 10035, "Invalid or prohibited order type.")                              \
    X(MT_RET_REQUEST_POSITION_CLOSED, 10036, "Position is already closed.")                                  \
    X(MT_RET_REQUEST_EXECUTION_SKIPPED, 10037, "Execution skipped.")                                         \
    X(MT_RET_REQUEST_INVALID_CLOSE_VOLUME, 10038, "Close volume exceeds the position volume.")               \
    X(MT_RET_REQUEST_CLOSE_ORDER_EXIST, 10039, "A close order already exists for the position.")             \
    X(MT_RET_REQUEST_LIMIT_POSITIONS, 10040, "Limit of positions reached.")                                  \
    X(MT_RET_REQUEST_REJECT_CANCEL, 10041, "Pending order activation rejected and the order canceled.")      \
    X(MT_RET_REQUEST_LONG_ONLY, 10042, "Only long positions are allowed.")                                   \
    X(MT_RET_REQUEST_SHORT_ONLY, 10043, "Only short positions are allowed.")                                 \
    X(MT_RET_REQUEST_CLOSE_ONLY, 10044, "Only closing of positions is allowed.")                             \
    X(MT_RET_REQUEST_PROHIBITED_BY_FIFO, 10045, "Closing is prohibited by the FIFO rule.")                   \
    X(MT_RET_REQUEST_HEDGE_PROHIBITED, 10046, "Opposite positions are prohibited.")                          \
    X(MT_RET_REQUEST_RETURN, 11000, "Request returned to the queue.")                                        \
    X(MT_RET_REQUEST_DONE_CANCEL, 11001, "Request completed and the rest canceled.")                         \
    X(MT_RET_REQUEST_REQUOTE_RETURN, 11002, "Requote and the request returned.")                             \
    X(MT_RET_ERR_NOTIMPLEMENT, 12000, "Not implemented.")                                                    \
    X(MT_RET_ERR_NOTMAIN, 12001, "Operation must be done on the main server.")                               \
    X(MT_RET_ERR_NOTSUPPORTED, 12002, "Command is not supported.")                                           \
    X(MT_RET_ERR_DEADLOCK, 12003, "Operation canceled because of a deadlock.")                               \
    X(MT_RET_ERR_LOCKED, 12004, "Operation on a locked object.")                                             \
    X(MT_RET_MESSENGER_INVALID_PHONE, 14000, "Invalid phone number.")                                        \
    X(MT_RET_MESSENGER_NOT_MOBILE, 14001, "The phone number is not a mobile number.")                        \
    X(MT_RET_SUBS_NOT_FOUND, 15000, "Subscription not found.")                                               \
    X(MT_RET_SUBS_NOT_FOUND_CFG, 15001, "Subscription configuration not found.")                             \
    X(MT_RET_SUBS_NOT_FOUND_USER, 15002, "Subscriber not found.")                                            \
    X(MT_RET_SUBS_DISABLED, 15003, "Subscriptions are disabled.")                                            \
    X(MT_RET_SUBS_PERMISSION_USER, 15004, "The user may not use subscriptions.")                             \
    X(MT_RET_SUBS_PERMISSION_SUBSCRIBE, 15005, "Subscribing is not allowed.")                                \
    X(MT_RET_SUBS_PERMISSION_UNSUBSCRIBE, 15006, "Unsubscribing is not allowed.")                            \
    X(MT_RET_SUBS_REAL_ONLY, 15007, "Subscriptions are for real accounts only.")                             \
    X(CANT_MODIFYCLOSEDORD, 103001, "A closed order cannot be modified.")                                    \
    X(CANT_CLOSEBYCLOSEDORD, 103002, "Cannot close by a closed order.")                                      \
    X(CANT_CLOSEBYSAMESIDE, 103003, "Cannot close by an order of the same side.")                            \
    X(CANT_IEORDZEROPRICE, 103004, "Instant execution order with zero price.")                               \
    X(CANT_IEORDBUYPXLESSASK, 103005, "Instant execution buy price is below the ask.")                       \
    X(CANT_IEORDSELLPXGTBID, 103006, "Instant execution sell price is above the bid.")                       \
    X(CLS_PRICELE0, 103007, "Close price is zero or less.")                                                  \
    X(DAILY_ROLLOVER, 104001, "Daily rollover.")                                                             \
    X(FAIL_GETUSERINFO, 106001, "Failed to get the user information.")                                       \
    X(FAIL_GETGRPINFO, 106002, "Failed to get the group information.")                                       \
    X(FAIL_GETMRGNINFO, 106003, "Failed to get the margin information.")                                     \
    X(FAIL_GETORDINFO, 106004, "Failed to get the order information.")                                       \
    X(FAIL_GETSYMINFO, 106005, "Failed to get the symbol information.")                                      \
    X(FAIL_GETGRPMKTPRICE, 106006, "Failed to get the group market price.")                                  \
    X(FAIL_CREATEAUTOORD, 106007, "Failed to create the automatic order.")                                   \
    X(FAIL_ADDREQTOMT, 106008, "Failed to add the request to the MT server.")                                \
    X(FAIL_GETORDERBYINFO, 106009, "Failed to get the order by its information.")                            \
    X(FAIL_INITDB, 106010, "Failed to initialise the database.")                                             \
    X(INVLD_LOGINPWD, 109001, "Invalid login or password (case sensitive).")                                 \
    X(INVLD_LOGIN, 109002, "Invalid login.")                                                                 \
    X(INVLD_TRDCMD, 109003, "Invalid trade command.")                                                        \
    X(INVLD_SYM, 109004, "Invalid symbol.")                                                                  \
    X(INVLD_PRICE, 109005, "Invalid price.")                                                                 \
    X(INVLD_VOL, 109006, "Invalid volume.")                                                                  \
    X(INVLD_TICKSIZE, 109007, "Invalid tick size.")                                                          \
    X(INVLD_STOPPRICE, 109008, "Invalid stop price.")                                                        \
    X(INVLD_EXPIRATION, 109009, "Invalid expiration.")                                                       \
    X(INVLD_DEVIATION, 109010, "Invalid deviation.")                                                         \
    X(NEW_ORD, 114001, "New order.")                                                                         \
    X(NOT_ENOUGHMARGIN, 114002, "Not enough margin.")                                                        \
    X(ONLY_LONG, 115001, "Only long positions are allowed.")                                                 \
    X(ONLY_CLOSE, 115002, "Only closing is allowed.")                                                        \
    X(ORDFROZEN_TOOCLOSETOMKT, 115003, "Order is frozen: too close to the market.")                          \
    X(ORD_UPDATED, 115004, "Order updated.")                                                                 \
    X(REQ_REJBYDEALER, 118002, "Request rejected by the dealer.")                                            \
    X(REJ, 118003, "Rejected.")                                                                              \
    X(TRDDISABLED_MKTCLOSED, 120001, "Trading disabled: market closed.")                                     \
    X(TRDDISABLED_READONLY, 120002, "Trading disabled: read-only account.")                                  \
    X(UNSUPT_ORDTYPE, 121002, "Unsupported order type.")                                                     \
    X(UNSUPT_REQTYPE, 121003, "Unsupported request type.")                                                   \
    X(VOL_BIGGERTHANTARGET, 122001, "Volume is bigger than the target.")

#define ZENDRA_MT_ERR_MEMBER(member, code, text) member,
enum class KorrinMTErrCode { ZENDRA_KORRIN_MT_ERR_CODES(ZENDRA_MT_ERR_MEMBER) };
#undef ZENDRA_MT_ERR_MEMBER
// A new MT error is one new X line, put where the codes stay ascending. A line out of order still
// compiles, but the binary search can then miss codes that are in the list. Inserting a line also
// shifts the values of the members after it, so store or send errCode's number and not the enum
// value.
Q_ENUM_NS(KorrinMTErrCode)

// Which reader filled a KorrinErrInfo.
enum class KorrinErrSubType { na = 0, korrin6, korrinMT, korrin6OrdRej };
// The sub type tells which family a stored code belongs to, since the number alone does not:
// 109001 is a bad trade command under korrin6 and a bad login under korrinMT. The two native
// readers take the same fields and differ in this tag and in what they fill in when there is no
// object. A record that no reader filled keeps na.
Q_ENUM_NS(KorrinErrSubType)

} // namespace ErrCodeDef

using ErrCodeDef::Korrin6ErrCode;
using ErrCodeDef::KorrinErrSubType;
using ErrCodeDef::KorrinMTErrCode;

// Pass only declared members: the value is used as a row index without a range check. For
// pwdExpired it reads row 20 and returns 33. KorrinErrInfo calls it when compared with a member.
int errCode(Korrin6ErrCode member);
// Builds a new string by decoding the table text as Latin-1, so UTF-8 text beyond ASCII would come
// out garbled. Texts are not unique keys: invalidLoginPwd and invalidNtsPwd give the same one.
QString errText(Korrin6ErrCode member);
// The member whose code equals it; unknown when none does.
Korrin6ErrCode korrin6ErrCodeFrom(qint64 code);

// Works like the native overload, on the MT table: MT_RET_REQUEST_DONE is member 118, and row 118
// gives 10009. The member has to be in the list here as well, because the index is not checked.
int errCode(KorrinMTErrCode member);
// Returns the fixed English text of the row, also decoded as Latin-1. Two members can share a
// text: MT_RET_REQUEST_LONG_ONLY (10042) and ONLY_LONG (115001) do.
QString errText(KorrinMTErrCode member);
// The member whose code equals it; UNKNOWN_ERR when none does.
KorrinMTErrCode korrinMTErrCodeFrom(qint64 code);
// Number of members (215).
int korrinMTErrCodeCount();
