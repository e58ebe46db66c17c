#pragma once

// How often hot data may reach the screen or the server. Every throttle of
// quotes, table repaints and the requests they lead to takes its interval
// from here, so the whole terminal keeps one pace.
namespace RefreshInterval {

// One display frame at 60 Hz: quotes reach a view at most this often.
constexpr int kFrameMs = 16;

// The account page takes the account's values on its events at most this
// often (the first change after a quiet spell goes at once); quotes reach it
// once a turn, with the books.
constexpr int kAccountValuesMs = 30;

// The depth subscription follows the visible symbols at most this often (the
// first change after a quiet spell goes at once).
constexpr int kDepthSubscriptionMs = 30;

} // namespace RefreshInterval
