#pragma once

// The server's end of a socket pair whose other end a WsChannel reads (its
// openOn), driven by hand: the harness writes what the server sends, runs the
// event loop so the channel reads it, and takes what the channel wrote.
#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

class ChannelPair
{
public:
    ChannelPair()
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            m_client = fds[0];
            m_server = fds[1];
            ::fcntl(m_server, F_SETFL, ::fcntl(m_server, F_GETFL) | O_NONBLOCK);
        }
    }
    ~ChannelPair()
    {
        if (m_server >= 0) {
            ::close(m_server);
        }
        // Never handed to a channel.
        if (m_client >= 0) {
            ::close(m_client);
        }
    }
    ChannelPair(const ChannelPair &) = delete;
    ChannelPair &operator=(const ChannelPair &) = delete;

    bool ok() const { return m_server >= 0; }
    // The client's end, which the channel takes over.
    qintptr takeClientEnd() { return std::exchange(m_client, -1); }

    // Lets the channel read and write what it can.
    static void pump()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Writes all of `bytes` as the server, letting the channel read meanwhile
    // (false when the channel's end is gone).
    bool send(QByteArrayView bytes)
    {
        qsizetype done = 0;
        for (int stalls = 0; done < bytes.size() && stalls < 64;) {
            // No SIGPIPE once the channel has closed its end.
            const ssize_t put =
                ::send(m_server, bytes.data() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (put > 0) {
                done += put;
                continue;
            }
            if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                return false;
            }
            ++stalls;
            drain();
            pump();
        }
        return done == bytes.size();
    }

    // What the channel wrote since the last call.
    QByteArray drain()
    {
        QByteArray out;
        char buffer[16 * 1024];
        for (;;) {
            const ssize_t got = ::read(m_server, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            out.append(buffer, qsizetype(got));
        }
        return out;
    }

private:
    int m_client = -1;
    int m_server = -1;
};
