#pragma once

// Which of the start and end date fields of the history and message filters
// a tap or the calendar is about.
enum class TimeSelectType { start, end };
