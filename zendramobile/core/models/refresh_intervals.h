#pragma once

// How often hot data may reach the screen. Every throttle of quotes and
// table repaints takes its interval from here, so the whole terminal paints
// at one pace.
namespace RefreshInterval {

// One display frame at 60 Hz: quotes reach a view at most this often.
constexpr int kFrameMs = 16;

} // namespace RefreshInterval
