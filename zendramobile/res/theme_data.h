#pragma once

#include "res/text_style.h"

#include <QColor>
#include <QPalette>
#include <QStringList>

#include <optional>

enum class Brightness { dark, light };

// The colour scheme roles of a theme record.
struct ColorSchemeData
{
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor secondary;
    QColor onSecondary;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor tertiary;
    QColor tertiaryContainer;
    QColor onTertiaryContainer;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor surfaceContainer;
    QColor outline;
    QColor outlineVariant;
    QColor inverseSurface;
    QColor surfaceTint;
};

// A set of text roles; a role left unset takes the toolkit's default
// (the application font in the text colour of the palette).
struct TextThemeData
{
    std::optional<TextStyle> displayLarge;
    std::optional<TextStyle> displayMedium;
    std::optional<TextStyle> displaySmall;
    std::optional<TextStyle> headlineLarge;
    std::optional<TextStyle> headlineMedium;
    std::optional<TextStyle> headlineSmall;
    std::optional<TextStyle> titleLarge;
    std::optional<TextStyle> titleMedium;
    std::optional<TextStyle> titleSmall;
    std::optional<TextStyle> bodyLarge;
    std::optional<TextStyle> bodyMedium;
    std::optional<TextStyle> bodySmall;
    std::optional<TextStyle> labelLarge;
    std::optional<TextStyle> labelMedium;
    std::optional<TextStyle> labelSmall;
};

// One complete visual theme: what every view reads its colours and text roles
// from. Built by ThemesUtils; the one on show is held by CurrentTheme.
struct ThemeData
{
    Brightness brightness = Brightness::dark;

    QColor scaffoldColor;
    QColor cardColor;
    QColor cardSurfaceColor;
    QColor hoverColor;
    QColor dividerColor;
    QColor shadowColor;
    QColor primaryColor;
    QColor disabledColor;
    QColor highlightColor;
    QColor splashColor;
    QColor iconColor;
    QColor textSelectionColor; // also the selection handles

    ColorSchemeData colorScheme;
    TextThemeData textTheme;
    TextThemeData primaryTextTheme;

    std::optional<QString> fontFamily; // default family of text no role names a family for
    QStringList fontFamilyFallback;

    bool isDark() const { return brightness == Brightness::dark; }

    // The palette for plain Qt widgets (inputs, menus, scroll areas, tool
    // tips) that do not paint themselves from the roles above.
    QPalette palette() const;
};
