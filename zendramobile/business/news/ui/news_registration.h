#pragma once

struct SessionContext;

// Installs the News and Economic calendar pages of the book panel at start-up.
namespace NewsRegistration {
void install(SessionContext &context);
}
