#pragma once

#include <QColor>
#include <QLabel>

#include <optional>

// A one-line text of the account views in one of their theme roles; it
// follows theme changes by itself.
class AccountLabel : public QLabel
{
    Q_OBJECT
public:
    enum class Role {
        // Section titles.
        title,
        // Labels of values and legends.
        label,
        // Values without a colour of their own.
        value,
        // Values of the title-bar strips (the regular text colour).
        headerValue,
    };

    explicit AccountLabel(Role role, QWidget *parent = nullptr);

    // None: the role's colour.
    void setTextColor(std::optional<QColor> color);
    QColor textColor() const;

private:
    void applyTheme();

    Role m_role;
    std::optional<QColor> m_color;
};
