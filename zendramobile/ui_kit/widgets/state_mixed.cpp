/*
 * Logs a view's start and end under its type name and copies the current theme on each build.
 */
#include "ui_kit/widgets/state_mixed.h"

#include "core/utils/log_utils.h"
#include "res/current_theme.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

void StateMixed::onInitState() const
{
    Log::d(stateTypeName() + QStringLiteral("--initState"));
}

void StateMixed::onBuild()
{
    m_themeData = CurrentTheme::data();
}

void StateMixed::onDispose() const
{
    Log::d(stateTypeName() + QStringLiteral("--dispose"));
}

QString StateMixed::stateTypeName() const
{
    const char *mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle() allocates its result with malloc, hence std::free; if it fails, the mangled
    // name is used.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}
