#pragma once

#include <QMetaEnum>
#include <QObject>

// The state of a trading-server connection: the transport's own state and,
// in the dispatcher, the login state built on it. The numeric value of a
// member is its index; above 2 means the socket is connecting or connected.
namespace ConnectionDef {
Q_NAMESPACE

enum class ConnectionStatus {
    disconnecting = 0,
    disconnected = 1,
    multipleReconnectFail = 2,
    connecting = 3,
    connected = 4,
    loginInProgress = 5,
    loginDone = 6,
    loginOut = 7,
};
Q_ENUM_NS(ConnectionStatus)

} // namespace ConnectionDef

using ConnectionDef::ConnectionStatus;
