#pragma once

#include <QObject>

#include <memory>

// Cancels the requests it was given to. One token may serve several requests;
// once cancelled it stays cancelled, and a request started with it later is
// cancelled at once.
class CancelToken : public QObject
{
    Q_OBJECT
public:
    static std::shared_ptr<CancelToken> create() { return std::make_shared<CancelToken>(); }

    void cancel()
    {
        if (m_cancelled) {
            return;
        }
        m_cancelled = true;
        Q_EMIT cancelled();
    }
    bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

using CancelTokenPtr = std::shared_ptr<CancelToken>;
