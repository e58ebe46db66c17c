#pragma once

// How often hot data may reach the screen or the server. Every throttle of
// quotes, table repaints and the requests they lead to takes its interval
// from here, so the whole terminal keeps one pace.
namespace RefreshInterval {

// One display frame at 60 Hz: quotes reach a view at most this often.
constexpr int kFrameMs = 16;

// The account page recomputes its values from quotes and positions at most
// this often (the first change after a quiet spell goes at once).
constexpr int kAccountValuesMs = 30;

// The depth subscription follows the visible symbols at most this often (the
// first change after a quiet spell goes at once).
constexpr int kDepthSubscriptionMs = 30;

// A book (working orders, tickets, positions) asks for its list again this
// long after a watched symbol ticked, once per spell of ticks.
constexpr int kBookRefreshMs = 1'200;

} // namespace RefreshInterval
