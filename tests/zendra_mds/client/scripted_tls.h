#pragma once

#include "throw_away_pki.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <memory>

struct ssl_st;
struct ssl_ctx_st;
struct bio_st;

// The server side of one TLS session, on OpenSSL over a pair of memory BIOs:
// whoever holds it carries the bytes between it and the client (a socket,
// a socket pair), so a test or a fuzz harness chooses every byte on the wire,
// also bytes no real server would send. It records what the client's hello
// offered, its hellos and the alerts it sent.
class ScriptedTls
{
public:
    struct Settings
    {
        ThrowAwayPki::Leaf leaf;
        int minVersion = 0x0303; // TLS 1.2
        int maxVersion = 0x0304; // TLS 1.3
        // TLS 1.2 suites; empty: OpenSSL's default.
        QByteArray cipherList;
        // 0 lets the server present weak keys and digests and speak old versions.
        int securityLevel = 0;
    };

    explicit ScriptedTls(const Settings &settings);
    // A server on a context made once with makeContext() (harnesses that
    // make many sessions with the same settings).
    explicit ScriptedTls(std::shared_ptr<ssl_ctx_st> context);
    static std::shared_ptr<ssl_ctx_st> makeContext(const Settings &settings);
    ~ScriptedTls();
    ScriptedTls(const ScriptedTls &) = delete;
    ScriptedTls &operator=(const ScriptedTls &) = delete;

    // Bytes from the client, then the handshake or the reading moves on.
    void receive(QByteArrayView wire);
    // What the server has to send.
    QByteArray takeOutput();
    // Decrypted bytes from the client, taken.
    QByteArray takePlaintext();

    bool handshakeDone() const;
    // The session failed (a fatal alert either way, a broken record).
    bool failed() const { return m_failed; }
    int version() const;

    void write(QByteArrayView plaintext);
    void closeNotify();
    // TLS 1.3: new keys, and the client asked for new keys too.
    bool keyUpdate();
    // TLS 1.2: asks the client to negotiate again.
    bool renegotiate();

    // What the client offered: suites, versions, groups (their wire numbers).
    QList<quint16> offeredCiphers;
    QList<quint16> offeredVersions;
    QList<quint16> offeredGroups;
    bool helloSeen = false;
    // Client hellos received: more than one is a renegotiation.
    int hellos = 0;
    // Alert descriptions the client sent.
    QList<int> alertsReceived;

private:
    void pump();

    std::shared_ptr<ssl_ctx_st> m_context;
    ssl_st *m_ssl = nullptr;
    bio_st *m_in = nullptr;
    bio_st *m_out = nullptr;
    QByteArray m_plaintext;
    bool m_failed = false;
};
