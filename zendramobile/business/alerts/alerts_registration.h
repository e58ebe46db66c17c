#pragma once

struct SessionContext;

// Installs the price alerts at start-up: the manager GlobalDataManager makes
// on first use and the Price alerts page of the book panel.
namespace AlertsRegistration {
void install(SessionContext &context);
}
