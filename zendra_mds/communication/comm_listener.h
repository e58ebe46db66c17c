#pragma once

#include "zendra_mds/communication/connection_status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class Statistics;

// Whoever reads the frames of a transport (the dispatcher). The transport
// hands it every decoded frame and every state change, and asks it whether
// the user has logged out; it knows nothing else of it.
class CommListener
{
public:
    virtual ~CommListener() = default;

    // One frame's JSON text, to be handled and acknowledged. receivedMs is
    // when its bytes were read (milliseconds since the Unix epoch), shared by
    // the frames read together.
    virtual void onFrameText(QByteArrayView text, qint64 receivedMs) = 0;
    // The same for text the transport decoded into a buffer of its own
    // (inflated): the listener may keep the buffer instead of copying it.
    virtual void onDecodedFrame(QByteArray text, qint64 receivedMs) { onFrameText(text, receivedMs); }
    // A frame that could not even be decoded to text: acknowledged all the same.
    virtual void onUndecodableFrame() = 0;
    // Every state report of the transport.
    virtual void onWebsocketStatus(ConnectionStatus from, ConnectionStatus to, const QString &reason) = 0;
    // The transport is reconnecting.
    virtual void onReconnectingWebsocket() = 0;
    // Asks the application to check its local chart web server.
    virtual void onCheckWebServer(const QString &reason, bool isOptional) = 0;
    // A diagnostic line at error level; the listener masks credentials in it.
    virtual void onCommDebug(const QString &text) = 0;

    // The user has logged out: nothing more is sent, acknowledged or retried.
    virtual bool isLoggedOut() const = 0;
    // The client kind keeps reconnecting while the window is in the background.
    virtual bool reconnectsInBackground() const = 0;
    // The traffic counters, none when they are off.
    virtual Statistics *statistics() const = 0;
};
