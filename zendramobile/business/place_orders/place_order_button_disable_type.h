#pragma once

// Which tiles of a SELL/BUY pair can be used: na both; noClickAndHover both
// shown as they are but inert (a quote display); left the SELL tile disabled;
// right the BUY tile disabled; all neither.
enum class PlaceOrderButtonDisableType { na, noClickAndHover, left, right, all };
