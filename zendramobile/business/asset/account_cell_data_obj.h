#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <optional>

// One labelled value of the account views. The value text is observable: a
// view connects to `changed` and redraws only when the text or its colour
// really changed, so a refresh that writes the same figures repaints nothing.
class AccountCellDataObj : public QObject
{
    Q_OBJECT
public:
    explicit AccountCellDataObj(QString titleKey, QObject *parent = nullptr)
        : QObject(parent)
        , m_titleKey(std::move(titleKey))
    {}

    QString titleKey() const { return m_titleKey; }
    QString value() const { return m_value; }
    // None: the view's default text colour.
    std::optional<QColor> color() const { return m_color; }
    bool isVisible() const { return m_visible; }

    void setValue(const QString &value, std::optional<QColor> color = std::nullopt)
    {
        if (value == m_value && color == m_color) {
            return;
        }
        m_value = value;
        m_color = color;
        Q_EMIT changed();
    }
    void setVisible(bool visible)
    {
        if (visible != m_visible) {
            m_visible = visible;
            Q_EMIT visibilityChanged();
        }
    }

Q_SIGNALS:
    void changed();
    void visibilityChanged();

private:
    QString m_titleKey;
    QString m_value;
    std::optional<QColor> m_color;
    bool m_visible = true;
};
