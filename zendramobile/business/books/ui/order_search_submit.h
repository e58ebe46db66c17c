#pragma once

#include <QString>

#include <functional>

// The submit rule of the order search field: one accepted submit per second
// application-wide (the duplicate-click guard), then the callback with the
// typed text and the value selected in the field.
class OrderSearchSubmit
{
public:
    using Callback = std::function<void(const QString &text, const QString &selected)>;

    explicit OrderSearchSubmit(Callback callback)
        : m_callback(std::move(callback))
    {}

    // Answers whether the submit reached the callback.
    bool onSubmitted(const QString &text, const QString &selected);

private:
    Callback m_callback;
};
