#pragma once

// Installs the News and Economic calendar pages of the book panel at start-up.
namespace NewsRegistration {
void install();
}
