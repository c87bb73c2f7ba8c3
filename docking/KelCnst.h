/*
 * Holds the package's fixed texts as compile-time constants, inline so that every unit including
 * the header shares one definition. The error messages are whole sentences, while the
 * accessibility texts are short names and action words.
 */
#pragma once
// The docking package's user-visible messages, in one place that a translation can replace.

inline constexpr const char* SKelDockParentNotAllowed =
    "A TDockKel control cannot be placed inside a tool window or another TDockKel";
inline constexpr const char* SKelDockCannotChangePosition =
    "Cannot change Position of a TDockKel if it already contains controls";
inline constexpr const char* SKelToolwinNameNotSet =
    "Cannot save tool window's position because Name property is not set";
inline constexpr const char* SKelToolwinDockedToNameNotSet =
    "Cannot save tool window's position because DockedTo's Name property not set";
inline constexpr const char* SKelToolwinParentNotAllowed =
    "A tool window can only be placed on a TDockKel or directly on the form";
// Carries one %s, so it has to go through a formatting call with exactly one string argument
// before it is shown.
inline constexpr const char* SKelToolbarControlNotChildOfToolbar =
    "Control '%s' is not a child of the toolbar";
inline constexpr const char* SKelSepParentNotAllowed =
    "TToolbarSepKel can only be placed on a TToolbarKel";

// What the accessible objects of docks and bars say.
inline constexpr const char* SKelAccDockNames[] = {"Top dock", "Bottom dock", "Left dock",
                                                   "Right dock"};
inline constexpr const char* SKelAccPress = "Press";
inline constexpr const char* SKelAccClose = "Close";
